/*
 * Picks a workbook reader from a fixture's file name and fills the given workbook from the file's
 * bytes; also gives the date settings the fixtures' exports share.
 */
#include "FixtureReading.h"

#include "biff/BIFFTestSupport.h"
#include "sheet/formats/biff/BIFF5Reader.h"
#include "sheet/formats/biff/BIFF8Reader.h"
#include "sheet/formats/ods/OdsReader.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "sheet/formats/xml2003/ExcelXMLReader.h"
#include "support/TempDir.h"

TFormatSettings EnglishExportSettings() {
  TFormatSettings fs = TFormatSettings::Iso();
  fs.DateSeparator = '/';
  return fs;
}

void ReadFixtureByName(TsWorkbook& workbook, const std::string& path) {
  const std::string bytes = ReadFileText(path);
  // Text after the last dot; a path without a dot yields the whole path, which matches no test and
  // goes to the Excel 2003 XML reader.
  const std::string ext = path.substr(path.rfind('.') + 1);
  // Tested first: "years-95.xls" also has the extension xls and would otherwise go to the BIFF8
  // reader.
  if (path.ends_with("-95.xls")) ReadBytesWith<TsSpreadBIFF5Reader>(workbook, bytes);
  else if (ext == "xlsx") ReadBytesWith<TsSpreadOOXMLReader>(workbook, bytes);
  else if (ext == "xls") ReadBytesWith<TsSpreadBIFF8Reader>(workbook, bytes);
  else if (ext == "ods") ReadBytesWith<TsSpreadOpenDocReader>(workbook, bytes);
  else ReadBytesWith<TsSpreadExcelXMLReader>(workbook, bytes);
}
