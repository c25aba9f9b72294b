#pragma once
// A text file shown read-only in a window of its own (its first lines, or
// the whole file).
#include <string>

// Shows the file modally: count > 0 its first count lines, else all of it.
void ShowTextFile(const std::string& fileName, int count = 0);
