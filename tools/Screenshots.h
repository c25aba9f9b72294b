// The screenshot tool: each window area adds a file of its own that
// registers a function taking pictures of its windows, so adding pictures
// never touches another area's file.
#pragma once

#include <filesystem>
#include <string>

class QWidget;
class TDBObjectFactory;

struct TScreenshotContext {
  std::filesystem::path examples;  // the sample workbooks and create-tables.sql
  std::filesystem::path out;       // where the pictures go
  TDBObjectFactory* db = nullptr;  // the program's target: out/demo.db, sample tables created
  QWidget* window = nullptr;       // the program's main window, logged on
};

using TScreenshotFunction = void (*)(const TScreenshotContext&);

// Called from a static object of the registering file; functions run in the
// order of their names after the wizard pictures, inside the running program.
bool RegisterScreenshots(const char* name, TScreenshotFunction function);

// Waits for the widget to settle, saves it as out/<name>.png and prints the path.
void SaveScreenshot(QWidget& widget, const std::filesystem::path& out, const std::string& name);
