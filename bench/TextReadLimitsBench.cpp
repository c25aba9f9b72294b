// Hostile plain-text inputs through the read path: one 200 MB CSV cell,
// 5,000,000 fields on one CSV line and on one wiki line (refused: the read
// limit is 1,000,000) and 1,000,000 on one CSV line, 100,000 nested and
// 10,000 sibling HTML tables, a rowspan of 10^9. Each file is made here on
// the first run (kept beside the program) and read by the reader of its
// extension in a process of its own; printed are its time, its peak memory
// and what came of it (the cells read or the failure's message). The
// limits to hold: 30 s and 1 GB each.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "sheet/Workbook.h"
#include "sheet/formats/csv/CSVReader.h"
#include "sheet/formats/html/HTMLReader.h"
#include "sheet/formats/wiki/WikiTableReader.h"

namespace {

struct TInput {
  const char* Name;
  std::function<void(std::ofstream&)> Write;
};

void Repeat(std::ofstream& out, const std::string& piece, size_t times) {
  std::string block;
  while (block.size() < (size_t{1} << 20) && times > 0) {
    block += piece;
    --times;
  }
  const size_t perBlock = block.size() / piece.size();
  out << block;
  for (; times >= perBlock; times -= perBlock) out << block;
  for (; times > 0; --times) out << piece;
}

const std::vector<TInput>& Inputs() {
  static const std::vector<TInput> inputs = {
      {"cell-200mb.csv", [](std::ofstream& out) {
         out << "a;";
         Repeat(out, "x", size_t{200} << 20);
         out << ";b\n";
       }},
      {"quoted-cell-200mb.csv", [](std::ofstream& out) {
         out << "a;\"";
         Repeat(out, "x\n", size_t{100} << 20);
         out << "\";b\n";
       }},
      {"line-5m-fields.csv", [](std::ofstream& out) { Repeat(out, "x;", 5000000); out << "\n"; }},
      {"line-5m-cells.wikitable_pipes", [](std::ofstream& out) { Repeat(out, "|x", 5000000); out << "\n"; }},
      {"line-1m-fields.csv", [](std::ofstream& out) { Repeat(out, "x;", 999999); out << "x\n"; }},
      {"nested-100k-tables.html", [](std::ofstream& out) {
         out << "<html><body>";
         Repeat(out, "<table><tr><td>", 100000);
         out << "x";
         Repeat(out, "</td></tr></table>", 100000);
         out << "</body></html>";
       }},
      {"sibling-10k-tables.html", [](std::ofstream& out) {
         out << "<html><body>";
         Repeat(out, "<table><tr><td>x</td><td>1</td></tr></table>", 10000);
         out << "</body></html>";
       }},
      {"rowspan-1e9.html", [](std::ofstream& out) {
         out << "<table><tr><td rowspan=1000000000>a</td><td>b</td></tr><tr><td>c</td></tr><tr><td>d</td></tr></table>";
       }},
      {"rowspan-2147483648.html", [](std::ofstream& out) {
         out << "<table><tr><td rowspan=\"2147483648\">a</td><td>b</td></tr></table>";
       }},
  };
  return inputs;
}

void ReadOne(const std::string& path) {
  RegisterCSVFormat();
  RegisterHTMLFormat();
  RegisterWikiTableFormats();
  const std::string ext = std::filesystem::path(path).extension().string();
  const TsSpreadFormatID format = ext == ".csv" ? sfidCSV : ext == ".html" ? sfidHTML : sfidWikiTablePipes;
  const auto t0 = std::chrono::steady_clock::now();
  std::string outcome;
  try {
    TsWorkbook wb;
    wb.LoadFromFileAsFormat(path, format);
    size_t cells = 0;
    for (int i = 0; i < wb.SheetCount(); ++i) cells += wb.WorksheetAt(i)->Cells().Count();
    outcome = "read: " + std::to_string(wb.SheetCount()) + " sheets, " + std::to_string(cells) + " cells";
  } catch (const std::exception& e) {
    outcome = std::string("failed: ") + e.what();
    if (outcome.size() > 200) outcome = outcome.substr(0, 200) + "...";
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  std::printf("%-32s %7.2f s  peak %7.1f MB  %s\n", std::filesystem::path(path).filename().c_str(), secs,
              static_cast<double>(u.ru_maxrss) / 1024.0, outcome.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir = std::filesystem::absolute(argv[0]).parent_path() / "text-limits";
  if (argc > 1) {
    ReadOne(argv[1]);
    return 0;
  }
  std::filesystem::create_directories(dir);
  for (const TInput& input : Inputs()) {
    const std::string path = (dir / input.Name).string();
    if (!std::filesystem::exists(path)) {
      std::ofstream out(path, std::ios::binary);
      input.Write(out);
    }
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      execl(argv[0], argv[0], path.c_str(), static_cast<char*>(nullptr));
      _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("%-32s ended abnormally\n", input.Name);
  }
  return 0;
}
