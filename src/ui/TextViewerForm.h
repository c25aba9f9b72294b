#pragma once
// A text file shown read-only in a window of its own (its first lines, or
// the whole file).
#include <string>

class QWidget;

// Shows the file modally: count > 0 its first count lines, else all of it.
void ShowTextFile(const std::string& fileName, int count = 0);

// Shows a text read-only in a modal window; memoName names its text box.
void ShowTextWindow(QWidget* parent, const std::string& caption, const std::string& text, const char* memoName = "memText");
