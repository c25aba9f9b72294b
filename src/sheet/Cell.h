#pragma once
// The cell record. A workbook holds millions of them, so the record is 24
// bytes: the value kinds share one 8-byte slot, a text is a reference into
// the workbook's text table, and the owning worksheet is found from the
// storage block the record lives in (cells exist only inside a worksheet's
// cell tree, which is why a cell cannot be copied).
#include <cstdint>
#include <string_view>

#include "sheet/RowColStore.h"
#include "sheet/SharedStrings.h"
#include "sheet/SheetTypes.h"

class TsWorksheet;

struct TCell {
  uint32_t Row = 0;
  uint32_t Col = 0;
  int32_t FormatIndex = 0;
  TCellContentKind ContentKind = ckEmpty;
  TCellFlags Flags;
  // Bit 0: the cell tree keeps rich-text runs for this cell.
  uint8_t StoreFlags = 0;
  uint8_t Reserved = 0;
  // The value of the content kind: ckNumber and ckDateTime use NumberValue
  // (a date-time is days since 1899-12-30 plus the fraction of the day),
  // ckText uses TextRef, a reference into the text table of the cell's own
  // workbook (a copy into another workbook stores the text there anew).
  union {
    double NumberValue = 0;
    bool BoolValue;
    TsErrorValue ErrorValue;
    TsTextRef TextRef;
  };

  TCell() = default;
  TCell(const TCell&) = delete;
  TCell& operator=(const TCell&) = delete;

  TsWorksheet* Worksheet() const { return static_cast<TsWorksheet*>(StoreBlockHeaderOf(this).Owner); }
  // The text of a ckText cell (empty for other kinds).
  std::string_view Text() const {
    if (ContentKind != ckText) return {};
    const auto* table = static_cast<const TsStringTable*>(StoreBlockHeaderOf(this).Extra);
    return table ? table->Get(TextRef) : std::string_view();
  }
  // Where the text of a ckText cell lies (see TsStringTable::Location); nullptr
  // for other kinds.
  const char* TextLocation() const {
    if (ContentKind != ckText) return nullptr;
    const auto* table = static_cast<const TsStringTable*>(StoreBlockHeaderOf(this).Extra);
    return table ? table->Location(TextRef) : nullptr;
  }
  double DateTimeValue() const { return NumberValue; }
};

static_assert(sizeof(TCell) == 24, "a cell record must stay small");
