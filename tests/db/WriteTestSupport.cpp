/*
 * Builds what the write tests stand on. A TWriteDb logs the target's object factory on and runs
 * SQL, counts rows and reads them back as text. TableWriter fills a table structure from the
 * database and attaches a TDacDBWriter to it. TRowFeeder drives that writer in the converter's
 * order: BeforeWork in its constructor, then BeginRow, SetValue and Write per row, a flush, and
 * AfterWork in End. It gathers every failure into one TWriteResult. TServerTableTest skips a
 * missing target and drops its table before and after each test.
 */
#include "db/WriteTestSupport.h"

#include "dac/DacError.h"
#include "dac/DacQuery.h"
#include "db/TestTableName.h"

std::string FactoryKindOf(const TDacTarget& target) {
  // rfind at position 0 is a prefix test: "OdbcPostgreSQL" gives "ODBC", and any other name is its
  // own kind.
  if (target.Name.rfind("Odbc", 0) == 0) return "ODBC";
  return target.Name;
}

std::unique_ptr<TDacDBWriter> TableWriter(TWriteDb& db, std::unique_ptr<TDBTableStruct>& structure,
                                          const std::string& table, const std::string& loadType) {
  // The caller's holder owns the structure and the writer keeps only its pointer, so the holder
  // must outlive the writer.
  structure = std::make_unique<TDBTableStruct>();
  structure->SetDBObjectFactory(&db.Factory);
  structure->TableName = table;
  // FillStruct reads the table as it exists, so the table must be created before this is called.
  structure->FillStruct();
  structure->LoadType = loadType;
  structure->Key = "id";
  auto writer = std::make_unique<TDacDBWriter>();
  writer->SetConnection(&db.Connection());
  writer->SetTableStruct(structure.get());
  return writer;
}

TWriteDb::TWriteDb(const TDacTarget& target) : Target(target), Folder("tallowin-db"), Factory(FactoryKindOf(target)) {
  target.Setup(Connection(), Folder.Path());
  Connection().Connect();
}

void TWriteDb::Exec(const std::string& sql) { Connection().ExecSQL(sql); }

void TWriteDb::DropTable(const std::string& table) {
  // Dropping a table that is not there throws; swallowing that lets SetUp and TearDown drop
  // without checking.
  try {
    Connection().ExecSQL("DROP TABLE " + table);
  } catch (const EDacError&) {
  }
}

int64_t TWriteDb::Count(const std::string& table) {
  TDacQuery q(&Connection());
  q.SetSQL("SELECT COUNT(*) FROM " + table);
  q.Open();
  return q.Fields(0).AsLargeInt();
}

std::vector<std::string> TWriteDb::Rows(const std::string& sql) {
  TDacQuery q(&Connection());
  q.SetSQL(sql);
  q.Open();
  std::vector<std::string> rows;
  for (; !q.Eof(); q.Next()) {
    std::string line;
    for (int i = 0; i < q.FieldCount(); ++i) {
      if (i) line += "|";
      line += q.Fields(i).IsNull() ? std::string("NULL") : q.Fields(i).AsString();
    }
    rows.push_back(line);
  }
  return rows;
}

std::unique_ptr<TDacConnection> TWriteDb::OtherConnection() {
  auto c = std::make_unique<TDacConnection>();
  Target.Setup(*c, Folder.Path());
  c->Connect();
  return c;
}

TRowFeeder::TRowFeeder(TDacDBWriter& writer) : FWriter(writer) { FWriter.BeforeWork(); }

void TRowFeeder::Failed(const std::exception& e) {
  FResult.Errors.push_back(e.what());
  // A row-by-row writer hands over rows too when a commit failed.
  if (FWriter.IsBatchMode() || FWriter.GetErrorCount() > 0) {
    FResult.FailedRows += FWriter.GetErrorCount();
    FResult.BadRows += FWriter.GetBadRowsText();
    FResult.ErrorText = FWriter.GetErrorText();
    // The writer numbers rejected rows from the last flush; adding FFlushed makes them indexes
    // among all rows posted, e.g. row 100 after a flush of 2000 gives 2100.
    for (const TRejectedRow& row : FWriter.GetRejectedRows()) FResult.Rejected.push_back(FFlushed + row.RowNumber);
  } else {
    ++FResult.FailedRows;
  }
}

void TRowFeeder::Write(const std::vector<TRow>& rows) {
  for (const auto& row : rows) {
    FWriter.BeginRow();
    bool abandoned = false;
    for (size_t c = 0; c < row.size() && !abandoned; ++c) {
      try {
        FWriter.SetValue(static_cast<int>(c), row[c]);
      } catch (const std::exception& e) {
        FResult.Errors.push_back(e.what());
        ++FResult.FailedRows;
        abandoned = true;
      }
    }
    // An abandoned row never reaches FPosted, so later rows' indexes skip it: with two rows
    // refused, the row at place 250 is index 248.
    if (abandoned) continue;
    ++FPosted;
    try {
      FWriter.Write();
    } catch (const std::exception& e) {
      Failed(e);
    }
  }
}

void TRowFeeder::Flush() {
  try {
    FWriter.FlushBatch();
  } catch (const std::exception& e) {
    Failed(e);
  }
  // This runs even after a failed flush, so the next flush numbers from here.
  FFlushed = FPosted;
}

TWriteResult TRowFeeder::End() {
  if (FWriter.IsBatchMode()) Flush();
  // The end of the work commits what the flush left open (a Replace's one
  // transaction): its rejected rows are reported as the converter does.
  try {
    FWriter.AfterWork();
  } catch (const std::exception& e) {
    Failed(e);
  }
  return FResult;
}

TWriteResult WriteRows(TDacDBWriter& writer, const std::vector<TRow>& rows) {
  TRowFeeder feeder(writer);
  feeder.Write(rows);
  return feeder.End();
}

void WriteGoodRows(TDacDBWriter& writer, const std::vector<TRow>& rows) {
  writer.BeforeWork();
  for (const auto& row : rows) {
    writer.BeginRow();
    for (size_t c = 0; c < row.size(); ++c) writer.SetValue(static_cast<int>(c), row[c]);
    writer.Write();
  }
  writer.FlushBatch();
}

void TServerTableTest::SetUp() {
  std::string missing = DacTargetMissing(GetParam());
  // GTEST_SKIP returns from SetUp and leaves Db null, which TearDown checks.
  if (!missing.empty()) GTEST_SKIP() << missing;
  Db = std::make_unique<TWriteDb>(GetParam());
  Name = TestTableName(GetParam());
  Db->DropTable(Name);
}

void TServerTableTest::TearDown() {
  if (Db) Db->DropTable(Name);
}
