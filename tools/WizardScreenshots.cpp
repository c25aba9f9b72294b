// Walks the 1-file-to-1-table wizard over examples/customers.xlsx into an
// SQLite database of its own and writes a PNG of each page:
//   tallowin-screenshots <examples folder> <output folder>
#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Corbelo.h"
#include "Screenshots.h"
#include "app/AppGlobals.h"
#include "app/App.h"
#include "dac/DacConnection.h"
#include "db/DBConvertObjectFactory.h"
#include "db/DBObjectFactory.h"
#include "engine/ConvertTypeOptions.h"
#include "engine/CorbeloSessionObjectFactory.h"
#include "engine/SessionManager.h"
#include "files/BadFileCreator.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "ui/ConvertWizard.h"
#include "ui/FileNameEdit.h"
#include "ui/OpenExcelDlg.h"
#include "ui/OutputDlg.h"
#include "ui/Prompter.h"
#include "ui/SessionUI.h"
#include "ui/SummaryDlg.h"
#include "ui/WizardDlg.h"

namespace fs = std::filesystem;

namespace {
std::map<std::string, TScreenshotFunction>& Registered() {
  static std::map<std::string, TScreenshotFunction> functions;
  return functions;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Shoot(TConvertWizard& wizard, const fs::path& folder, int step) {
  SaveScreenshot(*wizard.Dialog(), folder, std::to_string(step + 1) + "-" + wizard.StepNames()[step]);
}
}  // namespace

bool RegisterScreenshots(const char* name, TScreenshotFunction function) {
  Registered()[name] = function;
  return true;
}

void SaveScreenshot(QWidget& widget, const fs::path& out, const std::string& name) {
  QTest::qWait(200);
  std::string file_name = name + ".png";
  for (char& c : file_name)
    if (c == ' ') c = '-';
  fs::path file = out / file_name;
  if (!widget.grab().save(QString::fromStdString(file.string()))) throw std::runtime_error("cannot write " + file.string());
  std::printf("%s\n", file.string().c_str());
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <examples folder> <output folder>\n", argv[0]);
    return 2;
  }
  fs::path examples = fs::absolute(argv[1]);
  fs::path out = fs::absolute(argv[2]);
  fs::remove_all(out);
  fs::create_directories(out / "home");
  setenv("TALLOWIN_HOME", (out / "home").c_str(), 1);
  QApplication app(argc, argv);
  QApplication::setFont(QFont("DejaVu Sans", 9));
  RegisterOOXMLFormat();
  RegisterBadFileCreator();
  try {
    TApp::SetGuiModeForTesting(true);
    TDBObjectFactory db("SQLite");
    db.GetConnection()->SetDatabase((out / "demo.db").string());
    db.GetConnection()->Connect();
    std::string script = ReadText(examples / "create-tables.sql");
    for (size_t start = 0, end; (end = script.find(';', start)) != std::string::npos; start = end + 1)
      db.GetConnection()->ExecSQL(script.substr(start, end - start));
    TDBConvertObjectFactory convert;
    convert.SetConnection(db.GetConnection());
    PublishDBFactories(nullptr, &db, nullptr, &convert);
    TCorbeloSessionObjectFactory sessions;
    RegisterProductModelMakers();
    SetSessionObjectFactory(&sessions);
    TSessionManager manager;
    SetSessionManager(&manager);
    TSessionUIRegistration ui;
    TScriptedPrompter prompter;
    SetPrompter(&prompter);

    auto wizard = TConvertWizardFactory::NewWizard(TConvertTypeOptions::CreateByConvertType("ExcelToTable"));
    wizard->Start();
    auto* open = dynamic_cast<TOpenExcelDlg*>(wizard->Pages()[0]);
    open->edtDataFile->SetFileName((examples / "customers.xlsx").string());
    Shoot(*wizard, out, 0);
    open->NextButton()->click();
    Shoot(*wizard, out, 1);
    wizard->CurrentPage()->NextButton()->click();
    if (!dynamic_cast<TSummaryDlg*>(wizard->CurrentPage())) throw std::runtime_error("the target page did not pass");
    dynamic_cast<TSummaryDlg*>(wizard->CurrentPage())->edtLogFile->SetFileName((out / "run.log").string());
    Shoot(*wizard, out, 2);
    wizard->CurrentPage()->NextButton()->click();
    auto* output = dynamic_cast<TOutputDlg*>(wizard->CurrentPage());
    if (!QTest::qWaitFor([&] { return !output->IsArmed() && !output->IsRunning(); }, 60000))
      throw std::runtime_error("the load did not end");
    Shoot(*wizard, out, 3);
    wizard->Close();
    TScreenshotContext context{examples, out, &db};
    for (const auto& [name, function] : Registered()) function(context);
    SetPrompter(nullptr);
    SetSessionManager(nullptr);
    SetSessionObjectFactory(nullptr);
    PublishDBFactories(nullptr, nullptr, nullptr, nullptr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tallowin-screenshots: %s\n", e.what());
    return 1;
  }
  return 0;
}
