/*
 * Reads a small text workbook format through the workbook model's real read path and installs it
 * for tests. TGridReader turns lines into sheets and cells. TGridFormat takes the current format
 * registry out and registers only the ".grid" format while the object lives, then puts the saved
 * registry back when it is destroyed. WriteGrid only writes the text; reading it depends on the
 * registry installed at that moment.
 */
#include "files/GridFormat.h"

#include "app/StringList.h"
#include "app/SysUtils.h"
#include "sheet/SpreadFormatRegistry.h"
#include "sheet/SpreadReader.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "support/TempDir.h"

namespace {
class TGridReader : public TsCustomSpreadReader {
public:
  static constexpr std::string_view ClassName = "TGridReader";
  static constexpr bool ReadsText = true;
  using TsCustomSpreadReader::TsCustomSpreadReader;

  // "## " starts a new sheet and resets the row to 0. Blank lines before the first sheet are
  // skipped, and any other line there throws. Inside a sheet every line is one row: "a||c" splits
  // into "a", "" and "c", so cells are set at columns 0 and 2 only.
  void ReadStrings(const TStringList& lines, const TsStreamParams&) override {
    TsWorksheet* sheet = nullptr;
    uint32_t row = 0;
    for (const std::string& line : lines) {
      if (StartsStr("## ", line)) {
        sheet = Workbook().AppendWorksheet(line.substr(3));
        row = 0;
        continue;
      }
      if (!sheet && line.empty()) continue;
      if (!sheet) throw ESpreadsheetReadError("grid: a row before the first sheet");
      std::vector<std::string> cells = SplitString(line, "|");
      for (size_t col = 0; col < cells.size(); ++col)
        if (!cells[col].empty()) sheet->SetCellTextAt(row, static_cast<uint32_t>(col), cells[col]);
      // The row advances even for a blank line, so a blank line inside a sheet leaves an empty
      // row.
      ++row;
    }
  }
};
}  // namespace

TGridFormat::TGridFormat() {
  FSaved = ExchangeSpreadFormatRegistry(nullptr);
  RegisterSpreadFormat(sfUser, SpreadReaderClassOf<TGridReader>(), false, "Grid", "GRID", {".grid"});
}

// Moving FSaved back undoes the constructor's exchange, so tests that follow see the registry as
// it was before.
TGridFormat::~TGridFormat() { ExchangeSpreadFormatRegistry(std::move(FSaved)); }

void WriteGrid(const std::string& path, const std::string& text) { WriteFileText(path, text); }
