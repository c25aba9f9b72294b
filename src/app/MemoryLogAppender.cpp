#include "MemoryLogAppender.h"

#include "DateUtils.h"
#include "SysUtils.h"

namespace {
constexpr int CheckInterval = 1000;
const char* const TrimMark = "......";
constexpr size_t TrimMarkLength = 6;
}  // namespace

void TMemoryLogAppender::Append(const std::string& text) {
  std::string line = FormatDateTime("yyyy-mm-dd hh:nn:ss:zzz", Now(), TFormatSettings::Iso()) + "\t" + text;
  FTextLength += line.size() + 1;
  FLines.Add(std::move(line));
  if (FMaxSize <= 0) return;
  // The size check is done once per 1001 appends; in between the log may grow.
  if (FAppendCount < CheckInterval) {
    ++FAppendCount;
    return;
  }
  FAppendCount = 0;
  const size_t maxSize = static_cast<size_t>(FMaxSize);
  if (FTextLength <= maxSize) return;
  std::string whole = GetText();
  size_t keep = maxSize > TrimMarkLength ? maxSize - TrimMarkLength : 0;
  size_t from = whole.size() - keep;
  // Never start inside a UTF-8 sequence (the text stays valid; it may then be
  // up to three bytes short of the maximum).
  while (from < whole.size() && !IsUtf8LeadByte(whole[from])) ++from;
  std::string kept = TrimMark + whole.substr(from);
  // Split on LF only: the kept text ends with LF, so joining the lines again
  // gives it back byte for byte and the size is exactly the maximum.
  FLines.Clear();
  size_t start = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (kept[i] == '\n') {
      FLines.Add(kept.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < kept.size()) FLines.Add(kept.substr(start));
  // GetText() adds the final line break when the kept text lacks one.
  FTextLength = kept.size() + (kept.back() == '\n' ? 0 : 1);
}

std::string TMemoryLogAppender::GetText() const {
  std::string out;
  out.reserve(FTextLength);
  for (const auto& line : FLines) {
    out += line;
    out += '\n';
  }
  return out;
}

void TMemoryLogAppender::Clear() {
  FLines.Clear();
  FTextLength = 0;
}
