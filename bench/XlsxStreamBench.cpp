// The read path of a large worksheet part: a 200,000-row by 10-column sheet
// (about 100 MB of XML) is made here, zipped with libzip's deflate, and read
// back: inflate alone through zlib (libzip's own reading) and through ISA-L,
// scanning alone (the part held in memory) by our scanner and by expat, and
// inflate plus scan streamed in one pass, the way the readers use it. Each
// figure is the best of a few rounds, printed beside its reference.
#include <expat.h>
#include <zip.h>

#include <sys/resource.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sheet/XmlScanner.h"
#include "sheet/ZipArchive.h"

namespace {

constexpr int kRows = 200000;
constexpr int kCols = 10;
constexpr int kRounds = 3;
const char* const kMember = "xl/worksheets/sheet1.xml";

// Shared-string indexes and numbers drawn at random, so that the part
// deflates about as well as a real sheet does (not as a repeating pattern).
struct TRandom {
  uint64_t State = 0x9E3779B97F4A7C15ull;
  uint32_t Next() {
    State = State * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(State >> 33);
  }
};

// Odd columns hold shared strings, even ones numbers; the cell's value goes
// into the expected sum as the integer part the tally reads.
std::string MakeSheet(long long& expectedSum) {
  std::string s;
  s.reserve(120u << 20);
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  char buf[160];
  TRandom rnd;
  expectedSum = 0;
  for (int r = 1; r <= kRows; ++r) {
    s.append(buf, static_cast<size_t>(std::snprintf(buf, sizeof buf,
                                                    "<row r=\"%d\" spans=\"1:10\" ht=\"15\" customHeight=\"1\" x14ac:dyDescent=\"0.25\">", r)));
    for (int c = 0; c < kCols; ++c) {
      uint32_t v = rnd.Next() % 1000000;
      expectedSum += v;
      int n = c % 2 == 0
                  ? std::snprintf(buf, sizeof buf, "<c r=\"%c%d\" s=\"1\" t=\"s\"><v>%u</v></c>", 'A' + c, r, v % 200000)
                  : std::snprintf(buf, sizeof buf, "<c r=\"%c%d\" s=\"2\"><v>%u.%06u</v></c>", 'A' + c, r, v,
                                  rnd.Next() % 1000000);
      if (c % 2 == 0) {
        expectedSum += static_cast<long long>(v % 200000) - v;
      }
      s.append(buf, static_cast<size_t>(n));
    }
    s += "</row>";
  }
  s += "</sheetData></worksheet>";
  return s;
}

void WritePackage(const std::string& path, const std::string& sheet) {
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  zip_source_t* src = zip_source_buffer(z, sheet.data(), sheet.size(), 0);
  zip_int64_t index = zip_file_add(z, kMember, src, 0);
  zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
  if (!z || index < 0 || zip_close(z) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

double Best(const std::function<void()>& f) {
  double best = 1e9;
  for (int i = 0; i < kRounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void Print(const char* what, double seconds, size_t bytes, const char* note = "") {
  std::printf("  %-34s %7.3f s %8.0f MB/s %s\n", what, seconds, static_cast<double>(bytes) / 1e6 / seconds, note);
}

// What a worksheet reader does per cell at least: the reference, and the
// value as a number.
struct TCellTally {
  long Cells = 0;
  long long Sum = 0;
  void Value(std::string_view v) {
    long n = 0;
    std::from_chars(v.data(), v.data() + v.size(), n);
    Sum += n;
  }
};

void ScanInto(TXmlScanner& x, TCellTally& t) {
  bool inValue = false;
  for (;;) {
    switch (x.Next()) {
      case TXmlToken::StartElement:
        if (x.Name() == "c") {
          ++t.Cells;
          (void)x.AttributeValue("r");
        } else {
          inValue = x.Name() == "v";
        }
        break;
      case TXmlToken::Text:
        if (inValue) t.Value(x.Text());
        break;
      case TXmlToken::EndElement:
        inValue = false;
        break;
      default:
        return;
    }
  }
}

void Check(const TCellTally& t, long long expectedSum, const char* who) {
  if (t.Cells != static_cast<long>(kRows) * kCols || t.Sum != expectedSum) {
    std::fprintf(stderr, "%s read %ld cells, sum %lld (expected %lld)\n", who, t.Cells, t.Sum, expectedSum);
    std::exit(1);
  }
}

}  // namespace

// Peak memory of a process that only streams the part: run as a program of
// its own, so that the sheet the main run holds does not count.
int StreamOnly(const char* path) {
  TZipArchive zip;
  zip.OpenFile(path);
  auto m = zip.OpenMember(kMember);
  TXmlScanner x(*m, kMember, zip.Limits());
  TCellTally t;
  ScanInto(x, t);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("  peak memory of a process streaming the part: %.1f MB (%ld cells read)\n",
              static_cast<double>(usage.ru_maxrss) / 1024, t.Cells);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--stream-only") {
    return StreamOnly(argv[2]);
  }
  long long expectedSum = 0;
  const std::string sheet = MakeSheet(expectedSum);
  const std::string path = (std::filesystem::temp_directory_path() / "tallowin-xlsx-bench.xlsx").string();
  WritePackage(path, sheet);
  std::printf("worksheet part: %d rows x %d cells, %.1f MB unzipped, %.1f MB zipped\n", kRows, kCols,
              static_cast<double>(sheet.size()) / 1e6, static_cast<double>(std::filesystem::file_size(path)) / 1e6);

  TZipArchive zip;
  zip.OpenFile(path);
  std::vector<char> chunk(256 * 1024);

  std::printf("inflate only (target 0.10 s for 110 MB):\n");
  double tZlib = Best([&] {
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
    zip_file_t* f = zip_fopen(z, kMember, 0);
    size_t total = 0;
    while (zip_int64_t n = zip_fread(f, chunk.data(), chunk.size())) {
      if (n < 0) break;
      total += static_cast<size_t>(n);
    }
    zip_fclose(f);
    zip_discard(z);
    if (total != sheet.size()) std::exit(1);
  });
  double tIsal = Best([&] {
    auto m = zip.OpenMember(kMember);
    size_t total = 0;
    while (size_t n = m->Read(chunk.data(), chunk.size())) total += n;
    if (total != sheet.size()) std::exit(1);
  });
  Print("zlib (libzip's own reading)", tZlib, sheet.size());
  Print("ISA-L (TZipMemberReader)", tIsal, sheet.size());

  std::printf("scan only, part in memory (target 0.15 s for 110 MB):\n");
  double tScan = Best([&] {
    TCellTally t;
    TXmlScanner x{std::string_view(sheet)};
    ScanInto(x, t);
    Check(t, expectedSum, "scanner");
  });
  double tExpat = Best([&] {
    TCellTally t;
    struct TState { TCellTally* T; bool InValue; std::string Text; } st{&t, false, {}};
    XML_Parser p = XML_ParserCreate(nullptr);
    XML_SetUserData(p, &st);
    XML_SetElementHandler(
        p,
        [](void* u, const XML_Char* name, const XML_Char**) {
          auto* s = static_cast<TState*>(u);
          if (name[0] == 'c' && name[1] == 0) ++s->T->Cells;
          s->InValue = name[0] == 'v' && name[1] == 0;
          s->Text.clear();
        },
        [](void* u, const XML_Char*) {
          auto* s = static_cast<TState*>(u);
          if (s->InValue) s->T->Value(s->Text);
          s->InValue = false;
        });
    XML_SetCharacterDataHandler(p, [](void* u, const XML_Char* text, int len) {
      auto* s = static_cast<TState*>(u);
      if (s->InValue) s->Text.append(text, static_cast<size_t>(len));
    });
    if (XML_Parse(p, sheet.data(), static_cast<int>(sheet.size()), 1) != XML_STATUS_OK) std::exit(1);
    XML_ParserFree(p);
    Check(t, expectedSum, "expat");
  });
  Print("TXmlScanner", tScan, sheet.size());
  Print("expat", tExpat, sheet.size());

  std::printf("inflate + scan streamed (target 0.25 s):\n");
  double tStream = Best([&] {
    TCellTally t;
    auto m = zip.OpenMember(kMember);
    TXmlScanner x(*m, kMember, zip.Limits());
    ScanInto(x, t);
    Check(t, expectedSum, "streamed scanner");
  });
  Print("ISA-L + TXmlScanner", tStream, sheet.size());
  Print("(zlib inflate + expat scan, summed)", tZlib + tExpat, sheet.size());
  std::fflush(stdout);
  if (std::system((std::string(argv[0]) + " --stream-only " + path).c_str()) != 0) {
    return 1;
  }
  std::filesystem::remove(path);
  return 0;
}
