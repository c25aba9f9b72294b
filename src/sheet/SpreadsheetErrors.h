#pragma once
// Exceptions of the workbook model and its readers.
#include "app/SysUtils.h"

class ESpreadsheetError : public Exception { using Exception::Exception; };
class ESpreadsheetReadError : public ESpreadsheetError { using ESpreadsheetError::ESpreadsheetError; };
// A file beyond a read limit (a cell or a line too long, too many fields or
// sheets): when the reader that matches the file refuses it so, no other
// reader is tried.
class ESpreadsheetReadLimitError : public ESpreadsheetReadError { using ESpreadsheetReadError::ESpreadsheetReadError; };
class ESpreadsheetWriteError : public ESpreadsheetError { using ESpreadsheetError::ESpreadsheetError; };
