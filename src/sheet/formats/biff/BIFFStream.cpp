#include "sheet/formats/biff/BIFFStream.h"

void TsBIFFStream::Fail() const {
  if (FInRecord && !FRecordCut) throw EBIFFShortRecord("Record shorter than its fields");
  throw ESpreadsheetReadError("Stream read error");
}
