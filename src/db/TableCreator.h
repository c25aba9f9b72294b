#pragma once
// Turns a table description into the statements that create the table and
// its indexes, normalises and checks table, column and index names, and runs
// the statements through the side's SQL executor.
#include <memory>
#include <string>
#include <vector>

#include "app/StringList.h"

class TDBHelper;
class TSqlExecutor;
class TTableInfo;

// The column being written.
struct TFieldInfo {
  std::string Name;
  std::string DataType;
  bool NotNull = false;
  bool PrimaryKey = false;
  bool AutoIncrement = false;
  std::string DefaultValue;
};

class TTableCreator {
public:
  virtual ~TTableCreator();
  TTableCreator(const TTableCreator&) = delete;
  TTableCreator& operator=(const TTableCreator&) = delete;

  virtual void BeforeExecute(const std::string&) {}
  virtual void AfterExecute() {}
  virtual std::string GetQualifiedTableName();
  virtual std::string FormatFieldType(const std::string& type) { return type; }
  virtual std::string GetDefaultClause() = 0;
  virtual std::string GetAutoIncrementText() = 0;
  virtual std::string AddAutoIncrement(const std::string& columnText);
  virtual std::string GetTableOptionsText() { return {}; }
  virtual bool IndexNameIsTableScoped() { return true; }
  virtual void SetSqlExecutor(TSqlExecutor* executor) { FSqlExecutor = executor; }  // not owned
  virtual int GetMaxTableNameLength() { return 255; }
  virtual int GetMaxFieldNameLength() { return 255; }
  virtual std::string NormalizeName(const std::string& name) { return name; }
  virtual bool SupportsAutoIncrement() { return false; }
  virtual bool SupportsDefault() { return true; }
  virtual bool SupportsNotNull() { return true; }
  virtual bool SupportsIndexes() { return true; }

  void SetTableInfo(TTableInfo* info) { FTableInfo = info; }  // not owned
  // Marks the key columns NOT NULL, builds the CREATE TABLE text and the index statements.
  void BuildSql();
  // The table statement and every index statement, each ended by ";" on a
  // line of its own, so that the script splits into all of them.
  std::string GetSqlText() const;
  bool Execute(const std::string& sql);

  std::string NormalizeTableName(const std::string& name);
  std::string NormalizeFieldName(const std::string& name);
  // "" when acceptable, else the message.
  std::string CheckTableName(const std::string& name);
  std::string CheckFieldName(const std::string& name);
  std::string CheckIndexName(const std::string& name);

  const std::string& GetDefaultFieldType() const { return FDefaultFieldType; }
  const TStringList& GetFieldTypeNames() const { return FFieldTypeNames; }
  const TStringList& GetFieldTypeModes() const { return FFieldTypeModes; }
  const TStringList& GetLobTypeNames() const { return FLobTypeNames; }
  const std::string& GetTableSql() const { return FSqlText; }
  const TStringList& GetIndexSqls() const { return FIndexSqls; }
  const TStringList& GetUniqueFieldNames() const { return FUniqueFieldNames; }
  TDBHelper* GetDBHelper() const { return FDBHelper.get(); }

protected:
  TTableCreator();
  // The construction steps that need the subclass: run by every concrete
  // class at the end of its constructor.
  void Initialize();
  // A default text that is a plain number goes into a default clause as it
  // is; anything else becomes a string literal, so no default can end the clause.
  static bool IsPlainNumber(const std::string& s);
  virtual void CreateDBHelper() = 0;
  virtual void FillFieldTypes() = 0;
  virtual void FillLobTypes() = 0;

  std::string FSqlText;
  TStringList FIndexSqls;
  std::vector<std::string> FQuoteChars;
  std::vector<std::string> FInvalidChars;
  std::vector<std::string> FSeparators;
  std::vector<std::string> FWideSeparators;
  TTableInfo* FTableInfo = nullptr;
  TFieldInfo FFieldInfo;
  TSqlExecutor* FSqlExecutor = nullptr;
  std::unique_ptr<TDBHelper> FDBHelper;
  TStringList FUniqueFieldNames;
  std::string FDefaultFieldType;
  TStringList FFieldTypeNames;
  TStringList FFieldTypeModes;
  TStringList FLobTypeNames;

private:
  std::string Normalize(const std::string& name, int maximumLength, bool nested);
  std::string CheckName(const std::string& name, const char* what, int maximumLength);
  void MarkKeyColumns();
  void BuildTableSql();
  void BuildIndexSqls();
};
