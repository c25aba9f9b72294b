/*
 * Stores the published values in file-local variables, which start false and null; each getter
 * returns what the last Publish call set.
 */
#include "AppGlobals.h"

namespace {
bool StandardDateTimeText = false;
TDBObjectFactory* SourceDB = nullptr;
TDBObjectFactory* DestDB = nullptr;
TDBConvertObjectFactory* SourceConvert = nullptr;
TDBConvertObjectFactory* DestConvert = nullptr;
}  // namespace

bool UseStandardDateTimeText() { return StandardDateTimeText; }
TDBObjectFactory* SourceDBObjectFactory() { return SourceDB; }
TDBObjectFactory* DestDBObjectFactory() { return DestDB; }
TDBConvertObjectFactory* SourceConvertObjectFactory() { return SourceConvert; }
TDBConvertObjectFactory* DestConvertObjectFactory() { return DestConvert; }

void PublishUseStandardDateTimeText(bool on) { StandardDateTimeText = on; }

// All four sides are replaced together, so passing nulls clears every one.
void PublishDBFactories(TDBObjectFactory* sourceDB, TDBObjectFactory* destDB,
                        TDBConvertObjectFactory* sourceConvert, TDBConvertObjectFactory* destConvert) {
  SourceDB = sourceDB;
  DestDB = destDB;
  SourceConvert = sourceConvert;
  DestConvert = destConvert;
}
