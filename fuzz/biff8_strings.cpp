// Fuzz target: Excel 97-2003 record streams through the string readers
// (shared string table, LABEL, RSTRING, STRING and sheet names), whose strings
// run on into CONTINUE records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/SysUtils.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/formats/biff/BIFF8Strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TsBIFFStream stream(std::string_view(reinterpret_cast<const char*>(data), size));
  TsBIFF8StringReader reader(stream);
  std::vector<TsBIFFSharedString> table;
  std::vector<TsBIFFRichTextRun> runs;
  std::u16string text;
  try {
    while (!stream.AtEnd()) {
      uint16_t id, length;
      stream.ReadRecordHeader(id, length);
      const size_t next = stream.Position() + length;
      reader.Remaining = length;
      text.clear();
      runs.clear();
      switch (id) {
        case 0x00FC:  // SST
          table.clear();
          reader.ReadSST(table);
          break;
        case 0x0204:  // LABEL: row, column, XF, then the string
          stream.ReadBytes(6);
          reader.Remaining -= 6;
          text = reader.ReadWideString(false);
          break;
        case 0x00D6: {  // RSTRING
          stream.ReadBytes(6);
          reader.Remaining -= 8;
          text = reader.ReadShortWideString(stream.ReadWord());
          break;
        }
        case 0x0207:  // STRING
          text = reader.ReadWideString(false);
          break;
        case 0x0085:  // BOUNDSHEET: position, visibility, type, then the name
          stream.ReadBytes(6);
          reader.Remaining -= 6;
          text = reader.ReadWideString(true);
          break;
        default:
          break;
      }
      Utf16ToUtf8(text);
      stream.SetPosition(next);
    }
  } catch (const ESpreadsheetReadError&) {
    // damaged records fail with a message: what is wanted
  }
  return 0;
}
