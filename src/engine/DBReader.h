#pragma once
// Base of the database-table and query readers.
#include <string>

#include "app/StringList.h"
#include "engine/DataReader.h"

class TDBReader : public TDataReader {
public:
  TDBReader();  // has a header: database columns always have names

  int GetRowCount() override;     // the row count field
  int GetColumnCount() override;  // number of column names
  // "From Query: " + abbreviated query text for a query, else
  // "From Table: " + [schema + "."] + table name.
  std::string GetDesc() override;
  // The per-user configuration folder + lower-case table name + "_bad.csv",
  // the name made a plain file name ("/", "\\", control characters and
  // leading dots become "_").
  std::string GetBadFileName() override;

  virtual void SetReadBuffer(int rowsPerFetch) = 0;
  virtual int GetReadBuffer() = 0;

  // "Table" for a table source; anything else is a query.
  const std::string& GetSourceKind() const { return FSourceKind; }
  void SetSourceKind(const std::string& kind) { FSourceKind = kind; }
  const std::string& GetQueryText() const { return FQueryText; }
  void SetQueryText(const std::string& text) { FQueryText = text; }
  const std::string& GetSchemaName() const { return FSchemaName; }
  void SetSchemaName(const std::string& name) { FSchemaName = name; }
  const std::string& GetTableName() const { return FTableName; }
  void SetTableName(const std::string& name) { FTableName = name; }
  void SetRowCount(int count) { FRowCount = count; }
  TStringList& ColumnNames() { return FColumnNames; }
  const TStringList& ColumnNames() const { return FColumnNames; }

protected:
  std::string FSourceKind;
  std::string FQueryText;
  std::string FSchemaName;
  std::string FTableName;
  int FRowCount = 0;
  TStringList FColumnNames;
};
