// Compiles each date expression with PCRE2 once, and matches it byte-wise because no UTF flag is
// given. Patterns with more than MaxCaptures groups are refused, so one match block per thread,
// sized for the whole match plus MaxCaptures groups, serves every pattern. Search gives the
// leftmost match's offset and length and copies the capture groups.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "engine/DatePattern.h"

#include <memory>

#include <pcre2.h>

#include "app/SysUtils.h"

namespace {
pcre2_code* Code(void* p) { return static_cast<pcre2_code*>(p); }

std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  pcre2_get_error_message(code, buffer, sizeof buffer);
  return reinterpret_cast<const char*>(buffer);
}

using TMatchData = std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)>;
constexpr uint32_t MaxCaptures = 32;
}  // namespace

TDatePattern::TDatePattern(const std::string& pattern) : FPattern(pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &error, &offset,
                                   nullptr);
  if (!code) throw Exception(Format("Regular expression %s: %s at %d", pattern, ErrorText(error), int(offset)));
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // optional speed-up; matching works without it
  uint32_t count = 0;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &count);
  if (count > MaxCaptures) {
    // The constructor throws here, so the destructor never runs; the code must be freed before the
    // exception leaves.
    pcre2_code_free(code);
    throw Exception(Format("Regular expression %s: more than %d groups", pattern, int(MaxCaptures)));
  }
  FCode = code;
  FCaptureCount = static_cast<int>(count);
}

TDatePattern::~TDatePattern() { pcre2_code_free(Code(FCode)); }

bool TDatePattern::Matches(std::string_view text) const {
  size_t offset = 0, length = 0;
  return Search(text, offset, length);
}

bool TDatePattern::Search(std::string_view text, size_t& offset, size_t& length,
                          std::vector<std::string>* captures) const {
  // One match block per thread, large enough for every date expression.
  thread_local TMatchData data(pcre2_match_data_create(MaxCaptures + 1, nullptr), &pcre2_match_data_free);
  if (!data) throw Exception("Out of memory");
  int rc = pcre2_match(Code(FCode), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data.get(), nullptr);
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  // Any other negative code is a matching failure, such as a resource limit, rather than a plain
  // miss.
  if (rc < 0) throw Exception(Format("Regular expression %s: %s", FPattern, ErrorText(rc)));
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
  offset = ov[0];
  length = ov[1] - ov[0];
  if (captures) {
    captures->assign(static_cast<size_t>(FCaptureCount), std::string());
    // A positive rc is one more than the highest group that matched, so groups from rc upward stay
    // empty. For example, rc 3 copies groups 1 and 2.
    for (int g = 1; g <= FCaptureCount && g < rc; ++g) {
      PCRE2_SIZE start = ov[2 * g], end = ov[2 * g + 1];
      if (start != PCRE2_UNSET) (*captures)[static_cast<size_t>(g - 1)] = std::string(text.substr(start, end - start));
    }
  }
  return true;
}
