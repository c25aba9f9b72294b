#pragma once
// Exceptions of the workbook model and its readers.
#include "app/SysUtils.h"

class ESpreadsheetError : public Exception { using Exception::Exception; };
class ESpreadsheetReadError : public ESpreadsheetError { using ESpreadsheetError::ESpreadsheetError; };
class ESpreadsheetWriteError : public ESpreadsheetError { using ESpreadsheetError::ESpreadsheetError; };
