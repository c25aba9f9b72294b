// Formulas of an Excel 2003 XML file, in the R1C1 form Excel writes, that
// name sheets whose names begin with a letter outside ASCII.
#include <gtest/gtest.h>

#include "../formats/biff/BIFFTestSupport.h"
#include "sheet/Worksheet.h"
#include "sheet/formats/xml2003/ExcelXMLReader.h"

TEST(SheetNameFormulasTest, Excel2003XmlFormulasNamingSheetsOutsideAsciiAreRead) {
  TFormulaEngineScope engine;
  const std::string doc =
      "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"
      "<Worksheet ss:Name=\"Лист1\"><Table><Row>"
      "<Cell><Data ss:Type=\"Number\">2</Data></Cell>"
      "<Cell ss:Formula=\"=Ünï!RC[-1]*2\"><Data ss:Type=\"Number\">10</Data></Cell>"
      "<Cell ss:Formula=\"=SUM('Лист1'!RC[-2],Лист1:Ünï!R1C1)\"><Data ss:Type=\"Number\">9</Data></Cell>"
      "</Row></Table></Worksheet>"
      "<Worksheet ss:Name=\"Ünï\"><Table><Row>"
      "<Cell><Data ss:Type=\"Number\">5</Data></Cell>"
      "</Row></Table></Worksheet></Workbook>";
  TsWorkbook workbook;
  // The document is read through the XML 2003 reader; an empty error message means it raised no
  // error.
  ReadBytesWith<TsSpreadExcelXMLReader>(workbook, doc);
  EXPECT_EQ(workbook.ErrorMsg().Text(), "");
  TsWorksheet* sheet = workbook.WorksheetAt(0);
  // RC[-1] from column B (index 1) points at column A of the same row, so it comes back as A1, and
  // the sheet name outside ASCII is quoted on output.
  EXPECT_EQ(sheet->ReadFormula(sheet->LookupCell(0, 1)), "'Ünï'!A1*2");
  // From column C, RC[-2] is A1, and the absolute R1C1 becomes $A$1; the range of sheets Лист1:Ünï
  // comes back with each name quoted on its own.
  EXPECT_EQ(sheet->ReadFormula(sheet->LookupCell(0, 2)), "SUM('Лист1'!A1,'Лист1':'Ünï'!$A$1)");
}
