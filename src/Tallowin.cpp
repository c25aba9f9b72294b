/*
 * Runs the program. TallowinMain fixes the locale, initialises the units, registers the
 * spreadsheet formats and loads the settings. It then hands over the arguments, runs the singleton
 * that Instance creates on first use, and finalises the units in reverse order. StartWindowProgram
 * replaces the process by a sibling executable.
 */
#include "Tallowin.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/FormatSettings.h"
#include "app/Log.h"
#include "app/PasswordCipher.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "db/CancelOnInterrupt.h"
#include "db/DBDateFormatParser.h"
#include "db/DBImportSettings.h"
#include "db/DBReadSettings.h"
#include "db/OracleSettings.h"
#include "engine/DBExportSettings.h"
#include "files/BadFileCreator.h"
#include "sheet/formats/biff/BIFFFormats.h"
#include "sheet/formats/csv/CSVReader.h"
#include "sheet/formats/html/HTMLReader.h"
#include "sheet/formats/ods/OdsReader.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "sheet/formats/wiki/WikiTableReader.h"
#include "sheet/formats/xml2003/ExcelXMLReader.h"
#include "sheet/formula/ExpressionParser.h"

TTallowin* TTallowin::Instance() {
  if (!HasInstance()) {
    auto* app = new TTallowin;
    // If Construct throws, the half-built object is deleted and the exception passes to the
    // caller.
    try {
      app->Construct();
    } catch (...) {
      delete app;
      throw;
    }
    return app;
  }
  // An existing instance of another class of the chain is refused by the throw.
  auto* app = dynamic_cast<TTallowin*>(TApp::Instance());
  if (!app) throw Exception("TTallowin not create.");
  return app;
}

int TallowinMain(int argc, char** argv) {
  // Format settings follow the user's locale; once they are read, the whole
  // process returns to the C locale, so that no library misreads "1.5" and
  // no C-library message (strerror in an error text) comes out localised.
  std::setlocale(LC_ALL, "");
  InitDefaultFormatSettings();
  std::setlocale(LC_ALL, "C");

  SetApplicationName(ApplicationNameFromExe(argc > 0 ? argv[0] : "tallowin"));
  InitUtilsUnit();
  InitLogUnit();
  InitFormulaEngine();
  // The spreadsheet formats, in the order the format registry lists them.
  RegisterBIFFFormats();
  RegisterExcelXMLFormat();
  RegisterOOXMLFormat();
  RegisterOpenDocumentFormat();
  RegisterCSVFormat();
  RegisterHTMLFormat();
  RegisterWikiTableFormats();

  int status = 1;
  // Settings and registrations happen inside the try, so a failure there is reported with the
  // program name and ends with status 1, like a failed run.
  try {
    LoadPasswordCipherSettings();
    TDBExportSettings::Load();
    TDBImportSettings::Load();
    TOracleSettings::Load();
    TDBReadSettings::Load();
    RegisterDBDateFormatParsers();
    RegisterCancelOnInterrupt();
    RegisterBadFileCreator();
    TApp::SetCommandLine(argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>());
    status = TTallowin::Instance()->Run();
  } catch (const EAbort&) {
    status = 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", GetApplicationName().c_str(), ErrorReason(e).c_str());
    status = 1;
  }

  DoneFormulaEngine();
  DoneLogUnit();
  DoneUtilsUnit();
  return status;
}

int StartWindowProgram(const char* program, char** argv) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // If the link cannot be read, argv[0]'s folder is used. For argv[0] "tallowin" that folder is
  // empty, and the program is looked up in the current folder, since execv does not search PATH.
  std::string path = (ec ? std::filesystem::path(argv[0]) : self).parent_path() / program;
  execv(path.c_str(), argv);
  // errno is saved at once, before the printing can change it.
  int error = errno;
  std::fprintf(stderr,
               "%s: the window is the program %s, which cannot be started: %s. It is built beside this one: "
               "./scripts/install-deps && make (it needs Qt 6).\n",
               ApplicationNameFromExe(argv[0] ? argv[0] : "tallowin").c_str(), path.c_str(), std::strerror(error));
  return 1;
}
