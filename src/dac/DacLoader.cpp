/*
 * Checks the loader's connection and table name, opens the set when closed, and passes it to the
 * session's BulkLoad while a TCall for the connection exists.
 */
#include "dac/DacLoader.h"

#include "dac/DacDataSet.h"
#include "dac/DacError.h"
#include "dac/DacSession.h"

TDacLoader::TDacLoader() = default;

TDacLoader::TDacLoader(TDacConnection* connection) { SetConnection(connection); }

int64_t TDacLoader::LoadFromDataSet(TDacDataSet& data) {
  if (!Connection()) throw EDacError("The loader has no connection.");
  if (FTableName.empty()) throw EDacError("The loader has no table name.");
  if (!data.Active()) data.Open();
  // An empty set returns 0 without calling the session.
  if (data.IsEmpty()) return 0;
  TDacSession& session = Connection()->Session();
  TDacConnection::TCall call(*Connection());
  return session.BulkLoad(FTableName, data);
}
