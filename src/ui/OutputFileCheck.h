#pragma once
// Before the program writes a file the user named: a file already there
// that is not of the kind written there (a workbook picked as the log, a CSV
// as the SQL script) is the user's question, with Cancel as its default.
#include <string>

#include "engine/OutputFileKinds.h"

// True when the file may be written (added to, for a log): nothing is there,
// the file is of the kind, or the user said so. replaceAgreed: the save
// dialog that chose the name asked already whether to replace the file
// (which answers for a file replaced, not for a log added to).
bool MayWriteFile(const std::string& path, TOutputFileKind kind, bool replaceAgreed = false);
