#pragma once
// Exceptions of the workbook model and its readers.
#include "app/SysUtils.h"

class ESpreadsheetError : public Exception { using Exception::Exception; };
class ESpreadsheetReadError : public ESpreadsheetError { using ESpreadsheetError::ESpreadsheetError; };
// A file beyond a read limit (a text cell or line too long, too many
// fields): it is beyond it for every reader, so no other reader is tried.
class ESpreadsheetReadLimitError : public ESpreadsheetReadError { using ESpreadsheetReadError::ESpreadsheetReadError; };
class ESpreadsheetWriteError : public ESpreadsheetError { using ESpreadsheetError::ESpreadsheetError; };
