#pragma once
// Process-wide values the application object publishes while it exists: set
// as it is built, cleared as it is freed (none before and after). The layers
// above read them instead of reaching into the application object.
class TDBObjectFactory;
class TDBConvertObjectFactory;

// True when date, time and date-time column values read from a database take
// the fixed standard texts instead of the column's own text.
bool UseStandardDateTimeText();
// The source and target sides' factories; none where a side has no database.
TDBObjectFactory* SourceDBObjectFactory();
TDBObjectFactory* DestDBObjectFactory();
TDBConvertObjectFactory* SourceConvertObjectFactory();
TDBConvertObjectFactory* DestConvertObjectFactory();

// Called by the application object only.
void PublishUseStandardDateTimeText(bool on);
void PublishDBFactories(TDBObjectFactory* sourceDB, TDBObjectFactory* destDB,
                        TDBConvertObjectFactory* sourceConvert, TDBConvertObjectFactory* destConvert);
