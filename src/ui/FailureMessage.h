#pragma once
// Failures the user can act on (a refused logon, the server's error, a file
// or workbook that cannot be read, a failed download, a load that rejected
// rows) are told as a plain message: what happened and what to do. The
// exception report is for faults of the program itself.
#include <exception>
#include <string>

// The message for a failure the user can act on; "" for a fault of the program.
std::string UserFailureMessage(const std::exception& error);
// A failure the user can act on: logged, shown as a message, true. A fault
// of the program: false, nothing done.
bool ShowUserFailure(const std::exception& error);

// What a load that logged errors tells at its end. firstError: the first
// row's error as the run page shows it ("" when no row was rejected);
// rejected: the rows rejected; logged: the error lines of the run.
std::string LoadFailureMessage(const std::string& firstError, int rejected, const std::string& logged);
