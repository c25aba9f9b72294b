/*
 * Tests the database reader's base behaviour (source description, header and row counts, and the
 * rejected-rows file name) and the database writer's dependence on its table structure.
 * TTestDBReader overrides every source-specific method with an empty or fixed answer, so the cases
 * reach only what the base class does with the values set on it. TRecordingSqlCreator keeps the
 * table structure pointer it is handed, which shows whether the writer passes its own structure
 * on. The writer test changes the structure after handing it over and then expects different
 * answers, which it can see only through the shared pointer.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Utils.h"
#include "engine/DBReader.h"
#include "engine/DBWriter.h"
#include "engine/TableStruct.h"

namespace {
// The database reader's base with the source-specific parts left empty.
class TTestDBReader : public TDBReader {
public:
  void Open() override {}
  void Close() override {}
  void GotoIndex(int) override {}
  bool HasNext() override { return false; }
  void Next() override {}
  // Reads FColumnNames, the list inherited from the base, which the header test fills through
  // ColumnNames().
  std::string GetColumnName(int i) override { return FColumnNames[i]; }
  // Every value is empty and HasNext is false, so this reader never yields a row.
  std::string GetValue(int) override { return ""; }
  void SetReadBuffer(int n) override { FBuffer = n; }
  int GetReadBuffer() override { return FBuffer; }

private:
  // Returned by GetReadBuffer until SetReadBuffer replaces it.
  int FBuffer = 50;
};

// Keeps the last table structure passed to it, so the writer test can compare that pointer with
// the writer's own.
class TRecordingSqlCreator : public TSqlCreatorBase {
public:
  void SetTableStruct(TTableStruct* ts) override { Given = ts; }
  // Null until SetTableStruct is called; the creator does not own the structure.
  TTableStruct* Given = nullptr;
};
}  // namespace

TEST(DBReader, Description) {
  struct Case { const char* kind; const char* schema; const char* table; std::string query; std::string desc; };
  // Seven characters of "select " plus 300 give 307, more than the 256 passed to AbbreviateText,
  // so this query's description is expected in its shortened form.
  const std::string longQuery = "select " + std::string(300, 'x');
  const Case cases[] = {
      {"Table", "HR", "EMP", "", "From Table: HR.EMP"},
      {"Table", "", "EMP", "", "From Table: EMP"},
      {"Query", "", "", "select 1", "From Query: select 1"},
      {"", "HR", "EMP", "select 2", "From Query: select 2"},  // only "Table" is a table
      {"Query", "", "", longQuery, "From Query: " + AbbreviateText(longQuery, 256, 40, 20)},
  };
  // A fresh reader per case, so no setting from an earlier case carries over.
  for (const Case& c : cases) {
    TTestDBReader reader;
    reader.SetSourceKind(c.kind);
    reader.SetSchemaName(c.schema);
    reader.SetTableName(c.table);
    reader.SetQueryText(c.query);
    // Only the kind "Table" gives a table description, and only with a schema does it get the
    // "HR." prefix; any other kind, including an empty one, describes the query text.
    EXPECT_EQ(reader.GetDesc(), c.desc);
  }
  // With no source kind set at all, the long query is still described, and its shortened form
  // carries the "   ......   " marker.
  TTestDBReader reader;
  reader.SetQueryText(longQuery);
  EXPECT_NE(reader.GetDesc().find("   ......   "), std::string::npos);
}

TEST(DBReader, HeaderCountsAndRejectedRowsFile) {
  TTestDBReader reader;
  // A new reader reports a header and zero rows before anything is set.
  EXPECT_TRUE(reader.HasHeader());
  EXPECT_EQ(reader.GetRowCount(), 0);
  reader.SetRowCount(7);
  // The assignment goes through the reference that ColumnNames() returns, and that is the list
  // GetColumnCount counts.
  reader.ColumnNames() = TStringList{"ID", "NAME"};
  EXPECT_EQ(reader.GetRowCount(), 7);
  EXPECT_EQ(reader.GetColumnCount(), 2);
  reader.SetSourceKind("Table");
  reader.SetTableName("EMPLOYEES");
  // The table name is lower-cased and "_bad.csv" is appended, inside the configuration folder.
  EXPECT_EQ(reader.GetBadFileName(), GetConfigFolder() + "employees_bad.csv");
  // rfind with start 0 finds only a match at the very beginning, so this checks that the file path
  // begins with the TALLOWIN_HOME value.
  EXPECT_EQ(reader.GetBadFileName().rfind(getenv("TALLOWIN_HOME"), 0), 0u);
}

TEST(DBReader, RejectedRowsFileStaysInTheConfigurationFolder) {
  // Quoted identifiers may hold any character: the name part must stay one
  // plain file name in the folder itself.
  struct Case { std::string table; std::string file; };
  // Each of '/', '\\', control bytes (tab, newline, 0x7f) and leading dots becomes '_'. For
  // "../../etc/x" the first "../" gives "___", the next ".." is kept because it is no longer
  // leading, and each later '/' gives '_', which yields "___.._etc_x". Bytes at 0x80 and above are
  // kept, and only ASCII letters are lower-cased.
  const Case cases[] = {
      {"EMPLOYEES", "employees_bad.csv"},
      {"My Table-1.v2", "my table-1.v2_bad.csv"},  // anything harmless is kept as it is
      {"../x", "___x_bad.csv"},
      {"../../etc/x", "___.._etc_x_bad.csv"},  // no separator is left, so inner dots are harmless
      {"a/b", "a_b_bad.csv"},
      {"a\\b", "a_b_bad.csv"},
      {".hidden", "_hidden_bad.csv"},
      {"..", "___bad.csv"},
      {"a..b.", "a..b._bad.csv"},  // only leading dots matter
      {"t\tab\nx\x7f", "t_ab_x__bad.csv"},
      {"\xC3\x84RGER", "\xC3\x84rger_bad.csv"},  // UTF-8 bytes are no control characters
  };
  for (const Case& c : cases) {
    TTestDBReader reader;
    reader.SetSourceKind("Table");
    reader.SetTableName(c.table);
    // Streaming the table name labels the failing case.
    EXPECT_EQ(reader.GetBadFileName(), GetConfigFolder() + c.file) << c.table;
  }
}

TEST(DBWriter, FollowsItsTableStructure) {
  auto creator = std::make_unique<TRecordingSqlCreator>();
  // The raw pointer is taken before ownership moves into the writer, and it stays valid as long as
  // the writer does.
  TRecordingSqlCreator* seen = creator.get();
  TDBWriter writer(std::move(creator));
  // With no table structure given yet, the writer needs no setup from the source and has no
  // columns.
  EXPECT_FALSE(writer.NeedInitBySourceTableStruct());
  EXPECT_EQ(writer.GetColumnCount(), 0);

  TTableStruct ts;
  // Clear first, so the structure holds only the field names and date format set below.
  ts.Clear();
  ts.SetFieldNames(TStringList{"ID", "BORN"});
  ts.DateFormats.SetValue("BORN", "yyyy-mm-dd");
  // The writer hands this same pointer on to its creator (checked next) and takes its field names
  // from the structure.
  writer.SetTableStruct(&ts);
  EXPECT_EQ(seen->Given, &ts);
  EXPECT_EQ(writer.GetFieldNames(), (TStringList{"ID", "BORN"}));
  // "Replace" is the load type although none was set.
  EXPECT_EQ(writer.GetLoadType(), "Replace");
  // A concrete date format for BORN leaves nothing to detect, so no source sample is needed.
  EXPECT_FALSE(writer.NeedReadSourceSample());

  // The writer keeps the pointer, not a copy, so this change to ts changes its answer.
  ts.DateFormats.SetValue("BORN", "Auto Detect");
  EXPECT_TRUE(writer.NeedReadSourceSample());
  // "03/14/2021" reads as mm/dd/yyyy, and the empty BORN value of the second row does not prevent
  // detection. The detected format is written into ts itself, replacing "Auto Detect", which is
  // why no sample is needed afterwards.
  writer.ReadSourceSample({{"1", "03/14/2021"}, {"2", ""}});
  EXPECT_EQ(ts.DateFormats.Values("BORN"), "mm/dd/yyyy");
  EXPECT_FALSE(writer.NeedReadSourceSample());
}
