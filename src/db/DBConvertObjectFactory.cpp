/*
 * Builds the row reader, the row writer and the date-text parser of a conversion. The reader and
 * writer are bound to the connection set on the factory. The reader's buffer comes from the read
 * settings, and the connection's provider name picks the writer's class.
 */
#include "db/DBConvertObjectFactory.h"

#include "dac/DacConnection.h"
#include "db/DBDateFormatParser.h"
#include "db/DBReadSettings.h"
#include "db/DacDBReader.h"
#include "db/DacDBWriter.h"
#include "db/OracleWriter.h"

std::unique_ptr<TDataReader> TDBConvertObjectFactory::NewDataReader() {
  auto reader = std::make_unique<TDacDBReader>();
  reader->SetConnection(FConnection);
  int buffer = TDBReadSettings::ReadBuffer();
  // A configured 0 or 70000 falls back to 50; 100 is kept as it is.
  reader->SetReadBuffer(buffer >= 1 && buffer <= 65535 ? buffer : 50);
  return reader;
}

std::unique_ptr<TDataWriter> TDBConvertObjectFactory::NewDataWriter() {
  std::unique_ptr<TDacDBWriter> writer;
  // With no connection set, the plain database writer is made.
  if (FConnection && FConnection->ProviderName() == "Oracle")
    writer = std::make_unique<TOracleWriter>();
  else
    writer = std::make_unique<TDacDBWriter>();
  // Every target is written as the product writes its Oracle target.
  writer->SetModeByLoadType(true);
  writer->SetConnection(FConnection);
  return writer;
}

std::unique_ptr<TDateFormatParser> TDBConvertObjectFactory::NewDateFormatParser(const std::string& dbType) {
  return NewDBDateFormatParser(dbType);
}
