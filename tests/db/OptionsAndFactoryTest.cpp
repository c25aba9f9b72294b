// Destination schema and table options, the settings of config.ini, the
// object factories' makers, and the batch executor's record list and sizes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/AppSettings.h"
#include "app/IniFile.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "db/BatchOperateExecutor.h"
#include "db/DBConvertObjectFactory.h"
#include "db/DBDictionary.h"
#include "db/DBHelper.h"
#include "db/DBImportSettings.h"
#include "db/DBObjectFactory.h"
#include "db/DBReadSettings.h"
#include "db/DacDBReader.h"
#include "db/DestSchemaOptions.h"
#include "db/DestTableOptions.h"
#include "db/OracleSettings.h"
#include "db/RecordList.h"
#include "db/TableCreator.h"
#include "engine/DataWriter.h"
#include "engine/DateFormatParser.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

namespace {

// A session file with the given lines in section [Load].
std::string SessionFile(const TempDir& dir, const std::string& lines) {
  // Every call in one directory writes the same file s.xlf, so a later call replaces what an
  // earlier one wrote; the schema test below loads three sessions in a row from one TempDir this
  // way.
  std::string path = dir.File("s.xlf");
  WriteFileText(path, "[Load]\n" + lines);
  return path;
}

// One session to load: the lines placed under [Load], then the DestTable, LoadType, UpdateKey and
// SaveTo expected once they are read back.
struct TTableLoadCase {
  const char* Lines;
  const char* DestTable;
  const char* LoadType;
  const char* UpdateKey;
  const char* SaveTo;
};

TEST(DestTableOptions, LoadReadsNewAndOlderKeys) {
  // The older key Table with LoadType=2 reads as Update; SaveToSql=1 with a file name gives SQL
  // File even though SaveTo says Database Table; SaveTo=sql file takes the capitalised form; an
  // empty SaveTo stays empty instead of taking a default.
  const TTableLoadCase cases[] = {
      {"DestTable=T\n", "T", "Append", "", "Database Table"},
      {"Table=OLD\nLoadType=2\nUpdateKey=ID\n", "OLD", "Update", "ID", "Database Table"},
      {"DestTable=T\nLoadType=3\nSaveTo=Database Table\nSaveToSql=1\nSaveToSqlFile=t.sql\n", "T", "Upsert", "",
       "SQL File"},
      {"DestTable=T\nLoadType=Update\nUpdateKey=K\nSaveTo=sql file\nSaveToSqlFile=t.sql\n", "T", "Update", "K",
       "SQL File"},
      {"DestTable=T\nSaveTo=\n", "T", "Append", "", ""},  // as a new model writes it
  };
  for (const auto& c : cases) {
    // A fresh directory per case, so no session file from the case before can be read.
    TempDir dir("tallowin-opt");
    TDestTableOptions o;
    o.LoadFromFile(SessionFile(dir, c.Lines), "Load");
    // Streaming the session lines names the failing case in the test output.
    EXPECT_EQ(o.DestTable, c.DestTable) << c.Lines;
    EXPECT_EQ(o.LoadType, c.LoadType) << c.Lines;
    EXPECT_EQ(o.UpdateKey, c.UpdateKey) << c.Lines;
    EXPECT_EQ(o.SaveTo, c.SaveTo) << c.Lines;
  }
  // A script that names no file would be a load of the database instead.
  for (const char* lines : {"DestTable=T\nSaveTo=SQL File\n", "DestTable=T\nSaveToSql=1\nSaveToSqlFile=\n"}) {
    TempDir dir("tallowin-opt");
    TDestTableOptions o;
    // Both ways of asking for SQL output, SaveTo=SQL File without SaveToSqlFile and SaveToSql=1
    // with an empty SaveToSqlFile, must fail with the same NoSqlFileText message.
    EXPECT_EQ(ErrorOf([&] { o.LoadFromFile(SessionFile(dir, lines), "Load"); }), NoSqlFileText()) << lines;
  }
}

// The load type is one of the four by name, in any letter case, or its
// number; a session that names any other is refused, naming the key and
// what it takes, instead of appending. The same for the other keys of the
// model whose values are a few words.
TEST(DestTableOptions, EnumeratedKeysTakeTheirWordsAndRefuseAnythingElse) {
  // Pairs of one session line and the load type expected; " 3 " shows surrounding spaces are
  // dropped, and the empty line, where the key is absent, gives Append, unlike LoadType= with no
  // value, which is refused below.
  const std::pair<const char*, const char*> taken[] = {
      {"LoadType=Append", "Append"}, {"LoadType=append", "Append"},  {"LoadType=0", "Append"},
      {"LoadType=REPLACE", "Replace"}, {"LoadType=1", "Replace"},    {"LoadType=update", "Update"},
      {"LoadType=2", "Update"},      {"LoadType=Upsert", "Upsert"}, {"LoadType=upsert", "Upsert"},
      {"LoadType=3", "Upsert"},      {"LoadType= 3 ", "Upsert"},     {"", "Append"},
  };
  for (const auto& [line, loadType] : taken) {
    TempDir dir("tallowin-opt");
    TDestTableOptions o;
    o.LoadFromFile(SessionFile(dir, std::string("DestTable=T\n") + line + "\n"), "Load");
    EXPECT_EQ(o.LoadType, loadType) << line;
  }
  // The tail shared by every refusal of LoadType, so each expected message below is the value part
  // plus this text.
  const std::string loadTypes =
      "The accepted values are: Append, Replace, Update, Upsert (in any letter case), or 0, 1, 2, 3.";
  // -1, 4 and 7 show that only the numbers 0 to 3 are taken, 3.0 that a number must be written
  // whole, and Upsert2 that a name must match entirely; the other three keys each list their own
  // accepted words.
  const std::pair<const char*, std::string> refused[] = {
      {"LoadType=", "Unknown value \"\" of the session key \"LoadType\". " + loadTypes},
      {"LoadType=-1", "Unknown value \"-1\" of the session key \"LoadType\". " + loadTypes},
      {"LoadType=4", "Unknown value \"4\" of the session key \"LoadType\". " + loadTypes},
      {"LoadType=7", "Unknown value \"7\" of the session key \"LoadType\". " + loadTypes},
      {"LoadType=x", "Unknown value \"x\" of the session key \"LoadType\". " + loadTypes},
      {"LoadType=Upsert2", "Unknown value \"Upsert2\" of the session key \"LoadType\". " + loadTypes},
      {"LoadType=3.0", "Unknown value \"3.0\" of the session key \"LoadType\". " + loadTypes},
      {"SaveTo=SQL", "Unknown value \"SQL\" of the session key \"SaveTo\". The accepted values are: Database Table, "
                     "SQL File (in any letter case)."},
      {"SaveToSql=maybe", "Unknown value \"maybe\" of the session key \"SaveToSql\". The accepted values are: 1 or 0, "
                          "True or False, Yes or No (in any letter case)."},
      {"SqlToSqlEncoding=utf8", "Unknown value \"utf8\" of the session key \"SqlToSqlEncoding\". The accepted values "
                                "are: ANSI, UTF-8, UTF-8 + BOM, Unicode, Unicode Big Endian (in any letter case)."},
  };
  for (const auto& [line, message] : refused) {
    TempDir dir("tallowin-opt");
    TDestTableOptions o;
    // The whole message is compared, so the quoting of the value and the key name must match
    // exactly.
    EXPECT_EQ(ErrorOf([&] { o.LoadFromFile(SessionFile(dir, std::string("DestTable=T\n") + line + "\n"), "Load"); }),
              message)
        << line;
  }
}

TEST(DestTableOptions, SaveWritesTheLoadTypeNumberAndKeyOnlyWhereTheyBelong) {
  TempDir dir("tallowin-opt");
  // The session already holds UpdateKey=FROM_BEFORE so the test can see whether saving a
  // non-Update load touches that key.
  std::string path = SessionFile(dir, "UpdateKey=FROM_BEFORE\n");
  TDestTableOptions o;
  o.DestTable = "T";
  o.SaveTo = "SQL File";
  o.SaveToSqlFile = "out_<date>.sql";
  o.SqlToSqlEncoding = "UTF-8";
  o.SaveToFile(path, "Load");
  // Checked after SaveToFile: an object whose LoadType was never set holds Replace, not the Append
  // that a session lacking the key loads as.
  EXPECT_EQ(o.LoadType, "Replace");
  TMemIniFile ini(path);
  // The load type goes to the file as its number, here 1 for Replace, not as its name.
  EXPECT_EQ(ini.ReadString("Load", "LoadType", ""), "1");
  // Not an Update: the old key stays as it was, and loads back.
  EXPECT_EQ(ini.ReadString("Load", "UpdateKey", ""), "FROM_BEFORE");
  TDestTableOptions back;
  back.LoadFromFile(path, "Load");
  EXPECT_EQ(back.UpdateKey, "FROM_BEFORE");
  // The loaded UpdateKey is FROM_BEFORE while o's is still unset, so IsEqual compares the key and
  // reports a difference.
  EXPECT_FALSE(back.IsEqual(o));
  back.UpdateKey = o.UpdateKey;
  back.Schema = "other";  // not compared
  EXPECT_TRUE(back.IsEqual(o));

  // Upsert takes a key, so this save writes LoadType as 3 and replaces FROM_BEFORE with ID.
  o.LoadType = "Upsert";
  o.UpdateKey = "ID";
  o.SaveToFile(path, "Load");
  TMemIniFile again(path);
  EXPECT_EQ(again.ReadString("Load", "LoadType", ""), "3");
  EXPECT_EQ(again.ReadString("Load", "UpdateKey", ""), "ID");
}

TEST(DestSchemaOptions, LoadsTheOlderKeyAndCompares) {
  TempDir dir("tallowin-opt");
  TDestSchemaOptions a, b;
  a.DestSchema = "was";
  // Only the older key Schema is present, so it fills DestSchema.
  a.LoadFromFile(SessionFile(dir, "Schema=OLD\n"), "Load");
  EXPECT_EQ(a.DestSchema, "OLD");
  // With both keys present, DestSchema wins over Schema.
  a.LoadFromFile(SessionFile(dir, "DestSchema=NEW\nSchema=OLD\n"), "Load");
  EXPECT_EQ(a.DestSchema, "NEW");
  // With neither key, DestSchema is cleared instead of keeping NEW from the load before.
  a.LoadFromFile(SessionFile(dir, "X=1\n"), "Load");
  EXPECT_EQ(a.DestSchema, "");
  b.DestSchema = "s";
  a.DestSchema = "S";
  // The comparison is letter-case sensitive: "S" and "s" differ.
  EXPECT_FALSE(a.IsEqual(b));
}

TEST(Settings, OracleDateLanguageFallsBackToTheOlderSectionAndSavesUnderOracle) {
  // No config.ini, so Load must give an empty date language.
  std::filesystem::remove(GetConfigIniPath());
  TOracleSettings::Load();
  EXPECT_EQ(TOracleSettings::NLS_DATE_LANGUAGE(), "");
  // Removing the file may leave no folder for it, so the folder is made before writing.
  std::filesystem::create_directories(std::filesystem::path(GetConfigIniPath()).parent_path());
  WriteFileText(GetConfigIniPath(), "[Load]\nNLS_DATE_LANGUAGE=GERMAN\n");
  TOracleSettings::Load();
  EXPECT_EQ(TOracleSettings::NLS_DATE_LANGUAGE(), "GERMAN");
  // Save writes under [Oracle] even though the value came from the older [Load] section.
  TOracleSettings::Save();
  EXPECT_EQ(TMemIniFile(GetConfigIniPath()).ReadString("Oracle", "NLS_DATE_LANGUAGE", ""), "GERMAN");
  // These settings are static and the file is shared by all tests, so both are reset for the tests
  // that follow.
  TOracleSettings::SetNLS_DATE_LANGUAGE("");
  std::filesystem::remove(GetConfigIniPath());
}

TEST(Settings, ImportSettingsKeepTheirValuesInConfigIni) {
  std::filesystem::remove(GetConfigIniPath());
  TDBImportSettings::Load();
  EXPECT_EQ(TDBImportSettings::DefaultFieldType(), "");
  // Saved values are then overwritten in memory, so the Load that follows can only return them by
  // reading config.ini.
  TDBImportSettings::SetDecimalSeparator(',');
  TDBImportSettings::SetDefaultFieldType("varchar2(255)");
  TDBImportSettings::Save();
  TDBImportSettings::SetDecimalSeparator('.');
  TDBImportSettings::SetDefaultFieldType("");
  TDBImportSettings::Load();
  EXPECT_EQ(TDBImportSettings::DecimalSeparator(), ',');
  EXPECT_EQ(TDBImportSettings::DefaultFieldType(), "varchar2(255)");
  // Removing the file and loading again puts the static settings back to their defaults for later
  // tests.
  std::filesystem::remove(GetConfigIniPath());
  TDBImportSettings::Load();
}

TEST(Settings, ReadBufferAndTheReadersItGives) {
  struct TCase {
    const char* Config;
    int Setting;
    int ReaderBuffer;
  };
  // Config is the content of config.ini, nullptr for no file; Setting is what TDBReadSettings
  // reports and ReaderBuffer what a new reader gets. [Unload] wins over [DBRead] (70 over 50); 1
  // and 65535 pass to the reader, while 0, -3 and 65536 are reported as read but the reader falls
  // back to 50.
  const TCase cases[] = {
      {nullptr, 50, 50},
      {"[DBRead]\nReadBuffer=200\n", 200, 200},
      {"[DBRead]\nReadBuffer=50\n[Unload]\nReadBuffer=70\n", 70, 70},
      {"[Unload]\nReadBuffer=65535\n", 65535, 65535},
      {"[DBRead]\nReadBuffer=1\n", 1, 1},
      {"[DBRead]\nReadBuffer=0\n", 0, 50},
      {"[DBRead]\nReadBuffer=-3\n", -3, 50},
      {"[DBRead]\nReadBuffer=65536\n", 65536, 50},
  };
  std::filesystem::create_directories(std::filesystem::path(GetConfigIniPath()).parent_path());
  for (const auto& c : cases) {
    std::filesystem::remove(GetConfigIniPath());
    if (c.Config) WriteFileText(GetConfigIniPath(), c.Config);
    // Load runs per case because the settings are static and would keep the value from the case
    // before.
    TDBReadSettings::Load();
    EXPECT_EQ(TDBReadSettings::ReadBuffer(), c.Setting) << (c.Config ? c.Config : "none");
    TDBConvertObjectFactory factory;
    auto reader = factory.NewDataReader();
    // A reference dynamic_cast throws std::bad_cast if the factory made some other reader, failing
    // the case.
    EXPECT_EQ(dynamic_cast<TDacDBReader&>(*reader).GetReadBuffer(), c.ReaderBuffer);
  }
  std::filesystem::remove(GetConfigIniPath());
  TDBReadSettings::Load();
}

TEST(DBObjectFactory, MakersByKind) {
  auto azure = TDBObjectFactory::NewConnection("Azure SQL");
  EXPECT_EQ(azure->ProviderName(), "SQL Server");
  // Azure SQL is made with the SQL Server provider and without a login prompt.
  EXPECT_FALSE(azure->LoginPrompt());
  auto azureHelper = TDBObjectFactory::NewDBHelper("Azure SQL");
  ASSERT_TRUE(azureHelper);
  EXPECT_EQ(ClassNameOf(typeid(*azureHelper)), "TMsSqlDBHelper");
  EXPECT_EQ(ClassNameOf(typeid(*TDBConvertObjectFactory::NewDateFormatParser("Azure SQL"))), "TDateFormatParser");
  // Kinds are matched with their letter case: lower-case oracle yields no helper.
  EXPECT_FALSE(TDBObjectFactory::NewDBHelper("oracle"));

  TDBObjectFactory oracle("Oracle");
  ASSERT_TRUE(oracle.GetDictionary());
  EXPECT_EQ(ClassNameOf(typeid(*oracle.GetDictionary())), "TOracleDBDictionary");
  // Building the factory makes its connection but does not connect it.
  EXPECT_FALSE(oracle.GetConnection()->Connected());
  TDBObjectFactory sqlite("SQLite");
  EXPECT_EQ(ClassNameOf(typeid(*sqlite.GetDictionary())), "TDacDBDictionary");
  EXPECT_EQ(ClassNameOf(typeid(*TDBObjectFactory::NewTableCreator("Oracle"))), "TOracleTableCreator");
  EXPECT_EQ(ClassNameOf(typeid(*TDBObjectFactory::NewTableCreator("SQLite"))), "TDacTableCreator");
  // As with helpers, oracle in lower case yields no table creator.
  EXPECT_FALSE(TDBObjectFactory::NewTableCreator("oracle"));

  TDBConvertObjectFactory convert;
  TDacConnection none;
  // The convert factory chooses its writer from the connection's provider name: none gives the
  // general TDacDBWriter, Oracle the TOracleWriter.
  convert.SetConnection(&none);
  EXPECT_EQ(ClassNameOf(typeid(*convert.NewDataWriter())), "TDacDBWriter");
  TDacConnection ora;
  ora.SetProviderName("Oracle");
  convert.SetConnection(&ora);
  EXPECT_EQ(ClassNameOf(typeid(*convert.NewDataWriter())), "TOracleWriter");

  for (const char* kind : {"Oracle", "SQL Server", "Azure SQL", "ODBC", "SQLite"})
    EXPECT_NO_THROW(TDBObjectFactory::CheckDBType(kind)) << kind;
  // The five kinds above pass and anything else throws, including the empty name and Oracle in
  // lower case.
  for (const char* kind : {"", "oracle", "Postgres", "MsSql"}) EXPECT_ANY_THROW(TDBObjectFactory::CheckDBType(kind)) << kind;
}

TEST(BatchOperateExecutor, BatchSizeShrinksWithHeavierRows) {
  struct TCase {
    std::vector<TFieldType> Types;
    int Size;
  };
  // 19 string fields keep 1000 rows while 20 drop to 800, so the step lies between them; 10 date
  // fields also give 800, 10 blobs only 100, 25 integers 600 and 49 floats 200.
  const TCase cases[] = {
      {std::vector<TFieldType>(19, ftString), 1000}, {std::vector<TFieldType>(20, ftString), 800},
      {std::vector<TFieldType>(10, ftDateTime), 800}, {std::vector<TFieldType>(10, ftBlob), 100},
      {std::vector<TFieldType>(25, ftInteger), 600},  {std::vector<TFieldType>(49, ftFloat), 200},
  };
  for (const auto& c : cases) EXPECT_EQ(TBatchOperateExecutor::BatchSizeFor(c.Types), c.Size) << c.Types.size();
}

// Rows held until their transaction commits: each keeps its place in the
// load; a value set again replaces the first; a row given up gives its
// texts back, so that rows failing one after another hold nothing.
TEST(RecordList, HoldsRowsWithTheirNumbersAndGivesBackTheTextsOfRowsGivenUp) {
  TRecordList list;
  list.SetFieldCount(2);
  for (int r = 0; r < 5; ++r) {
    // Each row gets 100 plus its index as its number, and the texts "k"+r of two characters and
    // forty copies of one letter, 42 characters a row.
    list.NewRecord(100 + r);
    list.SetValue(0, "k" + std::to_string(r));
    list.SetValue(1, std::string(40, char('a' + r)));
  }
  // SetValue writes to the current record, the last one made, replacing its forty letters e with
  // "last".
  list.SetValue(1, "last");
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(list.RowNumber(3), 103);
  EXPECT_EQ(list.GetValue(3, 0), "k3");
  EXPECT_EQ(list.GetValue(3, 1), std::string(40, 'd'));
  EXPECT_EQ(list.GetValue(4, 1), "last");
  // ResetRecord gives back the current row's texts, so only rows 0 to 3 count: 4 × 42 = 168, and
  // row 4 then reads empty.
  const size_t fourRows = 4 * 42;
  list.ResetRecord();
  EXPECT_EQ(list.TextSize(), fourRows);
  EXPECT_EQ(list.GetValue(4, 0), "");
  // A 1000-character value set and reset three times leaves the size at 168, so a row failing
  // again and again does not grow the list.
  for (int again = 0; again < 3; ++again) {
    list.SetValue(0, std::string(1000, 'x'));
    list.ResetRecord();
  }
  EXPECT_EQ(list.TextSize(), fourRows);
  list.SetValue(0, "k4");
  // DropRecord removes the current row itself: the count falls to 4 and the size stays 168 because
  // "k4" goes with it.
  list.DropRecord();
  EXPECT_EQ(list.TextSize(), fourRows);
  ASSERT_EQ(list.Count(), 4);
  TRecordList copy;
  copy.SetFieldCount(2);
  copy.NewRecord(7);
  copy.SetValue(0, "first");
  // Appended rows follow the list's own, so list row 3 becomes copy row 4 and keeps its number
  // 103.
  copy.Append(list);
  ASSERT_EQ(copy.Count(), 5);
  EXPECT_EQ(copy.RowNumber(4), 103);
  EXPECT_EQ(copy.GetValue(4, 1), std::string(40, 'd'));
  copy.DropRecord();
  // Dropping copy row 4 leaves "first" (5 characters) and three 42-character rows: 5 + 126 = 131.
  EXPECT_EQ(copy.TextSize(), 5 + 3 * 42u);
  copy.Clear();
  EXPECT_EQ(copy.Count(), 0);
  EXPECT_EQ(copy.TextSize(), 0u);
}

// Rows held past what memory should keep move to the list's temporary
// file a block at a time: read back by their index as before, among the
// rows still in memory; copied, emptied and filled again. Where no file
// can be made the rows stay in memory and the owner hears why.
TEST(RecordList, RowsSpilledToTheirFileAreReadBackByTheirIndex) {
  TRecordList list;
  list.SetFieldCount(2);
  // The second round's values differ from the first's, so that a block
  // read before the list was emptied cannot pass for the new one.
  auto first = [](int round) { return std::string(round ? "m" : "k"); };
  // The second text is r%7 characters long, so every seventh row has an empty value that must come
  // back empty from the file, and its letter shifts with the round.
  auto second = [](int round, int r) { return std::string(static_cast<size_t>(r % 7), char('a' + (r + round) % 26)); };
  for (int round = 0; round < 2; ++round) {
    for (int r = 0; r < 250; ++r) {
      list.NewRecord(1000 + r);
      list.SetValue(0, first(round) + std::to_string(r));
      list.SetValue(1, second(round, r));
      // Spilling after rows 99 and 199 moves two blocks of 100 rows to the file, leaving rows 200
      // to 249 in memory.
      if (r % 100 == 99) list.Spill();
    }
    ASSERT_EQ(list.Count(), 250);
    // TextSize counts only the rows in memory: fifty first texts of four characters make 200, and
    // the second texts, r%7 long for r from 200 to 249, sum to 151, giving 351.
    EXPECT_EQ(list.MemoryCount(), 50);
    EXPECT_EQ(list.TextSize(), 351u);  // "k200".."k249" and their second texts
    // Out of order, across the blocks and memory; the first block read is
    // the one the first round's copy read last.
    for (int r : {249, 150, 0, 99, 100, 200, 199, 1}) {
      EXPECT_EQ(list.RowNumber(r), 1000 + r);
      EXPECT_EQ(list.GetValue(r, 0), first(round) + std::to_string(r));
      EXPECT_EQ(list.GetValue(r, 1), second(round, r));
    }
    // Row 249 is still in memory and takes a new number; row 10 was spilled and refuses one with
    // EListError.
    list.SetRowNumber(249, 7);
    EXPECT_EQ(list.RowNumber(249), 7);
    EXPECT_THROW(list.SetRowNumber(10, 7), EListError);
    TRecordList copy;
    copy.SetFieldCount(2);
    // Append copies the spilled rows too: copy row 123 comes from a block in the file, and row 249
    // keeps its new number 7.
    copy.Append(list);
    ASSERT_EQ(copy.Count(), 250);
    EXPECT_EQ(copy.GetValue(123, 0), first(round) + "123");
    EXPECT_EQ(copy.RowNumber(249), 7);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // After Clear, index 0 is out of range and throws; the second round then refills the same
    // list.
    EXPECT_THROW(list.GetValue(0, 0), EListError);
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::string saved = tmp ? tmp : "";
  ::setenv("TMPDIR", "/nonexistent-tallowin-folder", 1);
  TRecordList other;
  other.SetFieldCount(1);
  other.NewRecord(1);
  other.SetValue(0, "kept");
  EXPECT_THROW(other.Spill(), EInOutError);
  // The variable is restored before the ASSERT below, which would return early and leave TMPDIR
  // changed for later tests.
  if (tmp)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  // The failed Spill keeps the row in memory with its value.
  ASSERT_EQ(other.Count(), 1);
  EXPECT_EQ(other.GetValue(0, 0), "kept");
}

// A list takes another's rows after its own, spilled ones too, and the
// other is left empty and ready for new rows.
TEST(RecordList, TakesAnotherListsRowsAndLeavesItEmpty) {
  // Rows made in the taking list, rows made in the other, and whether the other spills after its
  // second row; {0,3} takes into an empty list and {1,0} takes from an empty one.
  struct Case { int ownRows; int otherRows; bool spillOther; };
  const Case cases[] = {{0, 3, false}, {0, 3, true}, {2, 3, false}, {2, 3, true}, {1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ownRows << " " << c.otherRows << " " << c.spillOther);
    TRecordList list, other;
    list.SetFieldCount(2);
    other.SetFieldCount(2);
    for (int r = 0; r < c.ownRows; ++r) {
      list.NewRecord(r);
      list.SetValue(0, "own" + std::to_string(r));
    }
    for (int r = 0; r < c.otherRows; ++r) {
      other.NewRecord(10 + r);
      other.SetValue(0, "other" + std::to_string(r));
      other.SetValue(1, std::string(static_cast<size_t>(r + 1), 'x'));
      if (c.spillOther && r == 1) other.Spill();
    }
    // Take places the other's rows after the list's own, with their numbers and both fields,
    // including those read back from the other's file.
    list.Take(other);
    ASSERT_EQ(list.Count(), c.ownRows + c.otherRows);
    for (int r = 0; r < c.ownRows; ++r) EXPECT_EQ(list.GetValue(r, 0), "own" + std::to_string(r));
    for (int r = 0; r < c.otherRows; ++r) {
      EXPECT_EQ(list.RowNumber(c.ownRows + r), 10 + r);
      EXPECT_EQ(list.GetValue(c.ownRows + r, 0), "other" + std::to_string(r));
      EXPECT_EQ(list.GetValue(c.ownRows + r, 1), std::string(static_cast<size_t>(r + 1), 'x'));
    }
    EXPECT_EQ(other.Count(), 0);
    EXPECT_EQ(other.TextSize(), 0u);
    // The emptied list takes a new row whose unset field 0 reads empty, so nothing of the taken
    // rows is left behind.
    other.NewRecord(99);
    other.SetValue(1, "new");
    ASSERT_EQ(other.Count(), 1);
    EXPECT_EQ(other.GetValue(0, 0), "");
    EXPECT_EQ(other.GetValue(0, 1), "new");
  }
}

TEST(RecordList, KeepsRecordsForReuseAndChecksIndexes) {
  TRecordList list;
  list.SetFieldCount(2);
  EXPECT_EQ(list.Count(), 0);
  // NewRecord without a number still adds a row, as Count shows.
  list.NewRecord();
  list.SetValue(0, "a");
  list.SetValue(1, "b");
  list.NewRecord();
  list.SetValue(1, "d");
  EXPECT_EQ(list.Count(), 2);
  // Field 0 of the second row was never set and reads empty, not "a" from the row before.
  EXPECT_EQ(list.GetValue(1, 0), "");
  EXPECT_EQ(list.GetValue(1, 1), "d");
  list.Clear();
  list.NewRecord();
  EXPECT_EQ(list.GetValue(0, 0), "");  // reused, reset
  try {
    // With a field count of 2 the valid fields are 0 and 1, so field 2 throws with the message
    // checked below.
    list.SetValue(2, "x");
    ADD_FAILURE();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "The held rows have no field 2.");
  }
  try {
    // After Clear and one NewRecord only row 0 exists, so row 5 throws.
    list.GetValue(5, 0);
    ADD_FAILURE();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "The held rows have no row 5.");
  }
}

}  // namespace
