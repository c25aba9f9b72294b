#pragma once
// What the texts of each column of a sheet show of their decimal marks
// (DecimalMarkBits), noted by a reader of texts as it stores them: a load
// then knows how a column reads its texts of two ways ("1.234") without
// going over its cells again.
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/DecimalMarks.h"

class TsColumnMarks {
public:
  // Notes a text stored at the cell.
  void Note(uint32_t row, uint32_t col, std::string_view text) { Add(row, col, DecimalMarkBits(text)); }
  // Notes its DecimalMarkBits, where the reader has them.
  void Add(uint32_t row, uint32_t col, uint8_t bits) {
    bits &= dmShowsPoint | dmShowsComma | dmTwoWays | dmUnplain;
    if (!bits) return;
    std::vector<uint8_t>& of = row == 0 ? FFirstRow : FOtherRows;
    if (col >= of.size()) of.resize(size_t{col} + 1, 0);
    of[col] |= bits;
  }
  // Every text the sheet holds was noted: the reader notes them all.
  void SetComplete(bool complete) { FComplete = complete; }
  bool Complete() const { return FComplete; }
  // The bits of the column's texts, of the first row (it may name the
  // columns) and of the rows after it.
  uint8_t OfFirstRow(uint32_t col) const { return col < FFirstRow.size() ? FFirstRow[col] : 0; }
  uint8_t OfOtherRows(uint32_t col) const { return col < FOtherRows.size() ? FOtherRows[col] : 0; }

private:
  std::vector<uint8_t> FFirstRow, FOtherRows;
  bool FComplete = false;
};
