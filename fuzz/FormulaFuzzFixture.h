#pragma once
// A workbook with two sheets and the formula engine started, shared by the
// formula fuzz targets.
#include <string>
#include <string_view>

#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formula/ExpressionParser.h"

struct TFormulaFuzzFixture {
  explicit TFormulaFuzzFixture(std::string_view secondSheet) {
    InitFormulaEngine();
    Sheet = Book.AppendWorksheet("Sheet1");
    Book.AppendWorksheet(std::string(secondSheet));
  }
  TsWorkbook Book;
  TsWorksheet* Sheet;
};
