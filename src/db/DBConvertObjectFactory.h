#pragma once
// Makes the row reader, the row writer and the date-text parser of a
// conversion for one connection.
#include <memory>
#include <string>

class TDacConnection;
class TDataReader;
class TDataWriter;
class TDateFormatParser;

class TDBConvertObjectFactory {
public:
  virtual ~TDBConvertObjectFactory() = default;
  void SetConnection(TDacConnection* connection) { FConnection = connection; }  // not owned
  TDacConnection* GetConnection() const { return FConnection; }

  // A database reader whose read buffer is the configured one when it lies
  // in 1..65535, else 50.
  virtual std::unique_ptr<TDataReader> NewDataReader();
  // The Oracle writer on an Oracle connection, the database writer otherwise.
  virtual std::unique_ptr<TDataWriter> NewDataWriter();
  static std::unique_ptr<TDateFormatParser> NewDateFormatParser(const std::string& dbType);

private:
  TDacConnection* FConnection = nullptr;
};
