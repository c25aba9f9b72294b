#pragma once
// Exceptions of the workbook model and its readers.
#include "app/SysUtils.h"

class ESpreadsheetError : public Exception { using Exception::Exception; };
class ESpreadsheetReadError : public ESpreadsheetError { using ESpreadsheetError::ESpreadsheetError; };
// A file beyond a read limit (a cell or a line too long, too many fields or
// sheets): when the reader that matches the file refuses it so, no other
// reader is tried.
class ESpreadsheetReadLimitError : public ESpreadsheetReadError { using ESpreadsheetReadError::ESpreadsheetReadError; };
// A file encrypted with a password (an .xls with a FILEPASS record, an
// encrypted .xlsx, an .ods with encrypted parts): no reader can read it, and
// the read says so rather than trying the others.
class ESpreadsheetEncryptedError : public ESpreadsheetReadError {
  using ESpreadsheetReadError::ESpreadsheetReadError;
};
// The refusal of an encrypted file.
inline std::string EncryptedFileText(const std::string& fileName, std::string_view how) {
  return Format("\"%s\" is password-protected (%s): it cannot be read without its password. Save it without a "
                "password to load it.",
                fileName, how);
}
class ESpreadsheetWriteError : public ESpreadsheetError { using ESpreadsheetError::ESpreadsheetError; };
