// What the Oracle path sends, recorded by a stand-in server: the
// dictionary's statements, the writer's array inserts, transactions and
// replays, row-by-row updates and merges, and the session's date language.
#include <gtest/gtest.h>

#include "app/SysUtils.h"
#include "db/DBConvertObjectFactory.h"
#include "db/OracleDBDictionary.h"
#include "db/OracleSettings.h"
#include "db/OracleWriter.h"
#include "db/RecordingOracle.h"
#include "db/SqlCreator.h"
#include "db/TableInfo.h"
#include "db/WriteTestSupport.h"
#include "engine/TableStruct.h"

namespace {

// Each test gets a new connection to the recording server with its log and canned results emptied,
// and the process-wide date language empty before and after, so no test sees another's statements
// or setting.
class OracleRecorded : public ::testing::Test {
protected:
  void SetUp() override {
    Connection = ConnectRecordingOracle();
    Book().Clear();
    Book().Results.clear();
    // Canned results and their columns are emptied along with the log, so one test's results never
    // answer another's queries.
    Book().ResultColumns.clear();
    TOracleSettings::SetNLS_DATE_LANGUAGE("");
  }
  void TearDown() override { TOracleSettings::SetNLS_DATE_LANGUAGE(""); }
  static TRecordedOracle& Book() { return RecordedOracle(); }

  // Table T of schema S with the fields ID (number), NAME (text) and D (date).
  std::unique_ptr<TDacDBWriter> Writer(const std::string& loadType) {
    Struct.SetDBType("Oracle");
    Struct.SchemaName = "S";
    Struct.TableName = "T";
    Struct.FieldNames = {"ID", "NAME"};
    Struct.FieldTypes = {{"ID", ftFMTBcd}, {"NAME", ftWideString}};
    Struct.LoadType = loadType;
    // ID is the key the Update and Upsert statements match rows on.
    Struct.Key = "ID";
    TDBConvertObjectFactory factory;
    factory.SetConnection(Connection.get());
    std::unique_ptr<TDataWriter> made = factory.NewDataWriter();
    // The pointer is taken out of the TDataWriter unique_ptr before the cast, so the returned
    // unique_ptr alone owns the writer.
    auto* writer = dynamic_cast<TDacDBWriter*>(made.release());
    EXPECT_EQ(ClassNameOf(typeid(*writer)), "TOracleWriter");
    // The writer keeps a pointer to the fixture's Struct, so tests that change Struct after
    // calling Writer are seen by the writer.
    writer->SetTableStruct(&Struct);
    return std::unique_ptr<TDacDBWriter>(writer);
  }

  std::unique_ptr<TDacConnection> Connection;
  TTableStruct Struct;
};

// Compared character for character, with the CRLF, the trailing space and the parameter names
// p_ID_0 and p_NAME_0.
const char* const Insert = "insert into \"S\".\"T\" (\"ID\",\"NAME\") \r\n  values (:p_ID_0,:p_NAME_0) ";

TEST_F(OracleRecorded, AppendSendsOneArrayInsertInATransaction) {
  auto writer = Writer("Append");
  // The twenty-digit ID, beyond the range of a signed 64-bit integer, must arrive with every
  // digit; the value null is recorded as NULL instead of as text.
  TWriteResult r = WriteRows(*writer, {{"1", "a"}, {"12345678901234567890", "b"}, {"3", "null"}});
  // The message is built only when the assertion fails, so Errors[0] exists whenever it is read.
  ASSERT_TRUE(r.Errors.empty()) << r.Errors[0];
  EXPECT_EQ(writer->GetWriteMode(), "batch_operate");
  // One EXEC carries all three rows between START and COMMIT.
  EXPECT_EQ(Book().Text(), "START\nEXEC 3 " + std::string(Insert) +
                               "\n  T1|Ta\n  T12345678901234567890|Tb\n  T3|NULL\nCOMMIT\n");
}

TEST_F(OracleRecorded, AFailedArrayIsRolledBackAndItsRowsSentOneByOne) {
  // The value containing FAIL makes the recording server reject the statement it is sent in;
  // Replace is used so the truncate can be checked as well.
  auto writer = Writer("Replace");
  TWriteResult r = WriteRows(*writer, {{"1", "a"}, {"2", "FAIL\"q"}, {"3", "c"}});
  ASSERT_EQ(r.Errors.size(), 1u);
  // Index 1 is the second row, counting from 0; the two spaces are part of the message.
  EXPECT_EQ(r.Errors[0], "Write error at index:  1");
  // A quote inside a value is doubled, so the line stays one CSV row.
  EXPECT_EQ(r.BadRows, "\"2\",\"FAIL\"\"q\"\r\n");
  // The row's reason alone: the statement is for the debug log.
  EXPECT_TRUE(StartsStr("At: 1, ORA-00001", r.ErrorText)) << r.ErrorText;
  // The error text holds the row's reason without the insert statement.
  EXPECT_EQ(r.ErrorText.find(Insert), std::string::npos) << r.ErrorText;
  std::string text = Book().Text();
  // Before any insert, a select of the columns with where 1=0 is sent, as DIRECT or as OPEN.
  EXPECT_TRUE(StartsStr("DIRECT select \"ID\",\"NAME\" from \"S\".\"T\" where 1=0\n", text) ||
              StartsStr("OPEN select \"ID\",\"NAME\" from \"S\".\"T\" where 1=0\n", text))
      << text;
  // The array of three is rolled back, then a new transaction sends each row alone; only the
  // second fails, and the other two are committed.
  const std::string expectedTail = "START\nEXEC 3 " + std::string(Insert) +
                                   "\n  T1|Ta\n  T2|TFAIL\"q\n  T3|Tc\nROLLBACK\nSTART\n"
                                   "EXEC 1 " + Insert + "\n  T1|Ta\n"
                                   "EXEC 1 " + Insert + "\n  T2|TFAIL\"q\n"
                                   "EXEC 1 " + Insert + "\n  T3|Tc\nCOMMIT\n";
  EXPECT_TRUE(EndsStr(expectedTail, text)) << text;
  // Replace empties the table before loading.
  EXPECT_NE(text.find("EXEC 1 truncate table \"S\".\"T\"\n"), std::string::npos) << text;
}

TEST_F(OracleRecorded, UpdateAndUpsertGoRowByRow) {
  struct TCase {
    const char* LoadType;
    std::string Sql;
    // Update names NAME before ID, so its rows read "Ta|T1", while the MERGE names ID first.
    const char* Row1;  // the parameters in the order the statement names them
    const char* Row2;
  };
  const TCase cases[] = {
      {"Update", "update \"S\".\"T\" set \"NAME\"=:p_NAME_0\r\nwhere \"ID\"=:p_ID_0 ", "Ta|T1", "Tb|T2"},
      {"Upsert",
       "MERGE INTO \"S\".\"T\" USING dual ON (\"ID\"=:p_ID_0)\r\nWHEN MATCHED THEN UPDATE SET "
       "\"NAME\"=:p_NAME_0\r\nWHEN NOT MATCHED THEN INSERT (\"ID\",\"NAME\")\r\nVALUES (:p_ID_0,:p_NAME_0)",
       "T1|Ta", "T2|Tb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.LoadType);
    Book().Clear();
    auto writer = Writer(c.LoadType);
    TWriteResult r = WriteRows(*writer, {{"1", "a"}, {"2", "b"}});
    ASSERT_TRUE(r.Errors.empty()) << r.Errors[0];
    // Both load types pick one_by_one by default: one EXEC of one row per row, in a single
    // transaction.
    EXPECT_EQ(writer->GetWriteMode(), "one_by_one");
    EXPECT_FALSE(writer->IsBatchMode());
    EXPECT_EQ(Book().Text(), "START\nEXEC 1 " + c.Sql + "\n  " + c.Row1 + "\nEXEC 1 " + c.Sql + "\n  " + c.Row2 +
                                 "\nCOMMIT\n");
  }
}

TEST_F(OracleRecorded, TheDateLanguageIsSetOnTheSessionWhenConfigured) {
  TOracleSettings::SetNLS_DATE_LANGUAGE("SIMPLIFIED CHINESE");
  auto writer = Writer("Append");
  WriteRows(*writer, {{"1", "a"}});
  // The ALTER SESSION is the first statement sent, before any insert.
  EXPECT_EQ(Book().Log.at(0), "DIRECT ALTER SESSION SET NLS_DATE_LANGUAGE='SIMPLIFIED CHINESE'");

  // A value holding a quote and a semicolon makes BeforeWork throw before any statement is logged.
  TOracleSettings::SetNLS_DATE_LANGUAGE("AMERICAN'; drop table x; --");
  Book().Clear();
  auto refused = Writer("Append");
  EXPECT_ANY_THROW(refused->BeforeWork());
  EXPECT_EQ(Book().Text(), "");
}

TEST_F(OracleRecorded, BFileColumnsAreRefusedBeforeAnythingIsSent) {
  auto writer = Writer("Replace");
  Struct.FieldNativeTypes = {"ID=NUMBER", "NAME=BFILE"};
  try {
    writer->BeforeWork();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    // The BFILE column is refused by BeforeWork, and the empty log shows nothing was sent first.
    EXPECT_EQ(e.Message(), "BFILE is not supported now.");
  }
  EXPECT_EQ(Book().Text(), "");
  // Lower-case bfile is not refused: the native type is matched with its letter case.
  Struct.FieldNativeTypes = {"ID=NUMBER", "NAME=bfile"};
  EXPECT_NO_THROW(writer->BeforeWork());
}

TEST_F(OracleRecorded, DictionarySendsItsStatementsWithNamesAsSafeLiterals) {
  TOracleDBDictionary dictionary;
  dictionary.SetConnection(Connection.get());
  // The keys are the opening text of the three statements the dictionary sends, answered with
  // these columns and rows.
  Book().ResultColumns["SELECT COLUMN_NAME,DATA_TYPE,CHAR_LENGTH"] = {
      "COLUMN_NAME", "DATA_TYPE", "CHAR_LENGTH", "DATA_PRECISION", "DATA_SCALE", "NULLABLE", "DATA_DEFAULT"};
  Book().Results["SELECT COLUMN_NAME,DATA_TYPE,CHAR_LENGTH"] = {
      {"NAME", "VARCHAR2", "30", "NULL", "NULL", "Y", "NULL"},
      {"AMOUNT", "NUMBER", "22", "10", "2", "N", "0"},
      {"N", "NUMBER", "22", "NULL", "NULL", "Y", "NULL"},
      {"D", "DATE", "7", "NULL", "NULL", "Y", "sysdate"}};
  Book().ResultColumns["SELECT c.column_name"] = {"COLUMN_NAME", "INDEX_NAME", "UNIQUENESS"};
  Book().Results["SELECT c.column_name"] = {
      {"AMOUNT", "IX_A", "NONUNIQUE"}, {"N", "IX_A", "NONUNIQUE"}, {"NAME", "UX_N", "UNIQUE"}};
  Book().ResultColumns["SELECT cols.column_name"] = {"COLUMN_NAME"};
  Book().Results["SELECT cols.column_name"] = {{"NAME"}};

  // The schema is trimmed, its outer quotes dropped and its doubled quote made single, giving
  // Sales"s; the apostrophe of O'Brien is doubled in the literal.
  auto info = dictionary.GetTableInfo(" \"Sales\"\"s\" ", "O'Brien");
  // A NUMBER without precision or scale is the bare type.
  EXPECT_EQ(info->FieldTypes.Text(), TStringList({"NAME=varchar2(30)", "AMOUNT=number(10,2)", "N=number",
                                                  "D=date"}).Text());
  // NULLABLE N gives -1 and Y gives 0.
  EXPECT_EQ(info->NotNulls.Text(), TStringList({"NAME=0", "AMOUNT=-1", "N=0", "D=0"}).Text());
  // Columns are gathered per index in the order of the rows; NONUNIQUE is written NON_UNIQUE.
  EXPECT_EQ(info->IndexColumns.Text(), TStringList({"IX_A=AMOUNT,N", "UX_N=NAME"}).Text());
  EXPECT_EQ(info->IndexKinds.Text(), TStringList({"IX_A=NON_UNIQUE", "UX_N=UNIQUE"}).Text());
  // The primary key columns come from the third statement, each marked -1.
  EXPECT_EQ(info->PrimaryKeys.Text(), TStringList({"NAME=-1"}).Text());
  EXPECT_EQ(Book().Log, (std::vector<std::string>{
                            "OPEN SELECT COLUMN_NAME,DATA_TYPE,CHAR_LENGTH,DATA_PRECISION,DATA_SCALE, NULLABLE, "
                            "DATA_DEFAULT FROM ALL_TAB_COLUMNS WHERE TABLE_NAME='O''Brien'  and OWNER='Sales\"s'  "
                            "order by COLUMN_ID",
                            "OPEN SELECT c.column_name, i.index_name, i.uniqueness FROM user_ind_columns c, "
                            "user_indexes i where c.index_name=i.index_name and c.table_name=i.table_name and "
                            "i.TABLE_NAME='O''Brien'  and i.TABLE_OWNER='Sales\"s' ",
                            "OPEN SELECT cols.column_name FROM all_constraints cons, all_cons_columns cols WHERE "
                            "cons.constraint_type = 'P' AND cons.constraint_name = cols.constraint_name AND "
                            "cons.table_name = cols.table_name AND cons.owner = cols.owner AND "
                            "cons.table_name='O''Brien' AND cons.owner='Sales\"s' "}));

  Book().Clear();
  // With an empty schema no OWNER condition is added.
  dictionary.GetDBFieldTypes("", "T");
  // PUBLIC is added to the users from the dictionary view.
  dictionary.GetSchemas();
  dictionary.GetCurrentSchema();
  EXPECT_EQ(Book().Log,
            (std::vector<std::string>{
                "OPEN SELECT COLUMN_NAME,DATA_TYPE FROM ALL_TAB_COLUMNS WHERE TABLE_NAME='T'  order by COLUMN_ID",
                "OPEN select username from sys.all_users  union all  select 'PUBLIC' username from dual  order by 1",
                "OPEN select SYS_CONTEXT('USERENV','CURRENT_SCHEMA') CURRENT_SCHEMA from dual"}));
}

}  // namespace

namespace {

// Three rows in the values-array mode are one "insert all" statement: a part
// per row, each beginning with "into" on its own line, and the select from
// dual on the last line.
TEST_F(OracleRecorded, ValuesArraySendsOneInsertAll) {
  // Called only to fill Struct with table T; the Oracle writer it returns is discarded.
  Writer("Append");  // the structure of table T
  TDacDBWriter plain;
  plain.SetConnection(Connection.get());
  plain.SetTableStruct(&Struct);
  plain.SetWriteMode("values_array");
  // it's goes as 'it''s' with the quote doubled, and null as the bare word null.
  TWriteResult r = WriteRows(plain, {{"1", "a"}, {"2", "it's"}, {"3", "null"}});
  ASSERT_TRUE(r.Errors.empty()) << r.Errors[0];
  const std::string into = "into \"S\".\"T\" (\"ID\",\"NAME\") \r\n  values ";
  // NUMBER values go as number literals, which no NLS setting reads otherwise.
  EXPECT_NE(Book().Text().find("insert all\r\n" + into + "(1,'a') \r\n" + into + "(2,'it''s') \r\n" + into +
                               "(3,null) \r\nselect 1 from dual"),
            std::string::npos)
      << Book().Text();
}

}  // namespace

namespace {

// The Oracle writer takes a write mode that is asked for, whatever the load
// type; a binary LOB column still goes row by row.
TEST_F(OracleRecorded, TheOracleWriterTakesTheWriteModeAskedFor) {
  struct TCase {
    const char* LoadType;
    const char* Asked;
    const char* Taken;
  };
  // With no mode asked for, Append takes batch_operate and Update one_by_one; any mode asked for
  // is taken whatever the load type.
  const TCase cases[] = {
      {"Append", "", "batch_operate"},          {"Update", "", "one_by_one"},
      {"Append", "values_array", "values_array"}, {"Update", "simple_upsert", "simple_upsert"},
      {"Upsert", "batch_operate", "batch_operate"}, {"Replace", "one_by_one", "one_by_one"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.LoadType) + " " + c.Asked);
    Book().Clear();
    auto writer = Writer(c.LoadType);
    writer->SetWriteMode(c.Asked);
    TWriteResult r = WriteRows(*writer, {{"1", "a"}, {"2", "b"}});
    ASSERT_TRUE(r.Errors.empty()) << r.Errors[0];
    EXPECT_EQ(writer->GetWriteMode(), c.Taken);
  }
  Book().Clear();
  auto writer = Writer("Append");
  writer->SetWriteMode("values_array");
  WriteRows(*writer, {{"1", "a"}, {"2", "b"}});
  // The Oracle writer in values_array mode also sends one insert all.
  EXPECT_NE(Book().Text().find("insert all\r\n"), std::string::npos) << Book().Text();

  auto withBlob = Writer("Append");
  // The column turns into a blob after the writer was made; the writer sees this through its
  // pointer to Struct.
  Struct.FieldTypes["NAME"] = ftBlob;
  withBlob->SetWriteMode("batch_operate");
  withBlob->BeforeWork();
  // BeforeWork sets one_by_one in place of the batch_operate that was asked for, because of the
  // blob column.
  EXPECT_EQ(withBlob->GetWriteMode(), "one_by_one");
  withBlob->AfterWork();
}

}  // namespace
