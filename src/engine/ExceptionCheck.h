#pragma once
// The error memory of window mode: after a run the executor asks for the
// exception report when error lines were logged during the run. The window
// layer registers the check; without one (command line) nothing happens.
#include <functional>
#include <string>

// Shows the report titled with the text when the error memory holds lines,
// then empties it.
using TExceptionCheckProc = std::function<void(const std::string& title)>;

void SetExceptionCheckProc(TExceptionCheckProc proc);
void CheckExceptionStat(const std::string& title);
