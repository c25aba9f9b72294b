/*
 * Gives text files their size text, writing, folder creation, encoding guess, line count and
 * line-by-line reading. GetFileEncodingName guesses the encoding from a byte-order mark or zero
 * bytes. CountFileLines and FirstLinesText both rely on it, and MakeTextFileView combines the two.
 * TBlockTextReader reads 4 MiB blocks, carries an unfinished line into the next block and decodes
 * each line to UTF-8. Its SetFileName must come before SetEncodingName, because it replaces the
 * reader's state and reads the mark. HasNext tells whether Next can still give a line.
 */
#include "files/TextFileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/FileUtils.h"
#include "app/FormatSettings.h"
#include "app/Log.h"
#include "app/SysUtils.h"
#include "app/TextEncoding.h"

namespace fs = std::filesystem;

namespace {
constexpr int64_t KiB = 1024;
constexpr int64_t MiB = 1024 * KiB;
constexpr int64_t GiB = 1024 * MiB;
// Size of each read by the 8-bit line counter and the block reader.
constexpr size_t BlockSize = 4 * MiB;
// Even-sized, so a UTF-16 code unit never straddles two chunks.
constexpr size_t Utf16ChunkSize = 64 * MiB;
// Only this many bytes of an 8-bit file are counted; a bigger file's count is scaled up from them.
constexpr int64_t CountLimit = 256 * MiB;

// The stream is returned by move; a file that cannot be opened throws EInOutError instead.
std::ifstream OpenForReading(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EInOutError(CannotOpenFileText(fileName));
  return in;
}

int64_t FileSizeOf(const std::string& fileName) {
  std::error_code ec;
  auto size = fs::file_size(fileName, ec);
  if (ec) throw EInOutError(Format("Cannot open file \"%s\": %s", fileName, ec.message()));
  return static_cast<int64_t>(size);
}

// Format always writes '.', so it is swapped for the local separator: "1.500" becomes "1,500"
// where the separator is ','.
std::string WithDecimalSeparator(std::string text) {
  char sep = DefaultFormatSettings().DecimalSeparator;
  std::replace(text.begin(), text.end(), '.', sep);
  return text;
}

// An empty file name writes nothing and raises no error. The stream is checked again after close,
// so a failed flush is reported too.
void WriteFile(const std::string& text, const std::string& fileName, std::ios::openmode mode) {
  if (fileName.empty()) return;
  std::ofstream out(fileName, std::ios::binary | mode);
  if (!out) throw EInOutError(Format("Cannot create file \"%s\": %s", fileName, std::strerror(errno)));
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw EInOutError(Format("Cannot write the file \"%s\": %s", fileName, std::strerror(errno)));
}

// The encoding named by a byte-order mark at the start of the bytes, "" when none.
std::string MarkEncoding(std::string_view head) {
  if (head.size() >= 3 && head.substr(0, 3) == "\xEF\xBB\xBF") return EncodingUtf8;
  if (head.size() >= 2 && head.substr(0, 2) == "\xFE\xFF") return EncodingUnicodeBE;
  if (head.size() >= 2 && head.substr(0, 2) == "\xFF\xFE") return EncodingUnicode;
  return std::string();
}

// A file shorter than count gives fewer bytes; an empty file gives "".
std::string ReadHead(const std::string& fileName, size_t count) {
  std::ifstream in = OpenForReading(fileName);
  std::string head(count, '\0');
  in.read(head.data(), static_cast<std::streamsize>(count));
  head.resize(static_cast<size_t>(in.gcount()));
  return head;
}

enum class TLineCoding { Utf8, Utf16LE, Utf16BE };

// Every name other than the two UTF-16 ones, cp1252 included, goes the byte-wise way; DecodeLine
// then falls back to cp1252 for bytes that are not UTF-8.
TLineCoding CodingOf(const std::string& encodingName) {
  if (encodingName == EncodingUnicodeBE) return TLineCoding::Utf16BE;
  if (encodingName == EncodingUnicode) return TLineCoding::Utf16LE;
  return TLineCoding::Utf8;
}
}  // namespace

// 1536 bytes is 1536/1024 = 1.5, so the text is "1.500 KB"; 512 bytes is "512 Bytes".
std::string SizeTextOf(int64_t size) {
  if (size < KiB) return IntToStr(size) + " Bytes";
  if (size < MiB) return WithDecimalSeparator(Format("%3.3f", static_cast<double>(size) / KiB)) + " KB";
  if (size < GiB) return WithDecimalSeparator(Format("%3.3f", static_cast<double>(size) / MiB)) + " MB";
  return WithDecimalSeparator(Format("%8.3f", static_cast<double>(size) / GiB)) + " GB";
}

std::string SizeText(const std::string& fileName) { return SizeTextOf(FileSizeOf(fileName)); }

void WriteTextFile(const std::string& text, const std::string& fileName) {
  WriteFile(text, fileName, std::ios::trunc);
}

void AppendTextFile(const std::string& text, const std::string& fileName) {
  WriteFile(text, fileName, std::ios::app);
}

// An empty path does nothing. An existing folder raises no error, while a file already at that
// path does.
void CreateFolderPath(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec || !fs::is_directory(path))
    throw EInOutError(Format("Cannot create the folder \"%s\": %s", path,
                             ec ? ec.message() : std::string("a file of that name exists")));
}

// Without a mark, ASCII text in UTF-16BE has zeros at bytes 0 and 2 ("AB" is 00 41 00 42), and in
// UTF-16LE at bytes 1 and 3. A file under 4 bytes is taken as UTF-8.
std::string GetFileEncodingName(const std::string& fileName) {
  std::string head = ReadHead(fileName, 4);
  std::string mark = MarkEncoding(head);
  if (!mark.empty()) return mark;
  if (head.size() > 3) {
    if (head[0] == '\0' && head[2] == '\0') return EncodingUnicodeBE;
    if (head[1] == '\0' && head[3] == '\0') return EncodingUnicode;
  }
  return EncodingUtf8;
}

TCountLineResult TTxtFileLineCounter::Count() {
  TCountLineResult result;
  std::string encoding = GetFileEncodingName(FFileName);
  int64_t size = FileSizeOf(FFileName);
  std::ifstream in = OpenForReading(FFileName);
  if (encoding == EncodingUnicode || encoding == EncodingUnicodeBE) {
    // A line feed is 0A 00 in little-endian and 00 0A in big-endian.
    const char first = encoding == EncodingUnicode ? '\x0A' : '\0';
    const char second = encoding == EncodingUnicode ? '\0' : '\x0A';
    std::vector<char> chunk(Utf16ChunkSize);
    // Starts as a non-line-feed pair, so a file too short to fill a pair still counts one
    // unfinished line.
    char last[2] = {1, 1};
    size_t got = 0;
    do {
      in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      got = static_cast<size_t>(in.gcount());
      // Chunks are even-sized, so pairs stay aligned to the file start.
      for (size_t i = 0; i + 1 < got; i += 2)
        if (chunk[i] == first && chunk[i + 1] == second) ++result.LineCount;
      if (got >= 2) {
        last[0] = chunk[got - 2];
        last[1] = chunk[got - 1];
      }
    } while (got == chunk.size());
    // An unfinished last line counts as one; an empty file has 0 lines.
    if (size > 0 && !(last[0] == first && last[1] == second)) ++result.LineCount;
    return result;
  }
  const int64_t limit = std::min(size, CountLimit);
  std::vector<char> block(BlockSize);
  int64_t done = 0;
  char prev = 1, lastByte = 1;
  while (done < limit) {
    size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(block.size()), limit - done));
    in.read(block.data(), static_cast<std::streamsize>(want));
    size_t got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    result.LineCount += std::count(block.data(), block.data() + got, '\x0A');
    // The last two bytes are kept across blocks; when a read yields one byte, prev takes the
    // earlier block's last byte.
    prev = got >= 2 ? block[got - 2] : lastByte;
    lastByte = block[got - 1];
    done += static_cast<int64_t>(got);
  }
  // For a 300 MiB file with 1,234,567 line feeds in its first 256 MiB, 300/256 × 1,234,567 ≈
  // 1,446,758, which rounds to 1,447,000.
  if (size > CountLimit) {
    result.Estimated = true;
    double lines = static_cast<double>(size) / static_cast<double>(CountLimit) * static_cast<double>(result.LineCount);
    result.LineCount = static_cast<int64_t>(std::llround(lines / 1000.0)) * 1000;
    return result;
  }
  // A line feed followed only by a zero byte adds no line. Otherwise, text after the last line
  // feed is one more line.
  if (size > 0 && lastByte != '\x0A' && !(prev == '\x0A' && lastByte == '\0')) {
    // A lone zero byte is no line of text.
    if (!(size == 1 && lastByte == '\0')) ++result.LineCount;
  }
  return result;
}

TCountLineResult CountFileLines(const std::string& fileName) { return TTxtFileLineCounter(fileName).Count(); }

// --- block reader ---

struct TBlockTextReader::TImpl {
  std::ifstream File;
  int64_t FileSize = 0;
  std::string Mark;
  TLineCoding Coding = TLineCoding::Utf8;
  // Carry is always prepended to the next block read, so a line split between blocks is decoded
  // whole.
  std::string Carry;  // raw bytes of a line that went on past the last block
  // The decoded lines of the current block; LineIndex is the next one to hand out.
  std::vector<std::string> Lines;
  size_t LineIndex = 0;
  // While set, the first line added is searched for a mark character to strip.
  bool FirstBlock = true;
  // A stream that has failed also counts as the end, so reading loops stop.
  bool AtEnd() {
    if (!File.is_open() || !File.good()) return true;
    return static_cast<int64_t>(File.tellg()) >= FileSize;
  }

  std::string DecodeLine(std::string_view raw) const {
    if (Coding == TLineCoding::Utf8) {
      if (IsValidUtf8(raw)) return std::string(raw);
      // Text that is not UTF-8 is taken as the Windows Latin code page.
      return ConvertEncodingToUtf8("cp1252", raw);
    }
    std::u16string units;
    units.reserve(raw.size() / 2);
    // A trailing odd byte has no partner and is left out.
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
      auto b0 = static_cast<unsigned char>(raw[i]), b1 = static_cast<unsigned char>(raw[i + 1]);
      units.push_back(Coding == TLineCoding::Utf16LE ? static_cast<char16_t>(b0 | (b1 << 8))
                                                     : static_cast<char16_t>((b0 << 8) | b1));
    }
    return Utf16ToUtf8(units);
  }

  // Splits raw bytes at the encoding's line feeds; a line end's CR is dropped.
  void SplitInto(std::string_view raw, bool final) {
    const size_t unit = Coding == TLineCoding::Utf8 ? 1 : 2;
    size_t start = 0;
    auto isLf = [&](size_t i) {
      if (unit == 1) return raw[i] == '\n';
      return Coding == TLineCoding::Utf16LE ? (raw[i] == '\n' && raw[i + 1] == '\0')
                                            : (raw[i] == '\0' && raw[i + 1] == '\n');
    };
    auto isCr = [&](size_t i) {
      if (unit == 1) return raw[i] == '\r';
      return Coding == TLineCoding::Utf16LE ? (raw[i] == '\r' && raw[i + 1] == '\0')
                                            : (raw[i] == '\0' && raw[i + 1] == '\r');
    };
    // Stepping by whole units means a UTF-16 line feed is only found at an aligned offset. In
    // little-endian, "a\r\n" is 61 00 0D 00 0A 00: the LF is at 4 and the CR at 2, so the line is
    // bytes 0–1, "a".
    for (size_t i = 0; i + unit <= raw.size(); i += unit) {
      if (!isLf(i)) continue;
      size_t end = i;
      if (end >= start + unit && isCr(end - unit)) end -= unit;
      AddLine(raw.substr(start, end - start));
      start = i + unit;
    }
    Carry.assign(raw.substr(start));
    // At the end of the file the remainder is the last line, even with no line feed.
    if (final && !Carry.empty()) {
      size_t end = Carry.size();
      if (end >= unit && isCr(end - unit)) end -= unit;
      AddLine(std::string_view(Carry).substr(0, end));
      Carry.clear();
    }
  }

  // A UTF-16 mark decodes to the same three UTF-8 bytes, so this one search strips the mark for
  // every encoding.
  void AddLine(std::string_view raw) {
    std::string line = DecodeLine(raw);
    if (FirstBlock && Lines.empty()) {
      // The mark character and anything before it is not text of the file.
      size_t bom = line.find("\xEF\xBB\xBF");
      if (bom != std::string::npos) line.erase(0, bom + 3);
    }
    Lines.push_back(std::move(line));
  }

  void LoadBlock() {
    std::string raw = std::move(Carry);
    Carry.clear();
    size_t carried = raw.size();
    raw.resize(carried + BlockSize);
    File.read(raw.data() + carried, static_cast<std::streamsize>(BlockSize));
    raw.resize(carried + static_cast<size_t>(File.gcount()));
    // The eof state would make tellg fail, and AtEnd would then misjudge the end.
    if (File.eof()) File.clear();  // keeps tellg usable at the end
    Lines.clear();
    LineIndex = 0;
    // Whether this is the last block is judged after the read, from the file position.
    SplitInto(raw, AtEnd());
    FirstBlock = false;
  }
};

TBlockTextReader::TBlockTextReader() : FImpl(std::make_unique<TImpl>()) {}
TBlockTextReader::~TBlockTextReader() = default;

// The whole state is replaced, so the position, carry, buffered lines and encoding of a previous
// file are all dropped. The encoding falls back to the mark or UTF-8 until SetEncodingName is
// called again.
void TBlockTextReader::SetFileName(const std::string& fileName) {
  FImpl = std::make_unique<TImpl>();
  FImpl->Mark = MarkEncoding(ReadHead(fileName, 3));
  SetEncodingName(EncodingAutoDetect);
  FImpl->File.open(fileName, std::ios::binary);
  if (!FImpl->File) throw EInOutError(CannotOpenFileText(fileName));
  FImpl->FileSize = FileSizeOf(fileName);
  FCurrentLine.clear();
}

// Uses the mark read by SetFileName, so it must come after it. "" or auto-detect gives the mark's
// encoding, or UTF-8 without one.
void TBlockTextReader::SetEncodingName(const std::string& name) {
  if (!name.empty() && name != EncodingAutoDetect)
    FEncodingName = name;
  else
    FEncodingName = FImpl->Mark.empty() ? std::string(EncodingUtf8) : FImpl->Mark;
  TLog::GetGlobalLogger()->Debug("BlockTextReader EncodingName " + FEncodingName);
  FImpl->Coding = CodingOf(FEncodingName);
}

// Buffered lines and carry are discarded, so the next Next reads from this byte offset.
void TBlockTextReader::SetStartPosition(int64_t position) {
  FImpl->File.clear();
  FImpl->File.seekg(position);
  FImpl->Carry.clear();
  FImpl->Lines.clear();
  FImpl->LineIndex = 0;
}

bool TBlockTextReader::HasNext() {
  return FImpl->LineIndex < FImpl->Lines.size() || !FImpl->AtEnd() || !FImpl->Carry.empty();
}

// A block without a line feed only grows Carry, so blocks are loaded until one gives a line. When
// nothing is left, the current line is "".
void TBlockTextReader::Next() {
  while (FImpl->LineIndex >= FImpl->Lines.size() && (!FImpl->AtEnd() || !FImpl->Carry.empty()))
    FImpl->LoadBlock();
  if (FImpl->LineIndex < FImpl->Lines.size())
    FCurrentLine = std::move(FImpl->Lines[FImpl->LineIndex++]);
  else
    FCurrentLine.clear();
}

// A count of 0 or less gives an empty list. Trailing bytes below 33 (blanks, tabs, control
// characters) are cut from each line.
void FirstLines(const std::string& fileName, int count, TStringList& list, const std::string& encodingName) {
  list.Clear();
  TBlockTextReader reader;
  reader.SetFileName(fileName);
  reader.SetEncodingName(encodingName);
  while (list.Count() < count && reader.HasNext()) {
    reader.Next();
    std::string line = reader.CurrentLine();
    while (!line.empty() && static_cast<unsigned char>(line.back()) < 33) line.pop_back();
    list.Add(std::move(line));
  }
}

std::string FirstLinesText(const std::string& fileName, int count) {
  TStringList lines;
  FirstLines(fileName, count, lines, GetFileEncodingName(fileName));
  return JoinStrings(lines.Items(), "\n");
}

// With count 100 and 5000 lines, the caption is "The first 100 lines of x" and the text ends in
// "\n\n...\n". A count of 0 or less, or at least the line count, shows the whole file. For files
// over 256 MiB the line count compared is the estimate.
TTextFileView MakeTextFileView(const std::string& fileName, int count) {
  TTextFileView view;
  int64_t lines = CountFileLines(fileName).LineCount;
  bool part = count > 0 && count < lines;
  view.Caption = part ? Format("The first %d lines of %s", count, fileName) : fileName;
  view.Text = part ? FirstLinesText(fileName, count) + "\n\n...\n" : LoadFileText(fileName);
  return view;
}
