// Reading a 200,000-row by 10-column Excel 2003 XML workbook (numbers,
// dates with a style, texts) with the Excel 2003 XML reader: cells per second
// and peak memory beside the file size, and beside the time of one bare
// scanner pass over the same bytes (the reader scans the document twice).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "sheet/MemoryStream.h"
#include "sheet/Workbook.h"
#include "sheet/XmlScanner.h"
#include "sheet/formats/xml2003/ExcelXMLReader.h"

namespace {

constexpr uint32_t Rows = 200000, Cols = 10;

// Builds the whole document in memory. Columns 0-5 are numbers, 6-7 are DateTime values under
// style "d", and 8-9 are strings.
std::string Document() {
  std::string s =
      "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n<Styles><Style ss:ID=\"d\">"
      "<NumberFormat ss:Format=\"yyyy\\-mm\\-dd\"/></Style></Styles>\n<Worksheet ss:Name=\"Bench\"><Table>\n";
  char buf[64];
  for (uint32_t r = 0; r < Rows; ++r) {
    s += "<Row>";
    for (uint32_t c = 0; c < Cols; ++c) {
      if (c < 6) {
        // For r = 2, c = 3: 2.5 + 0.428571 gives "2.9286".
        std::snprintf(buf, sizeof buf, "%.4f", r * 1.25 + c / 7.0);
        s += "<Cell><Data ss:Type=\"Number\">";
        s += buf;
      } else if (c < 8) {
        // For r = 123 this gives 2023-04-12. The day never exceeds 28, so every month is valid.
        std::snprintf(buf, sizeof buf, "20%02u-%02u-%02uT00:00:00.000", r % 100, r % 12 + 1, r % 28 + 1);
        s += "<Cell ss:StyleID=\"d\"><Data ss:Type=\"DateTime\">";
        s += buf;
      } else {
        s += "<Cell><Data ss:Type=\"String\">Text number ";
        // Only 5000 distinct texts, so texts repeat down the sheet.
        s += std::to_string((r * 2 + c) % 5000);
      }
      s += "</Data></Cell>";
    }
    s += "</Row>\n";
  }
  s += "</Table></Worksheet>\n</Workbook>\n";
  return s;
}

// ru_maxrss is a high-water mark (KiB on Linux), so it never goes down between calls.
long PeakRssKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  const std::string file = Document();
  // Taken after the document string is built, so it already includes that string.
  const long before = PeakRssKiB();
  double best = 1e9, scan = 1e9;
  // Three rounds; each timing keeps its minimum.
  for (int round = 0; round < 3; ++round) {
    auto start = std::chrono::steady_clock::now();
    TXmlScanner x(std::string_view(file), "bench");
    size_t tokens = 0;
    while (x.Next() != TXmlToken::EndDocument) ++tokens;
    scan = std::min(scan, Seconds(start));

    TsWorkbook workbook;
    TsMemoryStream stream(file);  // the read path's copy of the file, not timed
    start = std::chrono::steady_clock::now();
    // The workbook must be prepared and begun before the reader runs, and ended after it.
    workbook.PrepareBeforeReading();
    workbook.BeginReading();
    TsSpreadExcelXMLReader reader(workbook);
    reader.RegisterStandardNumberFormats();
    reader.ReadFromStream(stream, "", {});
    workbook.EndReading(true);
    best = std::min(best, Seconds(start));
    // Expects exactly 2,000,000 cells; otherwise exits with 1.
    if (workbook.WorksheetAt(0)->Cells().Count() != size_t{Rows} * Cols || tokens == 0) {
      std::fprintf(stderr, "read %zu cells, wanted %u\n", workbook.WorksheetAt(0)->Cells().Count(), Rows * Cols);
      return 1;
    }
  }
  const double cells = double{Rows} * Cols;
  // The ratio is reader time over scanner time; a 0.6 s read against a 0.2 s scan prints 3.0.
  std::printf("Excel 2003 XML %u rows x %u columns: file %.1f MiB, best of 3 reads %.3f s = %.2f M cells/s "
              "(one bare scanner pass %.3f s, ratio %.1f); peak RSS %.1f MiB (%.1f MiB before reading)\n",
              Rows, Cols, file.size() / 1048576.0, best, cells / best / 1e6, scan, best / scan,
              PeakRssKiB() / 1024.0, before / 1024.0);
  return 0;
}
