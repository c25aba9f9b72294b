#pragma once
// A target database as the writers see it: the side's object factory logged
// on to one of the data-access test databases, with helpers to run SQL and
// read a table back as text.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dac/DacTestSupport.h"
#include "db/DBObjectFactory.h"
#include "db/DBTableStruct.h"
#include "db/DacDBWriter.h"
#include "support/TempDir.h"

// The kind the factory is made for ("ODBC" for the ODBC targets).
std::string FactoryKindOf(const TDacTarget& target);

struct TWriteDb {
  explicit TWriteDb(const TDacTarget& target);
  TDacTarget Target;
  TempDir Folder;
  TDBObjectFactory Factory;
  TDacConnection& Connection() { return *Factory.GetConnection(); }
  void Exec(const std::string& sql);
  void DropTable(const std::string& table);
  int64_t Count(const std::string& table);
  // Each row's values as text joined by "|" (NULL as "NULL").
  std::vector<std::string> Rows(const std::string& sql);
  // A second connection to the same database.
  std::unique_ptr<TDacConnection> OtherConnection();
};

// A test on each target with a table name of its own (dropped before and
// after); skipped when the target's server is not there. A subclass's SetUp
// calls this one first and returns when IsSkipped().
class TServerTableTest : public ::testing::TestWithParam<TDacTarget> {
protected:
  void SetUp() override;
  void TearDown() override;
  std::unique_ptr<TWriteDb> Db;
  std::string Name;
};

// A writer of the table as the database has it, for a load type, keyed on
// "id"; the structure is kept in the given holder.
std::unique_ptr<TDacDBWriter> TableWriter(TWriteDb& db, std::unique_ptr<TDBTableStruct>& structure,
                                          const std::string& table, const std::string& loadType);

// Values of one row, by field order.
using TRow = std::vector<std::string>;

struct TWriteResult {
  std::vector<std::string> Errors;  // messages of failed Write and FlushBatch calls
  int FailedRows = 0;               // the writer's failed-row counts of those failures
  std::string BadRows;              // the writer's rejected-rows texts
  std::string ErrorText;            // the writer's error text after the last failure
  // The rows the writer handed back as rejected, by their index among the
  // rows given to Write (from the numbers it tells them by, as the
  // converter reads them).
  std::vector<int> Rejected;
};

// Drives the writer as the converter does: BeforeWork, per row BeginRow,
// SetValue per column and Write, FlushBatch in batch mode, AfterWork.
// SetValue failures abandon the row, as the converter does; failures of
// Write, FlushBatch and AfterWork are collected. A test that acts between
// rows gives them a part at a time.
class TRowFeeder {
public:
  explicit TRowFeeder(TDacDBWriter& writer);  // BeforeWork
  void Write(const std::vector<TRow>& rows);
  // The flush the converter makes at the end of each source, also of a
  // row-by-row writer.
  void Flush();
  TWriteResult End();  // the flush and AfterWork

private:
  void Failed(const std::exception& e);
  TDacDBWriter& FWriter;
  TWriteResult FResult;
  // Rows given to Write, and those of them before the last flush: the
  // writer numbers its rejected rows from the last flush.
  int FPosted = 0;
  int FFlushed = 0;
};
TWriteResult WriteRows(TDacDBWriter& writer, const std::vector<TRow>& rows);
// BeforeWork, the rows (none may fail) and FlushBatch; the work stays open.
void WriteGoodRows(TDacDBWriter& writer, const std::vector<TRow>& rows);
