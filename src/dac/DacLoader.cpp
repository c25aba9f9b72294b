#include "dac/DacLoader.h"

#include "dac/DacDataSet.h"
#include "dac/DacError.h"
#include "dac/DacSession.h"

TDacLoader::TDacLoader() = default;

TDacLoader::TDacLoader(TDacConnection* connection) { SetConnection(connection); }

TDacLoader::~TDacLoader() {
  if (FConnection) FConnection->RemoveClient(this);
}

void TDacLoader::SetConnection(TDacConnection* connection) {
  if (connection == FConnection) return;
  if (FConnection) FConnection->RemoveClient(this);
  FConnection = connection;
  if (FConnection) FConnection->AddClient(this);
}

int64_t TDacLoader::LoadFromDataSet(TDacDataSet& data) {
  if (!FConnection) throw EDacError("The loader has no connection.");
  if (FTableName.empty()) throw EDacError("The loader has no table name.");
  if (!data.Active()) data.Open();
  if (data.IsEmpty()) return 0;
  return FConnection->Session().BulkLoad(FTableName, data);
}
