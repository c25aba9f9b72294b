/*
 * Builds a benchmark workbook and its CSV twin from one fixed-seed random sequence, so that every
 * run makes the same data and the two files agree cell for cell. MakeBenchFiles writes each row to
 * both the sheet XML (a side file next to the xlsx) and the CSV at once. It then builds the shared
 * texts, workbook, relationships and styles in memory, packs them all with libzip, and deletes the
 * side file. EnsureBenchFiles skips the work when both files already exist.
 */
#pragma once
// A generated .xlsx of numbers, dates and shared texts, and the same rows as
// CSV, for the benchmarks that read or load a large workbook.
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

constexpr int kBenchCols = 10;
constexpr int kBenchTexts = 10000;  // distinct shared texts

// A linear congruential generator with a fixed seed, so the data is the same on every run.
// Shifting right by 33 leaves the top 31 bits, which fit the uint32_t.
struct TBenchRandom {
  uint64_t State = 0x9E3779B97F4A7C15ull;
  uint32_t Next() {
    State = State * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(State >> 33);
  }
};

// Shared text i is both entry i of sharedStrings.xml and what the CSV writes for a cell holding
// index i, which keeps the two files in step.
inline std::string BenchTextOf(uint32_t i) {
  return "Customer " + std::to_string(i) + " of region " + std::to_string(i % 37);
}

// A sheet "Data" of rows by 10 columns, and the same rows as CSV (";"
// between fields, dates as yyyy-mm-dd, as the sheet shows them). Columns 0-3
// numbers, 4-5 dates (serials with a date format), 6-9 shared texts.
inline void MakeBenchFiles(const std::string& xlsx, const std::string& csv, int rows) {
  // The sheet is streamed to a side file rather than held in memory. zip_source_file reads it only
  // at zip_close, so it may be removed only after that.
  const std::string sheetPath = xlsx + ".sheet.xml";
  {
    // The streams close at the end of the block, which flushes the side file before it is zipped.
    std::ofstream sheet(sheetPath, std::ios::binary);
    std::ofstream text(csv, std::ios::binary);
    sheet << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
             "<dimension ref=\"A1:J" << rows << "\"/><sheetData>";
    TBenchRandom rnd;
    char buf[128];
    std::string row, line;
    for (int r = 1; r <= rows; ++r) {
      row.clear();
      line.clear();
      row += "<row r=\"" + std::to_string(r) + "\">";
      for (int c = 0; c < kBenchCols; ++c) {
        // One letter per column works because kBenchCols is at most 26; c = 9 gives "J", matching
        // the dimension A1:J.
        const std::string ref = std::string(1, static_cast<char>('A' + c)) + std::to_string(r);
        if (c > 0) line += ';';
        if (c < 4) {
          const uint32_t v = rnd.Next() % 10000000;
          // For example v = 1234 and cents 5 give "1234.05". The same bytes go to the sheet and
          // the CSV, so both show identical text.
          const int n = std::snprintf(buf, sizeof buf, "%u.%02u", v, rnd.Next() % 100);
          row += "<c r=\"" + ref + "\"><v>" + std::string(buf, static_cast<size_t>(n)) + "</v></c>";
          line.append(buf, static_cast<size_t>(n));
        } else if (c < 6) {
          // Serials fall in 36000..45999.
          const uint32_t day = 36000 + rnd.Next() % 10000;
          // Style 1 is the second cellXfs entry, whose numFmt 164 shows yyyy-mm-dd.
          row += "<c r=\"" + ref + "\" s=\"1\"><v>" + std::to_string(day) + "</v></c>";
          // The same day as text: 36000 is 1998-07-25.
          const auto ymd = std::chrono::year_month_day(std::chrono::sys_days(std::chrono::days(day - 25569)));
          const int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
          line.append(buf, static_cast<size_t>(n));
        } else {
          // Indexes 0..9999 address the 10000 sst entries written below.
          const uint32_t t = rnd.Next() % kBenchTexts;
          row += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(t) + "</v></c>";
          line += BenchTextOf(t);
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
  for (uint32_t i = 0; i < kBenchTexts; ++i) sst += "<si><t>" + BenchTextOf(i) + "</t></si>";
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
  // zip_source_buffer with freep 0 keeps a pointer to the bytes rather than a copy. The strings
  // are locals that outlive zip_close, where libzip reads them.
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
  // Only the large sheet is set to deflate level 1; the other members keep libzip's default
  // method.
  zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 1);
  if (zip_close(za) != 0) throw std::runtime_error("cannot write " + xlsx);
  std::filesystem::remove(sheetPath);
}

// Makes the files when either is missing, in a child process so that making
// them weighs on nothing the caller measures; false when that failed.
inline bool EnsureBenchFiles(const std::string& xlsx, const std::string& csv, int rows) {
  // Existing files are reused whatever row count they were made with.
  if (std::filesystem::exists(xlsx) && std::filesystem::exists(csv)) return true;
  const pid_t child = fork();
  if (child == 0) {
    try {
      MakeBenchFiles(xlsx, csv, rows);
    } catch (...) {
      // _exit skips the parent's atexit handlers and stdio flushes that the forked child
      // inherited.
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Success only on a normal exit with status 0.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
