// Feeds arbitrary bytes to the XML scanner, held whole and pulled in small
// pieces (the first byte picks the piece size and a low nesting limit), and
// checks that both ways agree: the same tokens or the same error. Names are
// those of a table of namespaces (their prefixes as the part binds them).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sheet/SpreadsheetErrors.h"
#include "sheet/XmlScanner.h"

namespace {

constexpr TXmlNamespace Known[] = {{"http://schemas.openxmlformats.org/spreadsheetml/2006/main", "x", true, true},
                                   {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r"},
                                   {"urn:schemas-microsoft-com:office:spreadsheet", "ss", true}};

std::string Run(TXmlScanner& x) {
  std::string out;
  try {
    for (;;) {
      TXmlToken t = x.Next();
      out += static_cast<char>('0' + static_cast<int>(t));
      if (t == TXmlToken::EndDocument) {
        break;
      }
      out += x.Token() == TXmlToken::Text ? x.Text() : x.Name();
      for (const auto& a : x.Attributes()) {
        out.append(a.Name).append("=").append(a.Value);
      }
    }
  } catch (const ESpreadsheetReadError& e) {
    out += "!";
    out += e.Message();
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  const size_t step = 1 + data[0] % 16;
  TsReadLimits limits;
  limits.MaxXmlDepth = 4 + data[0] / 16;
  std::string_view doc(reinterpret_cast<const char*>(data) + 1, size - 1);
  TXmlScanner whole(doc, "fuzz.xml", limits);
  whole.UseNamespaces(Known);
  TMemoryByteSource source(doc, step);
  TXmlScanner pieces(source, "fuzz.xml", limits);
  pieces.UseNamespaces(Known);
  if (Run(whole) != Run(pieces)) {
    std::abort();
  }
  return 0;
}
