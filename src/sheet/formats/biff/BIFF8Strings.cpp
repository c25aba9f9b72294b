#include "sheet/formats/biff/BIFF8Strings.h"

#include <algorithm>

#include "app/SysUtils.h"
#include "sheet/SpreadsheetErrors.h"

namespace {

constexpr uint16_t ContinueId = 0x003C;

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

uint8_t TsBIFF8StringReader::ReadByteHere() {
  Remaining -= 1;
  return FStream.ReadByte();
}

uint16_t TsBIFF8StringReader::ReadWordHere() {
  Remaining -= 2;
  return FStream.ReadWord();
}

uint32_t TsBIFF8StringReader::ReadDWordHere() {
  Remaining -= 4;
  return FStream.ReadDWord();
}

void TsBIFF8StringReader::NextContinue(TForm form) {
  // An odd byte left over by 16-bit characters is not part of the string.
  if (Remaining > 0) FStream.SetPosition(FStream.Position() + static_cast<size_t>(Remaining));
  uint16_t id, length;
  const size_t at = FStream.Position();
  FStream.ReadRecordHeader(id, length);
  if (id != ContinueId) {
    const char* what = form == TForm::SST ? "the shared string table (SST)" : "a text";
    throw ESpreadsheetReadError(Format("File structure error at position %d: %s runs on past its record, but the "
                                       "record there is 0x%.4X, not CONTINUE (0x003C).",
                                       at, what, id));
  }
  Remaining = length;
}

void TsBIFF8StringReader::ReadCharacters(uint32_t count, bool wide, std::u16string& text, TForm form) {
  for (;;) {
    const uint64_t left = Remaining > 0 ? static_cast<uint64_t>(Remaining) : 0;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, wide ? left / 2 : left));
    if (wide) {
      const std::string_view bytes = FStream.ReadBytes(size_t(n) * 2);
      const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
      const size_t at = text.size();
      text.resize(at + n);
      for (uint32_t i = 0; i < n; ++i) text[at + i] = static_cast<char16_t>(U16(p + 2 * i));
      Remaining -= int64_t(n) * 2;
    } else {
      const std::string_view bytes = FStream.ReadBytes(n);
      const size_t at = text.size();
      text.resize(at + n);
      for (uint32_t i = 0; i < n; ++i) text[at + i] = static_cast<unsigned char>(bytes[i]);
      Remaining -= n;
    }
    count -= n;
    if (count == 0) return;
    // A writer that cuts a record by size alone (Gnumeric a STRING record)
    // may split a character: its second byte starts the CONTINUE record,
    // with no option byte, and the characters run on as they were. The
    // writers of shared string tables split them at characters.
    if (wide && Remaining == 1 && form != TForm::SST) {
      const uint16_t low = ReadByteHere();
      NextContinue(form);
      text.push_back(static_cast<char16_t>(low | ReadByteHere() << 8));
      --count;
      continue;
    }
    // The rest of the characters follow in a CONTINUE record, after an
    // option byte of their own; outside the shared string table, a first
    // byte that is no option byte (neither 0 nor 1) is the next character of
    // a record cut by size.
    NextContinue(form);
    const uint8_t options = ReadByteHere();
    if (options > 1 && form != TForm::SST) {
      FStream.SetPosition(FStream.Position() - 1);
      Remaining += 1;
    } else {
      wide = (options & 1) != 0;
    }
  }
}

void TsBIFF8StringReader::ReadContinued(unsigned char* dest, size_t count, TForm form) {
  while (count > 0) {
    if (Remaining <= 0) NextContinue(form);
    const size_t n = std::min<size_t>(count, static_cast<size_t>(Remaining));
    const std::string_view bytes = FStream.ReadBytes(n);
    std::copy(bytes.begin(), bytes.end(), dest);
    dest += n;
    count -= n;
    Remaining -= static_cast<int64_t>(n);
  }
}

void TsBIFF8StringReader::SkipContinued(uint64_t count, TForm form) {
  while (count > 0) {
    if (Remaining <= 0) NextContinue(form);
    const uint64_t n = std::min<uint64_t>(count, static_cast<uint64_t>(Remaining));
    FStream.Skip(static_cast<size_t>(n));
    count -= n;
    Remaining -= static_cast<int64_t>(n);
  }
}

void TsBIFF8StringReader::ReadWideString(uint32_t count, std::u16string& text, std::vector<TsBIFFRichTextRun>* runs) {
  ReadWideString(count, text, runs, TForm::Full);
}

void TsBIFF8StringReader::ReadWideString(uint32_t count, std::u16string& text, std::vector<TsBIFFRichTextRun>* runs,
                                         TForm form) {
  // A string of the shared string table may have its header cut by the
  // start of a CONTINUE record, which then goes on with the header's next
  // byte; only characters start a CONTINUE record with an option byte.
  unsigned char header[4];
  auto read = [&](size_t n) {
    if (form == TForm::SST) {
      ReadContinued(header, n, form);
    } else {
      const std::string_view bytes = FStream.ReadBytes(n);
      std::copy(bytes.begin(), bytes.end(), header);
      Remaining -= static_cast<int64_t>(n);
    }
    return header;
  };
  const uint8_t options = *read(1);
  const uint16_t runCount = (options & 8) ? U16(read(2)) : 0;
  uint32_t extendedSize = 0;
  if (options & 4) {
    const unsigned char* p = read(4);
    extendedSize = U16(p) | uint32_t{U16(p + 2)} << 16;
  }
  ReadCharacters(count, (options & 1) != 0, text, form);
  for (uint16_t i = 0; i < runCount; ++i) {
    unsigned char run[4];
    ReadContinued(run, sizeof run, form);
    if (runs) runs->push_back({U16(run) + 1, U16(run + 2)});
  }
  // Phonetic data is not used; it may run on into CONTINUE records too.
  SkipContinued(extendedSize, form);
}

std::u16string TsBIFF8StringReader::ReadWideString(bool countIsByte) {
  const uint32_t count = countIsByte ? ReadByteHere() : ReadWordHere();
  std::u16string text;
  ReadWideString(count, text, nullptr);
  return text;
}

std::u16string TsBIFF8StringReader::ReadShortWideString(uint32_t count) {
  std::u16string text;
  const uint8_t options = ReadByteHere();
  ReadCharacters(count, (options & 1) != 0, text, TForm::Short);
  return text;
}

void TsBIFF8StringReader::ReadSST(std::vector<TsBIFFSharedString>& table) {
  ReadDWordHere();  // total count of string uses: not needed
  uint32_t unique = ReadDWordHere();
  // Each string takes at least 3 bytes, so the stream bounds the claimed count.
  table.reserve(table.size() + std::min<size_t>(unique, FStream.Available() / 3));
  std::u16string text;
  for (; unique > 0; --unique) {
    // Strings follow one another across the records: a string's count, too,
    // may be cut by the end of its record.
    unsigned char count[2];
    ReadContinued(count, sizeof count, TForm::SST);
    TsBIFFSharedString entry;
    text.clear();
    ReadWideString(U16(count), text, &entry.Runs, TForm::SST);
    entry.Text = Utf16ToUtf8(text);
    table.push_back(std::move(entry));
  }
}
