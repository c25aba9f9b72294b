#include <gtest/gtest.h>

#include "SessionTestSupport.h"
#include "app/IniFile.h"
#include "engine/DataReader.h"
#include "engine/PartColumnDataReader.h"
#include "engine/SessionKeys.h"
#include "engine/TableStruct.h"

namespace {
class SourceOptionsTest : public SessionTest {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    MemoryFiles()["in/a.xls"] = MakeTable(3, 4);
    Source.SourceFile = "in/a.xls";
  }

  // Every row the reader delivers, from its start.
  static TSampleRows ReadAll(TDataReader* reader) {
    TSampleRows rows;
    reader->Open();
    while (reader->HasNext()) {
      reader->Next();
      TSampleRow row;
      for (int c = 0; c < reader->GetColumnCount(); ++c) row.push_back(reader->FilteredValue(c));
      rows.push_back(row);
    }
    reader->Close();
    return rows;
  }

  TMemorySourceOptions Source;
};
}  // namespace

TEST_F(SourceOptionsTest, AfterLoadReadsColumnNamesAndAtMostTenSampleRows) {
  Source.AfterLoad();
  EXPECT_EQ(Source.OriginColumnNames, (TStringList{"A", "B", "C"}));
  ASSERT_EQ(Source.SampleRows.size(), 4u);
  EXPECT_EQ(Source.SampleRows[3], (TSampleRow{"r4c1", "r4c2", "r4c3"}));

  MemoryFiles()["in/big.xls"] = MakeTable(2, 100);
  Source.SourceFile = "in/big.xls";
  Source.AfterLoad();
  EXPECT_EQ(Source.OriginColumnNames, (TStringList{"A", "B"}));
  EXPECT_EQ(Source.SampleRows.size(), 10u);

  Source.SourceFile = "in/none.xls";
  EXPECT_THROW(Source.AfterLoad(), EInOutError);
}

// What the source knows of the dates of each column comes with the
// samples, and the samples come in the order of the selected columns for
// the fields they feed.
TEST_F(SourceOptionsTest, SamplesKeepTheSourcesDateLayoutsAndComeInTheSelectedOrder) {
  const TDateLayout dmy{TDateOrder::DayMonthYear, false}, mdy{TDateOrder::MonthDayYear, true};
  Source.AfterLoad();
  EXPECT_TRUE(Source.SampleRows.DateLayouts.empty());  // a source that knows none
  EXPECT_EQ(&Source.GetDeliveredSampleRows(), &Source.SampleRows);

  TMemoryTable table = MakeTable(3, 2);
  table.Rows[1][2] = "";  // a value of no layout does not count
  table.Rows.DateLayouts = {dmy, TDateLayout(), mdy};
  MemoryFiles()["in/d.xls"] = table;
  Source.SourceFile = "in/d.xls";
  Source.AfterLoad();
  EXPECT_EQ(Source.SampleRows.DateLayouts, (std::vector<TDateLayout>{dmy, TDateLayout(), mdy}));

  Source.Columns = TStringList{"2", "0"};
  Source.SelectedColumnNames = TStringList{"C", "A"};
  const TSampleRows& delivered = Source.GetDeliveredSampleRows();
  EXPECT_EQ(delivered, (TSampleRows{{"r1c3", "r1c1"}, {"", "r2c1"}}));
  EXPECT_EQ(delivered.DateLayouts, (std::vector<TDateLayout>{mdy, dmy}));
}

TEST_F(SourceOptionsTest, ColumnsAreSavedOneBasedAndLoadedZeroBased) {
  std::string file = Path("s.xlf");
  WriteFileText(file, "[Load]\nColumns=3|1\nSelectedColumnNames=C|A\nMapColumns=1\n");
  Source.LoadFromFile(file, "Load");
  EXPECT_EQ(Source.Columns, (TStringList{"2", "0"}));
  EXPECT_EQ(Source.SelectedColumnNames, (TStringList{"C", "A"}));
  EXPECT_TRUE(Source.MapColumns);

  TMemorySourceOptions other;
  other.SaveToFile(Path("other.xlf"), "Load");
  Source.SaveToFile(Path("copy.xlf"), "Load");
  TMemIniFile ini(Path("copy.xlf"));
  EXPECT_EQ(ini.ReadString("Load", "Columns", ""), "3|1");
  EXPECT_EQ(ini.ReadString("Load", "SelectedColumnNames", ""), "C|A");
  other.LoadFromFile(Path("copy.xlf"), "Load");
  EXPECT_TRUE(other.IsEqual(Source));

  // A missing or empty key keeps what the lists held.
  WriteFileText(file, "[Load]\nColumns=\n");
  Source.LoadFromFile(file, "Load");
  EXPECT_EQ(Source.Columns, (TStringList{"2", "0"}));
  EXPECT_FALSE(Source.MapColumns);

  // A number that names no column is refused with the key and its value.
  for (const char* value : {"1|x", "1|0", "1|-1", "0", "2||3"}) {
    SCOPED_TRACE(value);
    WriteFileText(file, std::string("[Load]\nColumns=") + value + "\n");
    try {
      Source.LoadFromFile(file, "Load");
      ADD_FAILURE() << "loaded";
    } catch (const ESessionKeyError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Unknown value \"") + value +
                                           "\" of the session key \"Columns\". The accepted values are: column "
                                           "numbers from 1 on, joined by \"|\".");
    }
  }
}

TEST_F(SourceOptionsTest, WholeSourceOrColumnSelector) {
  struct Case {
    bool header;
    TStringList columns;
    TStringList names;
    bool whole;
  };
  const Case cases[] = {
      {true, {"0", "1", "2"}, {"A", "B", "C"}, true},
      {true, {"2", "0", "1"}, {"C", "A", "B"}, false},
      {true, {"0", "1"}, {"A", "B"}, false},
      {true, {"0", "1", "2"}, {}, true},
      // Without a header the order of the columns decides, not their number.
      {false, {"0", "1", "2"}, {"A", "B", "C"}, true},
      {false, {"2", "1", "0"}, {"C", "B", "A"}, false},
      {false, {"1", "0", "2"}, {}, false},
  };
  Source.AfterLoad();
  for (const auto& c : cases) {
    Source.Header = c.header;
    Source.Columns = c.columns;
    Source.SelectedColumnNames = c.names;
    EXPECT_EQ(Source.IsWholeSourceSelected(), c.whole) << c.header << " " << c.columns.CommaText();
    TDataReader* reader = Source.GetDataReader();
    EXPECT_EQ(reader == Source.GetPlainDataReader(), c.whole) << c.columns.CommaText();
  }
}

TEST_F(SourceOptionsTest, ReorderedColumnsWithoutHeaderLandWhereTheyWereMapped) {
  Source.Header = false;
  Source.AfterLoad();
  Source.Columns = TStringList{"2", "0", "1"};
  Source.SelectedColumnNames.Clear();
  Source.ConfigDataReader();
  TSampleRows rows = ReadAll(Source.GetDataReader());
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (TSampleRow{"r1c3", "r1c1", "r1c2"}));
}

TEST_F(SourceOptionsTest, SelectionIsResolvedByName) {
  Source.AfterLoad();
  Source.SelectedColumnNames = TStringList{"c", "A"};
  Source.Columns.Clear();
  Source.ConfigDataReader();
  TDataReader* reader = Source.GetDataReader();
  EXPECT_EQ(Source.Columns, (TStringList{"2", "0"}));
  TSampleRows rows = ReadAll(reader);
  EXPECT_EQ(rows[1], (TSampleRow{"r2c3", "r2c1"}));

  // A name the source lacks is no column of empty values: reading refuses it.
  Source.SelectedColumnNames = TStringList{"c", "Missing", "A"};
  Source.ResolveSelectedColumns();
  EXPECT_EQ(Source.Columns, (TStringList{"2", "-1", "0"}));
  EXPECT_EQ(Source.GetSelectedOriginNames(), (TStringList{"C", "", "A"}));
  try {
    Source.GetDataReader();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "The selected column \"Missing\" is not in in/a.xls sheet: Sheet1.");
  }
}

TEST_F(SourceOptionsTest, PrepareConvertFixesTheSelection) {
  // An entry beyond the source's columns empties the numbers; then all columns are taken.
  Source.Columns = TStringList{"0", "5"};
  Source.SelectedColumnNames = TStringList{"A", "Z"};
  Source.PrepareConvert();
  EXPECT_EQ(Source.Columns, (TStringList{"0", "1", "2"}));
  EXPECT_EQ(Source.SelectedColumnNames, (TStringList{"A", "B", "C"}));
  EXPECT_EQ(Source.GetTableStruct()->FieldNames, (TStringList{"A", "B", "C"}));

  Source.Columns = TStringList{"1"};
  Source.SelectedColumnNames = TStringList{"B"};
  Source.PrepareConvert();
  EXPECT_EQ(Source.Columns, (TStringList{"1"}));
  EXPECT_EQ(Source.GetTableStruct()->FieldNames, (TStringList{"B"}));
  EXPECT_TRUE(Source.IsColumnSelected(1));
  EXPECT_EQ(Source.IndexOfSelectedColumn(2), -1);
}

TEST_F(SourceOptionsTest, SelectionEditingAndDescription) {
  Source.AfterLoad();
  Source.AddSelectedColumn(2, "C");
  Source.AddSelectedColumn(0, "A");
  EXPECT_EQ(Source.SelectedColumnCount(), 2);
  EXPECT_EQ(Source.OriginColumnCount(), 3);
  EXPECT_EQ(Source.IndexOfOriginColumn("b"), 1);
  Source.MapColumns = true;
  Source.ClearSelectionUnlessMapped();
  EXPECT_EQ(Source.SelectedColumnCount(), 2);
  Source.MapColumns = false;
  Source.ClearSelectionUnlessMapped();
  EXPECT_EQ(Source.SelectedColumnCount(), 0);
  EXPECT_TRUE(Source.SelectedColumnNames.Empty());
  EXPECT_EQ(Source.Describe(), "DataConvertModel class TMemorySourceOptions\r\nSource:in/a.xls sheet: Sheet1");
}

TEST_F(SourceOptionsTest, TheSelectionIsComparedByItsNames) {
  struct Case {
    TStringList columnsA, namesA;
    TStringList columnsB, namesB;
    bool mapB;
    bool equal;
  };
  const Case cases[] = {
      {{"2", "0"}, {"C", "A"}, {"0", "1"}, {"C", "A"}, false, true},  // numbers resolved against another file
      {{"2", "0"}, {"C", "A"}, {"2", "0"}, {"A", "C"}, false, false},
      {{"2", "0"}, {"C", "A"}, {"2", "0"}, {"C"}, false, false},
      {{"2", "0"}, {"C", "A"}, {"2", "0"}, {"C", "A"}, true, false},
      {{"2", "0"}, {}, {"2", "0"}, {}, false, true},  // numbers only: they are the selection
      {{"2", "0"}, {}, {"0", "2"}, {}, false, false},
      {{}, {}, {}, {}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columnsB.CommaText() + " / " + c.namesB.CommaText());
    TMemorySourceOptions a, b;
    a.Columns = c.columnsA;
    a.SelectedColumnNames = c.namesA;
    b.Columns = c.columnsB;
    b.SelectedColumnNames = c.namesB;
    b.MapColumns = c.mapB;
    EXPECT_EQ(a.IsEqualItemSettings(b), c.equal);
    EXPECT_EQ(b.IsEqualItemSettings(a), c.equal);
    EXPECT_EQ(a.IsEqual(b), c.equal);
  }
}

TEST_F(SourceOptionsTest, SelectedNamesAloneAreTheSelectionARunTakes) {
  // Saved as names alone (no numbers): a run reads those columns in their
  // order, and a name the source lacks is refused naming it; the next run
  // starts again from the names, whatever the last one made of them.
  Source.SelectedColumnNames = TStringList{"c", "A"};
  Source.PrepareConvert();
  EXPECT_EQ(Source.Columns, (TStringList{"2", "0"}));
  EXPECT_EQ(ReadAll(Source.GetDataReader())[0], (TSampleRow{"r1c3", "r1c1"}));

  Source.StartRun();
  EXPECT_TRUE(Source.Columns.Empty());
  EXPECT_EQ(Source.SelectedColumnNames, (TStringList{"c", "A"}));

  Source.SelectedColumnNames = TStringList{"A", "Cee"};
  Source.PrepareConvert();
  try {
    Source.GetDataReader();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "The selected column \"Cee\" is not in in/a.xls sheet: Sheet1.");
  }
}

TEST_F(SourceOptionsTest, ALaterSourceOfAColumnTheFirstLacksIsRefusedUnlessTheUserSelected) {
  // A run that took every column of its first source (the user selected
  // none) refuses a later source with a column more, naming it; the same
  // columns in another order, or a selection of the user's, read on.
  TMemoryTable wider = MakeTable(4, 2);
  MemoryFiles()["in/wide.xls"] = wider;
  TMemoryTable turned = MakeTable(3, 2);
  turned.Columns = TStringList{"c", "B", "a"};
  MemoryFiles()["in/turned.xls"] = turned;
  struct TCase {
    const char* what;
    TStringList names;  // the user's selection
    const char* file;
    std::string refused;
    TSampleRow second;  // the second row read, when it reads
  };
  const TCase cases[] = {
      {"a column more", {}, "in/wide.xls",
       "in/wide.xls sheet: Sheet1 has the column \"D\", which the first source of the load does not have: every "
       "source of the load gives the columns of the first (A, B, C).",
       {}},
      {"another order", {}, "in/turned.xls", "", {"r2c3", "r2c2", "r2c1"}},
      {"the user's selection", {"A", "B", "C"}, "in/wide.xls", "", {"r2c1", "r2c2", "r2c3"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Source.ClearSelectedColumns();
    for (int i = 0; i < c.names.Count(); ++i) Source.AddSelectedColumn(i, c.names[i]);
    Source.StartRun();
    Source.SourceFile = "in/a.xls";
    Source.PrepareConvert();
    Source.GetDataReader();
    Source.SourceFile = c.file;
    Source.PrepareConvert();
    if (c.refused.empty()) {
      EXPECT_EQ(ReadAll(Source.GetDataReader())[1], c.second);
      continue;
    }
    try {
      Source.GetDataReader();
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.refused);
    }
  }
}
