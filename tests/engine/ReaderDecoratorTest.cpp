#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "app/SysUtils.h"
#include "engine/FilterDataReader.h"
#include "engine/MemoryRows.h"
#include "engine/PartColumnDataReader.h"
#include "engine/PartColumnDataReaderAdapter.h"
#include "engine/PartRowDataReader.h"

namespace {
// n rows of three columns: "r<i>a", "r<i>b", "r<i>c" for i = 1..n.
TMemoryDataReader NumberedRows(int n) {
  TSampleRows rows;
  for (int i = 1; i <= n; ++i) rows.push_back({Format("r%da", i), Format("r%db", i), Format("r%dc", i)});
  return TMemoryDataReader({"A", "B", "C"}, rows);
}

// Reads the rest of a reader the way the converter does.
std::vector<std::string> ReadAll(TDataReader& reader) {
  std::vector<std::string> lines;
  while (reader.HasNext()) {
    reader.Next();
    std::string line;
    for (int c = 0; c < reader.GetColumnCount(); ++c) line += (c ? "|" : "") + reader.FilteredValue(c);
    lines.push_back(line);
  }
  return lines;
}
}  // namespace

TEST(DataReader, BaseOperations) {
  TMemoryDataReader reader = NumberedRows(2);
  EXPECT_FALSE(reader.HasHeader());
  EXPECT_EQ(reader.SetHasHeader(true), &reader);
  EXPECT_TRUE(reader.HasHeader());
  EXPECT_FALSE(reader.IsRowCountEstimated());
  reader.OpenAll();
  reader.OpenFirst(1);
  EXPECT_EQ(reader.OpenCount, 2);  // both open the whole source
  reader.Next();
  reader.Next();
  EXPECT_EQ(reader.GetPositionText(), " Row 2");
  EXPECT_EQ(reader.FilteredValue(1), "r2b");
  EXPECT_EQ(reader.Describe(), "DataReader class TMemoryDataReader\r\n Desc: Memory rows");
}

TEST(DataWriter, BaseOperations) {
  TMemoryDataWriter writer({"X", "Y"});
  EXPECT_EQ(writer.GetColumnCount(), 2);
  EXPECT_EQ(writer.Describe(), "DataWriter class TMemoryDataWriter\r\n Desc: Memory table");
  // What every writer inherits unless it says otherwise.
  TDataWriter& base = writer;
  EXPECT_TRUE(base.NeedInitBySourceTableStruct());
  EXPECT_FALSE(base.NeedReadSourceSample());
  EXPECT_EQ(base.GetBadRowsText(), "");
  EXPECT_EQ(base.GetErrorText(), "");
  EXPECT_EQ(base.GetErrorCount(), 0);
}

TEST(PartRowDataReader, RowCountOfTheWindow) {
  struct Case { int innerRows; int firstRow; int maxRows; int expected; };
  const Case cases[] = {
      {12, 11, 5, 2},  {8, 11, 5, 0},   {12, 1, 5, 5},   {12, 1, 100, 12}, {12, 12, 5, 1},
      {12, 13, 5, 0},  {0, 1, 5, 0},    {-1, 1, 5, -1},  {12, 3, 0, 0},    {12, 1, 2147483647, 12},
      {-1, 11, 5, -1}, {-1, 1, 0, 0},  // unknown stays unknown, unless the window holds no row
  };
  for (const Case& c : cases) {
    TMemoryDataReader inner = NumberedRows(c.innerRows < 0 ? 3 : c.innerRows);
    inner.ReportedRowCount = c.innerRows;
    TPartRowDataReader window(&inner, c.firstRow, c.maxRows);
    EXPECT_EQ(window.GetRowCount(), c.expected) << c.innerRows << " rows from " << c.firstRow << " max " << c.maxRows;
  }
}

TEST(PartRowDataReader, StartsAtTheFirstRowAndCountsFromIt) {
  TMemoryDataReader inner = NumberedRows(6);
  TPartRowDataReader window(&inner, 3, 2);  // skip two rows, load two
  window.Open();
  window.GotoIndex(0);
  EXPECT_EQ(inner.Gotos, std::vector<int>{2});
  EXPECT_EQ(window.GetRowIndex(), 0);
  window.Next();
  EXPECT_EQ(window.GetValue(0), "r3a");
  EXPECT_EQ(window.GetRowIndex(), 1);
  // Errors name the row of the source itself.
  EXPECT_EQ(window.GetPositionText(), " Row 3");
}

TEST(PartRowDataReader, KeepsToItsRowsWhateverTheInnerCount) {
  struct Case {
    const char* what;
    int reported;  // the inner row count (6 rows are held)
    bool estimated;
    int firstRow;
    int maxRows;
    bool gotoFirst;  // the caller positions the window (as the converter does for a count above 0)
    std::vector<std::string> rows;
  };
  const std::vector<std::string> r3r4 = {"r3a|r3b|r3c", "r4a|r4b|r4c"};
  const Case cases[] = {
      {"unknown count", -1, false, 3, 2, false, r3r4},
      {"unknown count, window past the rows", -1, false, 8, 2, false, {}},
      {"estimate below the rows", 3, true, 3, 2, false, r3r4},
      {"estimate below the rows, positioned", 3, true, 3, 2, true, r3r4},
      {"estimate above the rows", 20, true, 5, 4, true, {"r5a|r5b|r5c", "r6a|r6b|r6c"}},
      {"exact count", 6, false, 3, 2, true, r3r4},
      {"exact count, not positioned", 6, false, 3, 2, false, r3r4},
      {"exact count, window past the rows", 6, false, 8, 2, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryDataReader inner = NumberedRows(6);
    inner.ReportedRowCount = c.reported;
    inner.Estimated = c.estimated;
    TPartRowDataReader window(&inner, c.firstRow, c.maxRows);
    for (int pass = 0; pass < 2; ++pass) {  // opened again, the window starts over
      window.Open();
      if (c.gotoFirst) window.GotoIndex(0);
      EXPECT_EQ(ReadAll(window), c.rows) << "pass " << pass;
      EXPECT_FALSE(window.HasNext());
    }
  }
}

TEST(PartRowDataReader, ExtremeFirstRowsNeverOverflow) {
  // A session file may hold any skip count: positions beyond the 32-bit range
  // are an error, never a wrapped-around row.
  constexpr int Max = std::numeric_limits<int>::max();
  constexpr int Min = std::numeric_limits<int>::min();
  struct Case { int firstRow; int rowIndex; long long innerIndex; };  // innerIndex < Min or > Max: raises
  const Case cases[] = {
      {3, 0, 2},
      {3, 4, 6},
      {Max, 0, Max - 1LL},
      {Max, 1, Max},
      {Max, 2, Max + 1LL},
      {Max, Max, 2LL * Max - 1},
      {Min + 1, 0, Min},
      {Min, 0, Min - 1LL},
      {Min, Min, 2LL * Min - 1},
  };
  for (const Case& c : cases) {
    TMemoryDataReader inner = NumberedRows(6);
    TPartRowDataReader window(&inner, c.firstRow, 5);
    std::string label = Format("first row %d, index %d", c.firstRow, c.rowIndex);
    if (c.innerIndex < Min || c.innerIndex > Max) {
      EXPECT_THAT([&] { window.GotoIndex(c.rowIndex); },
                  testing::ThrowsMessage<EListError>(
                      testing::StrEq(Format("List index out of bounds (%lld)", c.innerIndex))))
          << label;
      EXPECT_TRUE(inner.Gotos.empty()) << label;
    } else {
      // The inner reader gets the position and judges it itself.
      try {
        window.GotoIndex(c.rowIndex);
      } catch (const EListError&) {
      }
      EXPECT_EQ(inner.Gotos, std::vector<int>{static_cast<int>(c.innerIndex)}) << label;
    }
  }
}

TEST(PartRowDataReader, RowIndexStaysInRange) {
  // An inner reader that reports whatever row index a case needs.
  class TIndexReader : public TMemoryDataReader {
  public:
    explicit TIndexReader(int index) : TMemoryDataReader({"A"}, {}) { FRowIndex = index; }
  };
  constexpr int Max = std::numeric_limits<int>::max();
  constexpr int Min = std::numeric_limits<int>::min();
  struct Case { int innerIndex; int firstRow; int expected; };
  const Case cases[] = {
      {5, 3, 3}, {0, 3, -2}, {0, Min, Max}, {Max, 0, Max}, {Max, 1, Max}, {-5, Max, Min}, {Min, 2, Min},
  };
  for (const Case& c : cases) {
    TIndexReader inner(c.innerIndex);
    TPartRowDataReader window(&inner, c.firstRow, 5);
    EXPECT_EQ(window.GetRowIndex(), c.expected) << c.innerIndex << " from " << c.firstRow;
  }
}

TEST(PartColumnDataReader, MapsColumnsAndAnswersEmptyForMissingOnes) {
  TMemoryDataReader inner = NumberedRows(1);
  TPartColumnDataReader columns(&inner, TStringList{"2", "-1", "0", "-2"});
  columns.Open();
  columns.Next();
  EXPECT_EQ(columns.GetColumnCount(), 4);
  inner.ValueCalls = 0;
  std::string buffer = "an earlier value";
  for (int missing : {1, 3}) {  // -1 and any other negative entry
    EXPECT_EQ(columns.GetColumnName(missing), "") << missing;
    EXPECT_EQ(columns.GetValue(missing), "") << missing;
    EXPECT_EQ(columns.FilteredValue(missing), "") << missing;
    EXPECT_EQ(columns.FilteredValueView(missing, buffer), "") << missing;
  }
  EXPECT_EQ(inner.ValueCalls, 0);  // the missing columns never reach the inner reader
  EXPECT_EQ(columns.GetColumnName(0), "C");
  EXPECT_EQ(columns.GetValue(2), "r1a");
  EXPECT_EQ(columns.FilteredValueView(2, buffer), "r1a");
  EXPECT_EQ(columns.FilteredValueView(0, buffer), "r1c");
  // The same error as any other list index out of range.
  for (int outside : {4, -1})
    EXPECT_THAT([&] { columns.GetValue(outside); },
                testing::ThrowsMessage<EListError>(testing::StrEq(Format("List index out of bounds (%d)", outside))));
  TStringList list;
  EXPECT_THAT([&] { list.Delete(4); },
              testing::ThrowsMessage<EListError>(testing::StrEq("List index out of bounds (4)")));
}

TEST(PartColumnDataReader, BadMapEntryIsAnError) {
  TMemoryDataReader inner = NumberedRows(1);
  EXPECT_THROW(TPartColumnDataReader(&inner, TStringList{"0", "x"}), EConvertError);
}

TEST(ReaderDecorators, StackedOverAMemoryReader) {
  TMemoryDataReader inner = NumberedRows(5);
  inner.Estimated = true;
  TPartRowDataReader window(&inner, 2, 3);
  TPartColumnDataReader columns(&window, TStringList{"1", "-1", "0"});

  columns.Open();
  EXPECT_TRUE(inner.IsOpen());
  EXPECT_EQ(columns.GetRowCount(), 3);
  EXPECT_TRUE(columns.IsRowCountEstimated());  // forwarded by both selectors
  columns.GotoIndex(0);
  // The converter stops at the row count; the window starts at source row 2.
  std::vector<std::string> lines;
  for (int i = 0; i < columns.GetRowCount() && columns.HasNext(); ++i) {
    columns.Next();
    lines.push_back(columns.FilteredValue(0) + "|" + columns.FilteredValue(1) + "|" + columns.FilteredValue(2));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"r2b||r2a", "r3b||r3a", "r4b||r4a"}));
  EXPECT_EQ(columns.GetRowIndex(), 3);
  EXPECT_EQ(columns.GetDesc(), "Memory rows");
  EXPECT_EQ(columns.GetBadFileName(), "memory_bad.csv");
  columns.Close();
  EXPECT_FALSE(inner.IsOpen());

  EXPECT_EQ(columns.Describe(),
            "FilterDataReader class TPartColumnDataReader\r\n "
            "FilterDataReader class TPartRowDataReader\r\n "
            "DataReader class TMemoryDataReader\r\n Desc: Memory rows");
  EXPECT_EQ(columns.GetSourceReader(), &inner);
  EXPECT_EQ(UnwrapFilterDataReader(&columns), &inner);
  EXPECT_EQ(UnwrapFilterDataReader(&window), &inner);
  EXPECT_EQ(UnwrapFilterDataReader(&inner), &inner);
}

namespace {
// Rows whose source noted its columns' decimal marks as it was read: column
// c's are c + 1.
class TNotingReader : public TMemoryDataReader {
public:
  using TMemoryDataReader::TMemoryDataReader;
  bool NotedDecimalMarks(const std::vector<int>& columns, std::vector<uint8_t>& marks) override {
    marks.clear();
    for (int c : columns) marks.push_back(static_cast<uint8_t>(c + 1));
    return true;
  }
};
}  // namespace

// The marks a source noted go through the selectors: of the columns chosen,
// none of a column the source lacks, and only where the window holds every
// row of the source, as the rows outside it are not loaded.
TEST(ReaderDecorators, NotedDecimalMarksAreTheSourcesWhereTheyAreOfTheRowsRead) {
  TSampleRows rows(6, {"a", "b", "c"});
  TNotingReader inner({"A", "B", "C"}, rows);
  std::vector<uint8_t> marks;
  TMemoryDataReader plain({"A"}, {{"a"}});
  EXPECT_FALSE(plain.NotedDecimalMarks({0}, marks));
  TFilterDataReader filter(&inner);
  ASSERT_TRUE(filter.NotedDecimalMarks({0, 2}, marks));
  EXPECT_EQ(marks, (std::vector<uint8_t>{1, 3}));
  TPartColumnDataReader columns(&inner, TStringList{"2", "-1", "0"});
  ASSERT_TRUE(columns.NotedDecimalMarks({0, 1, 2}, marks));
  EXPECT_EQ(marks, (std::vector<uint8_t>{3, 0, 1}));

  const struct {
    int Reported;  // the inner row count (6 rows are held)
    bool Estimated;
    int FirstRow, MaxRows;
    bool Noted;
  } windows[] = {
      {6, false, 1, 2147483647, true}, {6, false, 1, 6, true},  {6, false, 1, 5, false},
      {6, false, 2, 2147483647, false}, {6, true, 1, 100, false}, {-1, false, 1, 100, false},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(std::to_string(w.FirstRow) + " " + std::to_string(w.MaxRows) + " of " + std::to_string(w.Reported));
    inner.ReportedRowCount = w.Reported;
    inner.Estimated = w.Estimated;
    TPartRowDataReader window(&inner, w.FirstRow, w.MaxRows);
    EXPECT_EQ(window.NotedDecimalMarks({1}, marks), w.Noted);
    if (w.Noted) {
      EXPECT_EQ(marks, std::vector<uint8_t>{2});
    }
  }
}

TEST(FilterDataReader, KeepsTheBaseForOpenAllAndEstimate) {
  TMemoryDataReader inner = NumberedRows(2);
  inner.Estimated = true;
  TFilterDataReader filter(&inner);
  EXPECT_FALSE(filter.IsRowCountEstimated());
  filter.OpenFirst(1);  // opens the inner reader through Open
  EXPECT_EQ(inner.OpenCount, 1);
  EXPECT_EQ(ReadAll(filter), (std::vector<std::string>{"r1a|r1b|r1c", "r2a|r2b|r2c"}));
}

TEST(PartColumnDataReaderAdapter, ReplacesItsReader) {
  TMemoryDataReader inner = NumberedRows(1);
  TPartColumnDataReaderAdapter adapter;
  TPartColumnDataReader* first = adapter.NewReader(&inner, TStringList{"0"});
  EXPECT_EQ(adapter.GetReader(), first);
  TPartColumnDataReader* second = adapter.NewReader(&inner, TStringList{"2", "1"});
  EXPECT_EQ(adapter.GetReader(), second);
  EXPECT_EQ(second->GetColumnCount(), 2);
  second->Open();
  second->Next();
  EXPECT_EQ(second->GetValue(0), "r1c");
}
