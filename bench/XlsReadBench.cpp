// Reading a 65,000-row by 10-column Excel 97-2003 workbook (numbers, dates
// and shared texts; the format holds at most 65,536 rows) with the BIFF8
// reader: cells per second and peak memory beside the file size. The file
// is made here by a small writer of the record stream and its compound file.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sheet/MemoryStream.h"
#include "sheet/Workbook.h"
#include "sheet/formats/biff/BIFF8Reader.h"

namespace {

// Rows fits the 16-bit row field written below and stays under the format's 65,536; the text cells
// cycle through Texts distinct strings.
constexpr uint32_t Rows = 65000, Cols = 10, Texts = 5000;

// Low byte first, so 0x1234 appends 0x34 then 0x12.
void Put16(std::string& s, uint16_t v) { s.append({static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}); }
void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<uint16_t>(v & 0xFFFF));
  Put16(s, static_cast<uint16_t>(v >> 16));
}
// memcpy takes the double's bit pattern without breaking aliasing rules; the low 32 bits are
// written first, so all 8 bytes come out little-endian.
void PutDouble(std::string& s, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  Put32(s, static_cast<uint32_t>(bits));
  Put32(s, static_cast<uint32_t>(bits >> 32));
}
// The length is a 16-bit field, so callers keep each payload under 65,536 bytes; the shared
// strings are cut into pieces of at most 8,224 bytes for this.
void PutRecord(std::string& s, uint16_t id, const std::string& data) {
  Put16(s, id);
  Put16(s, static_cast<uint16_t>(data.size()));
  s += data;
}

// 16 bytes of payload: the version word, the type, then 12 zero bytes. WorkbookStream opens the
// globals with one type and the sheet with another.
std::string Bof(uint16_t type) {
  std::string d;
  Put16(d, 0x0600);
  Put16(d, type);
  d.append(12, '\0');
  return d;
}

// 20 bytes of payload. The second XF added (index 1, the one the date cells name) carries format
// 164, the "yyyy-mm-dd" format defined just before it.
std::string Xf(uint16_t format) {
  std::string d;
  Put16(d, 0);
  Put16(d, format);
  Put16(d, 1);
  d.append({0x20, 0, 0, 0});
  Put32(d, 0);
  Put32(d, 0);
  Put16(d, 0x20C0);
  return d;
}

// The record stream: columns 0-3 numbers, 4-5 small integers (RK), 6-7
// dates, 8-9 texts of the shared string table.
std::string WorkbookStream() {
  std::string s;
  PutRecord(s, 0x0809, Bof(0x0005));
  std::string fmt;
  // Format number 164, the text length 10, a zero byte, then the text as one byte per character.
  Put16(fmt, 164);
  Put16(fmt, 10);
  fmt += '\0';
  fmt += "yyyy-mm-dd";
  PutRecord(s, 0x041E, fmt);
  PutRecord(s, 0x00E0, Xf(0));
  PutRecord(s, 0x00E0, Xf(164));
  // Shared strings, split between strings into CONTINUE records.
  std::vector<std::string> records(1);
  // The number of text references comes first: columns 8 and 9 of every row, 65,000 * 2 = 130,000.
  // The number of distinct strings follows.
  Put32(records[0], Rows * 2);
  Put32(records[0], Texts);
  for (uint32_t i = 0; i < Texts; ++i) {
    const std::string text = "Text number " + std::to_string(i);
    // A new piece starts when a string (2-byte length, a zero byte, then its bytes) would pass
    // 8,224 bytes, so no string is split. "Text number 4999" takes 3 + 16 = 19 bytes.
    if (records.back().size() + 3 + text.size() > 8224) records.emplace_back();
    Put16(records.back(), static_cast<uint16_t>(text.size()));
    records.back() += '\0';
    records.back() += text;
  }
  for (size_t i = 0; i < records.size(); ++i) PutRecord(s, i == 0 ? 0x00FC : 0x003C, records[i]);
  std::string sheet;
  Put32(sheet, 0);
  sheet.append({0, 0, 5, 0});
  sheet += "Bench";
  PutRecord(s, 0x0085, sheet);
  // The same empty record closes the globals here and closes the sheet at the end of the stream.
  PutRecord(s, 0x000A, "");
  PutRecord(s, 0x0809, Bof(0x0010));
  std::string cell;
  for (uint32_t r = 0; r < Rows; ++r) {
    for (uint32_t c = 0; c < Cols; ++c) {
      cell.clear();
      Put16(cell, static_cast<uint16_t>(r));
      Put16(cell, static_cast<uint16_t>(c));
      if (c < 4) {
        Put16(cell, 0);
        PutDouble(cell, r * 1.25 + c / 7.0);
        PutRecord(s, 0x0203, cell);
      } else if (c < 6) {
        Put16(cell, 0);
        // The integer r + c is shifted up two bits with 2 or-ed in. For r = 0 and c = 4 this gives
        // 18.
        Put32(cell, ((r + c) << 2) | 2);
        PutRecord(s, 0x027E, cell);
      } else if (c < 8) {
        Put16(cell, 1);
        // XF 1 marks these as dates; r = 3001 and c = 6 give 40001.6.
        PutDouble(cell, 40000 + (r % 3000) + c / 10.0);
        PutRecord(s, 0x0203, cell);
      } else {
        Put16(cell, 0);
        // The index always stays below Texts, so every reference resolves. For r = 2499 and c = 8,
        // 5006 % 5000 = 6.
        Put32(cell, (r * 2 + c) % Texts);
        PutRecord(s, 0x00FD, cell);
      }
    }
  }
  PutRecord(s, 0x000A, "");
  return s;
}

// A version 4 compound file (4096-byte sectors) holding one stream
// "Workbook" of at least 4096 bytes, so no mini stream is needed.
std::string CompoundFile(const std::string& stream) {
  constexpr uint32_t Free = 0xFFFFFFFF, End = 0xFFFFFFFE, FatSect = 0xFFFFFFFD;
  constexpr uint32_t Sector = 4096, PerFat = Sector / 4;
  // Rounds up, so a 1,000-byte stream takes one sector.
  const uint32_t dataSectors = static_cast<uint32_t>((stream.size() + Sector - 1) / Sector);
  const uint32_t used = dataSectors + 1;  // data and the directory
  uint32_t fatSectors = 1;
  while (fatSectors * PerFat < used + fatSectors) ++fatSectors;
  if (fatSectors > 109) std::abort();  // the header holds 109 FAT sector numbers
  // Layout: FAT sectors, directory sector, data sectors.
  std::vector<uint32_t> fat(fatSectors * PerFat, Free);
  for (uint32_t i = 0; i < fatSectors; ++i) fat[i] = FatSect;
  const uint32_t dir = fatSectors, first = fatSectors + 1;
  fat[dir] = End;
  // The stream is contiguous: each data sector chains to the next, and the last one ends the
  // chain.
  for (uint32_t i = 0; i < dataSectors; ++i) fat[first + i] = i + 1 < dataSectors ? first + i + 1 : End;
  std::string h;
  h.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  h.append(16, '\0');
  Put16(h, 0x003E);
  Put16(h, 4);
  Put16(h, 0xFFFE);
  Put16(h, 12);
  Put16(h, 6);
  h.append(6, '\0');
  Put32(h, 0);
  Put32(h, fatSectors);
  Put32(h, dir);
  Put32(h, 0);
  Put32(h, 4096);
  Put32(h, End);
  Put32(h, 0);
  Put32(h, End);
  Put32(h, 0);
  for (uint32_t i = 0; i < 109; ++i) Put32(h, i < fatSectors ? i : Free);
  // The header fills a whole sector, so sector n starts at byte (n + 1) * 4096.
  h.resize(Sector, '\0');
  std::string file = h;
  for (uint32_t v : fat) Put32(file, v);
  // Builds a 128-byte entry: the UTF-16 name and its terminator padded to 64 bytes, then the
  // name's byte length ("Workbook": (8 + 1) * 2 = 18).
  const auto entry = [](const std::u16string& name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
    std::string e;
    for (char16_t ch : name) Put16(e, ch);
    Put16(e, 0);
    e.resize(64, '\0');
    Put16(e, static_cast<uint16_t>((name.size() + 1) * 2));
    e += static_cast<char>(type);
    e += static_cast<char>(1);  // black
    Put32(e, Free);
    Put32(e, Free);
    Put32(e, child);
    e.append(16 + 4 + 16, '\0');
    Put32(e, start);
    Put32(e, size);
    Put32(e, 0);
    return e;
  };
  std::string dirSector = entry(u"Root Entry", 5, 1, End, 0) +
                          entry(u"Workbook", 2, Free, first, static_cast<uint32_t>(stream.size()));
  dirSector.resize(Sector, '\0');
  // From byte 256 on the entries are unused. Bytes 68 to 79 of each, its two sibling ids and its
  // child id, are set to all ones, which equals Free.
  for (size_t i = 256; i < Sector; i += 128) {  // unused entries
    std::memset(&dirSector[i + 68], 0xFF, 12);
  }
  file += dirSector;
  file += stream;
  file.resize(Sector + (static_cast<size_t>(first) + dataSectors) * Sector, '\0');
  return file;
}

long PeakRssKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

int main() {
  // Built once in memory; every round reads the same bytes, and they count in the peak taken
  // before the rounds.
  const std::string file = CompoundFile(WorkbookStream());
  const long before = PeakRssKiB();
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    TsWorkbook workbook;
    const auto start = std::chrono::steady_clock::now();
    workbook.PrepareBeforeReading();
    workbook.BeginReading();
    TsSpreadBIFF8Reader reader(workbook);
    reader.RegisterStandardNumberFormats();
    TsMemoryStream stream(file);
    reader.ReadFromStream(stream, "", {});
    workbook.EndReading(true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, seconds);
    TsWorksheet* sheet = workbook.WorksheetAt(0);
    // Any count other than 650,000 ends the run with 1.
    if (sheet->Cells().Count() != size_t{Rows} * Cols) {
      std::fprintf(stderr, "read %zu cells, wanted %u\n", sheet->Cells().Count(), Rows * Cols);
      return 1;
    }
  }
  // For example, 650,000 cells in 0.5 s print as 1.30 M cells/s.
  const double cells = double{Rows} * Cols;
  std::printf("xls %u rows x %u columns: file %.1f MiB, best of 3 reads %.3f s = %.2f M cells/s; "
              "peak RSS %.1f MiB (%.1f MiB before reading)\n",
              Rows, Cols, file.size() / 1048576.0, best, cells / best / 1e6, PeakRssKiB() / 1024.0,
              before / 1024.0);
  return 0;
}
