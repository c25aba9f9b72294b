#pragma once
// What every row of a source holds, column by column, for the proposal of
// a new table's column types: a zip code with its leading zero in the last
// row, or the one date with a time of day, counts as much as the first
// rows. Gathered in one pass over the rows, a few counters per column.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/NumberTextReader.h"
#include "engine/SampleRows.h"
#include "engine/ValueKind.h"

class TDataReader;

struct TColumnProfile {
  int64_t Numbers = 0;        // number cells; of a source of texts, texts that read as numbers
  int64_t NumberTexts = 0;    // of a source that knows its values' kinds: text cells that read as numbers
  int64_t Dates = 0;          // date cells
  int64_t Texts = 0;          // the other texts, but for those a numeric field reads as NULL
  int64_t NaTexts = 0;        // NA, N/A, -, --, null: NULL in a numeric or date field
  // Number texts that read two ways ("1.234", "1,250"), by their one mark:
  // a fraction where the column reads that mark as its decimal mark, a
  // whole number of thousands otherwise (SettleTwoWayTexts).
  int64_t TwoWayPoints = 0;
  int64_t TwoWayCommas = 0;
  bool ShowsPoint = false;    // a text shows "." as its decimal mark ("2.5", "1,234.50")
  bool ShowsComma = false;    // a text shows ","
  int64_t PaddedNumbers = 0;  // whole numbers shown padded by leading zeros ("00000")
  bool Times = false;         // a date with a time of day
  bool Others = false;        // a value of no kind above (a time alone)
  bool NonInt32 = false;      // a number that is no whole number of 32 bits
  bool NonInt64 = false;      // the same of 64 bits
  bool Dressed = false;       // a number shown with decimals, grouped, as a percentage...
  bool DigitCodes = false;    // a text of digits a number would change (a leading zero)
  bool MixedCodes = false;    // a text with a digit that reads as no number ("12a", "A-17")
  bool LongText = false;      // a text longer than 255 characters
  std::string FirstText;      // the first of the texts
  int64_t FirstTextRow = 0;   // its row as the source numbers it
  std::string FirstTimeText;  // of a source of texts: the first with a time of day
  TDayMonthTexts DayMonthTexts;  // the first date texts that tell day and month apart
};

struct TSourceProfile {
  bool KnowsKinds = false;  // the source knows its values' kinds (a workbook's cells)
  int64_t Rows = 0;         // rows read
  std::vector<TColumnProfile> Columns;
};

// Rows read so far and the source's row count (-1 unknown); false stops the
// read.
using TProfileProgress = std::function<bool(int64_t rows, int64_t total)>;
// The rows between two calls of the progress callback.
constexpr int64_t ProfileProgressRows = 1000;

// Reads every row of the reader, which must be open and before its first
// row, into the profile of columnCount columns. numbers reads the number
// texts as the load reads them. False when the progress callback stopped
// the read.
bool ReadSourceProfile(TDataReader& reader, int columnCount, const TNumberTextReader& numbers,
                       TSourceProfile& profile, const TProfileProgress& progress = {});

// The profile the sample rows alone give, as far as they tell: for a source
// of texts each sample text counts as a row's; for one that knows its
// values' kinds, each kind met counts once.
TSourceProfile ProfileOfSamples(const TSampleRows& rows, const TNumberTextReader& numbers);

// Adds one text of a source of texts (CSV, HTML, wiki) to its column's
// profile; number: room for the number it reads as.
void AddProfileText(TColumnProfile& column, std::string_view text, int64_t row, const TNumberTextReader& numbers,
                    std::string& number);
// Once every text is in: the column reads its texts of two ways as the
// load does, by the decimal mark its texts show where they show one (not
// both), else by numbers' TwoWayMark; where that mark is theirs ("1.234"
// with "."), they are fractions and the column no integer one.
void SettleTwoWayTexts(TColumnProfile& column, const TNumberTextReader& numbers);

// Whether a text is one a numeric field reads as NULL, as the load does:
// "null" or "(null)" as written; empty, "-", "--", "N/A" or "NA" (these two
// in any case) with blanks around.
bool IsNoNumberText(std::string_view text);
