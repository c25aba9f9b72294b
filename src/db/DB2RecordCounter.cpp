/*
 * Reads the DB2 version once, at construction, from sysibm.sysversions, and answers whether it
 * starts with 6. An empty version never counts as version 6.
 */
#include "db/DB2RecordCounter.h"

#include "dac/DacQuery.h"

TDB2RecordCounter::TDB2RecordCounter(TDacConnection* connection)
    : FQuery(std::make_unique<TDacQuery>(connection)) {
  FQuery->SetSQL("select VERSIONNUMBER from sysibm.sysversions");
  FQuery->Open();
  if (!FQuery->Eof()) FVersion = FQuery->Fields(0).AsString();
  FQuery->Close();
}

TDB2RecordCounter::~TDB2RecordCounter() = default;

bool TDB2RecordCounter::IsVersion6() const { return !FVersion.empty() && FVersion.front() == '6'; }
