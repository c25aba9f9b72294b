// Reading a 200,000-row by 10-column HTML table, written as LibreOffice
// writes one (attributes on every cell; numbers, decimals, dates and
// texts), with the HTML table reader: cells per second, bytes per second and
// peak memory beside the document's size.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "sheet/MemoryStream.h"
#include "sheet/Workbook.h"
#include "sheet/formats/html/HTMLReader.h"

namespace {

constexpr uint32_t Rows = 200000, Cols = 10;

std::string Document() {
  std::string s = "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/></head><body>\n"
                  "<table cellspacing=\"0\" border=\"0\">\n";
  for (uint32_t r = 0; r < Rows; ++r) {
    s += "\t<tr>\n";
    for (uint32_t c = 0; c < Cols; ++c) {
      const std::string n = std::to_string(r * Cols + c);
      switch (c % 5) {
        case 0: s += "\t\t<td align=\"right\" sdval=\"" + n + "\" sdnum=\"1033;\">" + n + "</td>\n"; break;
        case 1: s += "\t\t<td align=\"right\" sdval=\"" + n + ".25\" sdnum=\"1033;\">" + n + ".25</td>\n"; break;
        case 2: s += "\t\t<td align=\"right\" sdnum=\"1033;0;YYYY-MM-DD\">2024-03-" + std::to_string(1 + r % 28 / 10) + std::to_string(1 + r % 9) + "</td>\n"; break;
        default: s += "\t\t<td align=\"left\">Text number " + n + "</td>\n"; break;
      }
    }
    s += "\t</tr>\n";
  }
  s += "</table>\n</body></html>\n";
  return s;
}

long PeakRssKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

int main() {
  const std::string html = Document();
  const long before = PeakRssKiB();
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    TsWorkbook workbook;
    // The read path hands the reader the file already in memory.
    TsMemoryStream stream(html);
    const auto start = std::chrono::steady_clock::now();
    workbook.PrepareBeforeReading();
    workbook.BeginReading();
    {
      TsHTMLReader reader(workbook);
      reader.ReadFromStream(stream, {}, {});
    }
    workbook.EndReading(true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, seconds);
    if (workbook.WorksheetAt(0)->Cells().Count() != size_t{Rows} * Cols) {
      std::printf("wrong cell count\n");
      return 1;
    }
  }
  const double cells = double(Rows) * Cols;
  std::printf("HTML table %u x %u, %.1f MB: best of 3 %.3f s, %.2f M cells/s, %.0f MB/s; peak RSS %ld MB (%ld MB before reading)\n",
              Rows, Cols, html.size() / 1e6, best, cells / best / 1e6, html.size() / 1e6 / best, PeakRssKiB() / 1024,
              before / 1024);
  return 0;
}
