// Typed cells of the text readers (CSV and HTML): a text becomes a number, a
// date or a time only when the cell then shows what the text means: the
// same date and time to the second and its fraction, in the text's own
// layout, and the same digits. Anything the settings cannot read for sure,
// or a cell could not show in full, stays the text. Checked under the C
// locale and under real locales built for the test.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/FormatSettings.h"
#include "app/SysUtils.h"
#include "biff/BIFFTestSupport.h"
#include "sheet/MemoryStream.h"
#include "sheet/Workbook.h"
#include "sheet/formats/csv/CSVReader.h"
#include "sheet/formats/html/HTMLReader.h"
#include "support/TempDir.h"
#include "support/TestLocale.h"

namespace {

constexpr const char* Same = "=";  // shown as written

struct TTypedCase {
  std::string Text;
  const char* CsvShown;   // Same, or what the CSV read shows
  const char* HtmlShown;  // Same, or what the HTML read shows
  TCellContentKind Kind;  // in both reads
  double Value = 0;       // of a number, date or time
  TCellContentKind CsvKind = ckEmpty;  // where the CSV read differs: ckText (the text as written)
};

std::string Shown(const TsWorksheet* sheet, uint32_t row, uint32_t col) {
  const TCell* cell = sheet->LookupCell(row, col);
  return cell ? sheet->GetDisplayText(cell) : "(none)";
}

// A date and time as the day serial of the workbook model.
constexpr double Day(int days) { return days; }
constexpr double Time(int h, int n, double s) { return (h * 3600 + n * 60 + s) / 86400.0; }

// The process settings for one scope: a workbook takes them when it is made.
class TSettingsScope {
public:
  explicit TSettingsScope(const TFormatSettings& fs) : FOld(DefaultFormatSettings()) { SetDefaultFormatSettings(fs); }
  ~TSettingsScope() { SetDefaultFormatSettings(FOld); }

private:
  TFormatSettings FOld;
};

std::string HtmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else out += c;
  }
  return out;
}

void Read(TsWorkbook& wb, TsCustomSpreadReader& reader, const std::string& bytes) {
  wb.PrepareBeforeReading();
  wb.BeginReading();
  TsMemoryStream stream(bytes);
  reader.ReadFromStream(stream, {}, {});
  wb.EndReading(true);
}

// Each text on a line of its own in a CSV file and in a row of its own in
// an HTML table, read under the settings; each cell checked.
void CheckCases(const TFormatSettings& fs, const std::vector<TTypedCase>& cases, const std::string& where) {
  TSettingsScope scope(fs);
  std::string csv, html = "<html><body><table>";
  for (const TTypedCase& c : cases) {
    csv += c.Text + "\n";
    html += "<tr><td>" + HtmlEscaped(c.Text) + "</td></tr>";
  }
  html += "</table></body></html>";
  for (const bool fromHtml : {false, true}) {
    TsWorkbook wb;
    if (fromHtml) {
      TsHTMLReader reader(wb);
      Read(wb, reader, html);
    } else {
      TsCSVReader reader(wb);
      Read(wb, reader, csv);
    }
    const TsWorksheet* sheet = wb.WorksheetAt(0);
    for (size_t i = 0; i < cases.size(); ++i) {
      const TTypedCase& c = cases[i];
      const std::string what = where + (fromHtml ? " HTML: " : " CSV: ") + c.Text;
      const TCell* cell = sheet->LookupCell(static_cast<uint32_t>(i), 0);
      ASSERT_NE(cell, nullptr) << what;
      const char* shown = fromHtml ? c.HtmlShown : c.CsvShown;
      EXPECT_EQ(sheet->GetDisplayText(cell), shown == Same ? c.Text : std::string(shown)) << what;
      const TCellContentKind kind = !fromHtml && c.CsvKind != ckEmpty ? c.CsvKind : c.Kind;
      EXPECT_EQ(cell->ContentKind, kind) << what;
      if (kind == ckNumber || kind == ckDateTime) {
        EXPECT_NEAR(cell->NumberValue, c.Value, 1e-10) << what;
      }
    }
  }
}

TEST(TypedCellTexts, CLocale) {
  const double feb29 = Day(36585), mar5 = Day(45356);
  CheckCases(TFormatSettings::Iso(), {
      // Dates and times keep every part and their layout.
      {"2000-02-29 13:45:30", Same, Same, ckDateTime, feb29 + Time(13, 45, 30)},
      {"2000-02-29 13:45", Same, Same, ckDateTime, feb29 + Time(13, 45, 0)},
      {"13:45:30.250", Same, Same, ckDateTime, Time(13, 45, 30.25)},
      {"02:57:46.667", Same, Same, ckDateTime, Time(2, 57, 46.667)},
      {"0:00", Same, Same, ckDateTime, 0},
      {"00:00:00.000", Same, Same, ckDateTime, 0},
      {"1:45 PM", Same, Same, ckDateTime, Time(13, 45, 0)},
      {"12:00 AM", Same, Same, ckDateTime, 0},
      {"1:45:30 pm", Same, Same, ckDateTime, Time(13, 45, 30)},
      {"13:45", Same, Same, ckDateTime, Time(13, 45, 0)},
      {"13:45:30", Same, Same, ckDateTime, Time(13, 45, 30)},
      // Every layout the short date (year, month, day) can be read in.
      {"2024-03-05", Same, Same, ckDateTime, mar5},
      {"2024/03/05", Same, Same, ckDateTime, mar5},
      {"2024.03.05", Same, Same, ckDateTime, mar5},
      {"2024-3-5", Same, Same, ckDateTime, mar5},
      {"2024-Mar-05", Same, Same, ckDateTime, mar5},
      {"2024-March-5", Same, Same, ckDateTime, mar5},
      {"2024-03-05 1:45 PM", Same, Same, ckDateTime, mar5 + Time(13, 45, 0)},
      {"2024-03-05 13:45:30.5", Same, Same, ckDateTime, mar5 + Time(13, 45, 30.5)},
      // A year of two digits where the short date has four, or one digit:
      // which year is meant is a guess.
      {"1-Jan-24", Same, Same, ckText},
      {"15-Mar-23", Same, Same, ckText},
      {"15.03.23", Same, Same, ckText},
      {"01/01/23", Same, Same, ckText},
      {"24-03-05", Same, Same, ckText},
      // More fraction digits than a time holds.
      {"13:45:30.2501", Same, Same, ckText},
      // Numbers keep their digits; only what a number never carries goes.
      {"1,234,567,890,123,456", Same, Same, ckText},
      {"1.2345678901234567E5", Same, Same, ckText},
      {"+1.00", "1", "1.00", ckNumber, 1},
      {"1e3", "1000", "1000", ckNumber, 1000},
      {"50%", "50.00%", Same, ckNumber, 0.5},
      {"12.3456%", Same, Same, ckNumber, 0.123456},
      {"$12.505", Same, Same, ckNumber, 12.505},
  }, "C");
}

// A number in scientific notation keeps every significant digit it was
// written with, and a separator before its exponent is a decimal separator,
// never one between groups of three digits ('5e3' is no such group); a
// separator the settings do not read keeps the CSV field a text.
std::vector<TTypedCase> ExponentCases() {
  return {
      {"12.3E4", "123000", "1.23E+05", ckNumber, 123000},
      {"132.6E-6", "0.0001326", "1.326E-04", ckNumber, 0.0001326},
      {"706.4E+3", "706400", "7.064E+05", ckNumber, 706400},
      {"1.50E3", "1500", "1.50E+03", ckNumber, 1500},
      {"0.00012E5", "12", "1.2E+01", ckNumber, 12},
      {"5e3", "5000", "5000", ckNumber, 5000},
      {"1,5e3", Same, "1.5E+03", ckNumber, 1500, ckText},
      {"12,3e4", Same, "1.23E+05", ckNumber, 123000, ckText},
      {"1,234e3", Same, "1.234E+03", ckNumber, 1234, ckText},
      {"1,234,567e3", Same, Same, ckText},
      {"1,234.5e3", Same, Same, ckText},
  };
}

TEST(TypedCellTexts, ExponentsKeepTheirDigitsInC) { CheckCases(TFormatSettings::Iso(), ExponentCases(), "C"); }

// LibreOffice's HTML holds the texts its scientific formats show ('132.6E-6',
// '70.6E+4'): each loads as the number it writes, or stays the text.
TEST(TypedCellTexts, LibreOfficeScientificTextsLoadAsTheirNumbers) {
  const std::string dir = TALLOWIN_TEST_DATA "/numformat-files/";
  TSettingsScope scope(TFormatSettings::Iso());
  TsWorkbook wb;
  TsHTMLReader reader(wb);
  Read(wb, reader, ReadFileText(dir + "custom.html"));
  const TsWorksheet* sheet = wb.WorksheetAt(0);
  const auto shown = ParseCsv(ReadFileText(dir + "custom-xlsx-Custom.csv"));
  int numbers = 0;
  for (uint32_t row = 1; row < shown.size(); ++row) {
    if (shown[row][0].find('E') == std::string::npos) continue;  // the scientific formats' rows
    for (uint32_t col = 1; col < shown[row].size(); ++col) {
      const std::string& text = shown[row][col];
      const TCell* cell = sheet->LookupCell(row, col);
      ASSERT_NE(cell, nullptr) << text;
      double written = 0;
      if (!TryStrToFloat(text, written, TFormatSettings::Iso())) {
        EXPECT_EQ(sheet->GetDisplayText(cell), text);  // a grouped mantissa
        continue;
      }
      ++numbers;
      ASSERT_EQ(cell->ContentKind, ckNumber) << text;
      EXPECT_DOUBLE_EQ(cell->NumberValue, written) << text;
      double loaded = 0;
      EXPECT_TRUE(TryStrToFloat(sheet->GetDisplayText(cell), loaded, TFormatSettings::Iso())) << text;
      EXPECT_DOUBLE_EQ(loaded, written) << text << " shown as " << sheet->GetDisplayText(cell);
    }
  }
  EXPECT_EQ(numbers, 15);
  EXPECT_EQ(Shown(sheet, 6, 1), "1.326E-04");  // 132.6E-6
  EXPECT_EQ(Shown(sheet, 4, 2), "7.06E+05");   // 70.6E+4
}

TEST(TypedCellTexts, ExponentsKeepTheirDigitsInBritishLocale) {
  const std::optional<TFormatSettings> fs = TestLocaleSettings("en_GB");
  if (!fs) GTEST_SKIP() << "cannot build a British locale here";
  CheckCases(*fs, ExponentCases(), "en_GB");
}

TEST(TypedCellTexts, ExponentsKeepTheirDigitsInGermanLocale) {
  const std::optional<TFormatSettings> fs = TestLocaleSettings("de_DE");
  if (!fs) GTEST_SKIP() << "cannot build a German locale here";
  CheckCases(*fs, {
      {"1.5E3", Same, "1,5E+03", ckNumber, 1500, ckText},
      {"12.3E4", Same, "1,23E+05", ckNumber, 123000, ckText},
      {"1,5e3", "1500", "1,5E+03", ckNumber, 1500},
      {"12,3E4", "123000", "1,23E+05", ckNumber, 123000},
      {"132,6E-6", "0,0001326", "1,326E-04", ckNumber, 0.0001326},
      {"1.234,5E3", Same, Same, ckText},
  }, "de_DE");
}

TEST(TypedCellTexts, GermanLocale) {
  const std::optional<TFormatSettings> fs = TestLocaleSettings("de_DE");
  if (!fs) GTEST_SKIP() << "cannot build a German locale here";
  const double mar15 = Day(45000);
  CheckCases(*fs, {
      {"15.03.2023", Same, Same, ckDateTime, mar15},
      {"15.3.2023", Same, Same, ckDateTime, mar15},
      {"15/03/2023", Same, Same, ckDateTime, mar15},
      {"15-Mär-2023", Same, Same, ckDateTime, mar15},
      {"15.März.2023", Same, Same, ckDateTime, mar15},
      {"15.03.2023 13:45:30", Same, Same, ckDateTime, mar15 + Time(13, 45, 30)},
      {"13:45:30,250", Same, Same, ckDateTime, Time(13, 45, 30.25)},
      {"0:00", Same, Same, ckDateTime, 0},
      // The short date has a four-digit year; the day comes first.
      {"15.03.23", Same, Same, ckText},
      {"2023-03-15", Same, Same, ckText},
      {"03/15/2023", Same, Same, ckText},
      {"1,5", Same, Same, ckNumber, 1.5},
      {"1.234.567.890.123.456", Same, Same, ckText},
      {"12,3456%", Same, Same, ckNumber, 0.123456},
  }, "de_DE");
}

TEST(TypedCellTexts, BritishLocaleReadsTwoDigitYears) {
  const std::optional<TFormatSettings> fs = TestLocaleSettings("en_GB");
  if (!fs) GTEST_SKIP() << "cannot build a British locale here";
  const double mar15 = Day(45000);
  CheckCases(*fs, {
      {"15/03/23", Same, Same, ckDateTime, mar15},
      {"15/03/2023", Same, Same, ckDateTime, mar15},
      {"15-Mar-23", Same, Same, ckDateTime, mar15},
      {"1-Jan-24", Same, Same, ckDateTime, Day(45292)},
      {"15/03/23 13:45:30", Same, Same, ckDateTime, mar15 + Time(13, 45, 30)},
      {"1:45 pm", Same, Same, ckDateTime, Time(13, 45, 0)},
      {"15/3/2", Same, Same, ckText},
      {"2023-03-15", Same, Same, ckText},
  }, "en_GB");
}

}  // namespace
