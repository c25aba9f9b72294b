// Pictures of the query window: a query's records in the grid, and a
// script's affected rows.
#include "Screenshots.h"

#include "ui/SqlEditor.h"
#include "ui/SqlForm.h"

namespace {
void ShootQuery(const TScreenshotContext& ctx) {
  TSqlForm form;
  form.SetConnection(ctx.db);
  form.resize(900, 600);
  form.show();
  form.Editor()->SetText("-- the rows the wizard loaded\nSELECT id, code, name, city, amount\n  FROM customers\n WHERE amount > 0\n ORDER BY id");
  form.Run();
  SaveScreenshot(form, ctx.out, "query-results");
  form.Editor()->SetText("DEFINE tab = customers\nUPDATE &&tab SET city = upper(city) WHERE id <= 3;");
  form.Run();
  SaveScreenshot(form, ctx.out, "query-affected");
  form.hide();
}

[[maybe_unused]] static bool registered = RegisterScreenshots("query", &ShootQuery);
}  // namespace
