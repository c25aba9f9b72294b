/*
 * Raises the error of a read the record stream cannot fill, telling a short record apart from a
 * short stream.
 */
#include "sheet/formats/biff/BIFFStream.h"

#include "app/SysUtils.h"

void TsBIFFStream::Fail() const {
  // A record wholly inside the stream gives the short-record error, which worksheet handlers can
  // skip; a cut record falls to the file errors below.
  if (FInRecord && !FRecordCut) throw EBIFFShortRecord("Record shorter than its fields");
  const size_t size = FData.size();
  if (FInHeader)
    throw ESpreadsheetReadError(Format("File structure error at position %d: the workbook stream (%d bytes) ends inside "
                                       "a record header.",
                                       FHeaderAt, size));
  if (FInRecord)
    throw ESpreadsheetReadError(Format("File structure error in record 0x%.4X at position %d: the record runs past the "
                                       "end of the workbook stream (%d bytes).",
                                       FRecordId, FHeaderAt, size));
  throw ESpreadsheetReadError(
      Format("File structure error at position %d: a read past the end of the workbook stream (%d bytes).", FPosition, size));
}
