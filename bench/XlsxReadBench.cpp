// Whole-workbook reads of a large sheet: a 1,000,000-row by 10-column .xlsx
// of numbers, dates and shared texts and the same rows as CSV, both made
// here on the first run (in a child process, so that making them does not
// count in this process's peak memory) and kept beside the program. Each is
// read by its reader into a workbook; printed are cells per second and the
// peak resident memory per cell, of the whole process and above what it held
// before the read.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "sheet/Workbook.h"
#include "sheet/formats/csv/CSVParser.h"
#include "sheet/formats/csv/CSVReader.h"
#include "sheet/formats/ooxml/OOXMLReader.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kCols = 10;
constexpr int kTexts = 10000;  // distinct shared texts

struct TRandom {
  uint64_t State = 0x9E3779B97F4A7C15ull;
  uint32_t Next() {
    State = State * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(State >> 33);
  }
};

std::string TextOf(uint32_t i) { return "Customer " + std::to_string(i) + " of region " + std::to_string(i % 37); }

// Columns 0-3 numbers, 4-5 dates (serials with a date format), 6-9 shared
// texts.
void MakeFiles(const std::string& xlsx, const std::string& csv) {
  const std::string sheetPath = xlsx + ".sheet.xml";
  {
    std::ofstream sheet(sheetPath, std::ios::binary);
    std::ofstream text(csv, std::ios::binary);
    sheet << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
             "<dimension ref=\"A1:J1000000\"/><sheetData>";
    TRandom rnd;
    char buf[128];
    std::string row, line;
    for (int r = 1; r <= kRows; ++r) {
      row.clear();
      line.clear();
      row += "<row r=\"" + std::to_string(r) + "\">";
      for (int c = 0; c < kCols; ++c) {
        const std::string ref = std::string(1, static_cast<char>('A' + c)) + std::to_string(r);
        if (c > 0) line += ';';
        if (c < 4) {
          const uint32_t v = rnd.Next() % 10000000;
          const int n = std::snprintf(buf, sizeof buf, "%u.%02u", v, rnd.Next() % 100);
          row += "<c r=\"" + ref + "\"><v>" + std::string(buf, static_cast<size_t>(n)) + "</v></c>";
          line.append(buf, static_cast<size_t>(n));
        } else if (c < 6) {
          const uint32_t day = 36000 + rnd.Next() % 10000;
          row += "<c r=\"" + ref + "\" s=\"1\"><v>" + std::to_string(day) + "</v></c>";
          // The same day as text: 36000 is 1998-07-25.
          const auto ymd = std::chrono::year_month_day(std::chrono::sys_days(std::chrono::days(day - 25569)));
          const int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
          line.append(buf, static_cast<size_t>(n));
        } else {
          const uint32_t t = rnd.Next() % kTexts;
          row += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(t) + "</v></c>";
          line += TextOf(t);
        }
      }
      row += "</row>";
      line += '\n';
      sheet << row;
      text << line;
    }
    sheet << "</sheetData></worksheet>";
  }
  std::string sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  for (uint32_t i = 0; i < kTexts; ++i) sst += "<si><t>" + TextOf(i) + "</t></si>";
  sst += "</sst>";
  const std::string workbook =
      "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
      "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  const std::string rels =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
      "Target=\"worksheets/sheet1.xml\"/></Relationships>";
  const std::string styles =
      "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/></numFmts>"
      "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
      "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills><borders count=\"1\"><border/></borders>"
      "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
      "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
  int err = 0;
  zip_t* za = zip_open(xlsx.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) throw std::runtime_error("cannot create " + xlsx);
  auto addBuffer = [&](const char* name, const std::string& bytes) {
    zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    zip_file_add(za, name, src, ZIP_FL_OVERWRITE);
  };
  addBuffer("xl/workbook.xml", workbook);
  addBuffer("xl/_rels/workbook.xml.rels", rels);
  addBuffer("xl/styles.xml", styles);
  addBuffer("xl/sharedStrings.xml", sst);
  const zip_int64_t idx = zip_file_add(za, "xl/worksheets/sheet1.xml", zip_source_file(za, sheetPath.c_str(), 0, -1),
                                       ZIP_FL_OVERWRITE);
  zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 1);
  if (zip_close(za) != 0) throw std::runtime_error("cannot write " + xlsx);
  std::filesystem::remove(sheetPath);
}

long PeakRssKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

long CurrentRssKiB() {
  std::ifstream in("/proc/self/statm");
  long size = 0, resident = 0;
  in >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

template <class Reader>
void Measure(const char* what, const std::string& path) {
  const long before = CurrentRssKiB();
  TsWorkbook wb;
  wb.PrepareBeforeReading();
  wb.BeginReading();
  const auto t0 = std::chrono::steady_clock::now();
  {
    Reader reader(wb);
    reader.RegisterStandardNumberFormats();
    reader.ReadFile(path, {}, {});
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  wb.EndReading(true);
  const double cells = static_cast<double>(wb.WorksheetAt(0)->Cells().Count());
  const double peak = static_cast<double>(PeakRssKiB()) * 1024;
  std::printf("%-5s %.0f cells in %.2f s: %.2f M cells/s; peak memory %.1f bytes/cell (%.1f above the start)\n", what,
              cells, secs, cells / secs / 1e6, peak / cells, (peak - before * 1024.0) / cells);
}

// The CSV tokenizer alone over the file's bytes (held in memory), as the
// reference for the whole CSV read, whose typed entry of each cell costs the
// most.
void MeasureCsvCutting(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto t0 = std::chrono::steady_clock::now();
  TCSVParser parser;
  parser.ChangeDelimiter(';');
  parser.AttachBytes(bytes);
  size_t cells = 0, chars = 0;
  while (parser.ReadNextCell()) {
    ++cells;
    chars += parser.CurrentCellText().size();
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("csv cutting only: %zu cells (%zu bytes) in %.2f s: %.2f M cells/s\n", cells, chars, secs,
              static_cast<double>(cells) / secs / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir = std::filesystem::absolute(argv[0]).parent_path();
  const std::string xlsx = (dir / "read-bench-1m.xlsx").string();
  const std::string csv = (dir / "read-bench-1m.csv").string();
  if (!std::filesystem::exists(xlsx) || !std::filesystem::exists(csv)) {
    const pid_t child = fork();
    if (child == 0) {
      MakeFiles(xlsx, csv);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
  }
  // Each reader in a process of its own, so that each peak is its own.
  const bool onlyCsv = argc > 1 && std::string(argv[1]) == "csv";
  const bool onlyXlsx = argc > 1 && std::string(argv[1]) == "xlsx";
  if (!onlyCsv && !onlyXlsx) {
    for (const char* which : {"xlsx", "csv"}) {
      const pid_t child = fork();
      if (child == 0) {
        execl(argv[0], argv[0], which, static_cast<char*>(nullptr));
        _exit(1);
      }
      int status = 0;
      waitpid(child, &status, 0);
    }
    return 0;
  }
  if (onlyXlsx) Measure<TsSpreadOOXMLReader>("xlsx", xlsx);
  else {
    Measure<TsCSVReader>("csv", csv);
    MeasureCsvCutting(csv);
  }
  return 0;
}
