#include "sheet/formats/biff/BIFFStream.h"

#include "sheet/SpreadsheetErrors.h"

void TsBIFFStream::FailRead() { throw ESpreadsheetReadError("Stream read error"); }
