#pragma once
// Reads the rows of a database table or query. This product's sources are
// files: the reader is made for the database side but no load opens it.
#include <memory>
#include <string>
#include <vector>

#include "dac/DacQuery.h"
#include "dac/DacScript.h"
#include "engine/DBReader.h"

class TDBHelper;

class TDacDBReader : public TDBReader {
public:
  TDacDBReader();
  ~TDacDBReader() override;

  void Open() override;
  void Close() override;
  void OpenFirst(int rowCount) override;
  void GotoIndex(int rowIndex) override;
  bool HasNext() override;
  void Next() override;
  std::string GetColumnName(int columnIndex) override;
  std::string GetValue(int columnIndex) override;
  std::string FilteredValue(int columnIndex) override;
  void SetReadBuffer(int rowsPerFetch) override;
  int GetReadBuffer() override;

  virtual int CalcRecordCount();
  virtual void SetConnection(TDacConnection* connection);

private:
  void OpenText(const std::string& sql);
  std::string FieldText(int index) const;

  std::vector<std::string> FValues;
  std::vector<std::string> FFilteredValues;
  TDacQuery FQuery;
  TDacScript FScript;
  std::unique_ptr<TDBHelper> FDBHelper;
};
