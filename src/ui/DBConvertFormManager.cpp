#include "ui/DBConvertFormManager.h"

#include <QWidget>

#include <filesystem>

#include "app/AppGlobals.h"
#include "app/SysUtils.h"
#include "ui/MDIPager.h"

TDBObjectFactory* SqlWindowSide() {
  return SourceDBObjectFactory() ? SourceDBObjectFactory() : DestDBObjectFactory();
}

TDBConvertFormManager::TDBConvertFormManager(QWidget* owner, QTabWidget* pageControl)
    : TConvertFormManager(owner, pageControl) {}

TSqlChild* TDBConvertFormManager::NewSqlChild(const std::string& caption,
                                              const std::function<void(TSqlChild&)>& fill) {
  TSqlChild* made = nullptr;
  Pager()->NewChild(
      [&](QWidget* tab) -> QWidget* {
        if (!FMaker) throw Exception("The SQL window is not available.");
        made = FMaker(tab);
        made->SetConnection(SqlWindowSide());
        return made->Widget();
      },
      caption);
  // Filling comes after the tab is shown; a failure here is the window's own
  // (a file that cannot be read, a statement that fails) and reaches the caller.
  if (made) fill(*made);
  return made;
}

// Each empty SQL window has a name of its own ("Query", "Query 2", ...),
// so that a question about one of them says which.
TSqlChild* TDBConvertFormManager::NewQuery() {
  std::string caption = " Query";
  for (int n = 2; Pager()->HasCaption(caption); ++n) caption = " Query " + IntToStr(n);
  return NewSqlChild(caption, [](TSqlChild&) {});
}

TSqlChild* TDBConvertFormManager::OpenSqlFile(const std::string& fileName) {
  return NewSqlChild(" " + std::filesystem::path(fileName).filename().string(), [&](TSqlChild& child) { child.LoadFromFile(fileName); });
}

TSqlChild* TDBConvertFormManager::ViewTableData(const std::string& statement) {
  return NewSqlChild(" " + statement, [&](TSqlChild& child) { child.RunStatement(statement); });
}
