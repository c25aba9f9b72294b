// The "Options" dialog: what it shows from config.ini and what OK writes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include <filesystem>

#include "app/AppSettings.h"
#include "app/IniFile.h"
#include "app/Utils.h"
#include "db/DBImportSettings.h"
#include "db/DBObjectFactory.h"
#include "db/OracleSettings.h"
#include "db/TableCreator.h"
#include "support/TempDir.h"
#include "ui/OracleLoadOptionDlg.h"
#include "ui/Prompter.h"
#include "ui/UiTestSupport.h"

namespace {

std::string Str(const QString& s) { return s.toStdString(); }

// Each test starts without config.ini. Teardown deletes it again and reloads both settings
// classes, so their static values do not reach the next test.
class OracleLoadOptionDlgTest : public ::testing::Test {
protected:
  void SetUp() override {
    UiApp();
    SetPrompter(&Prompter);
    std::filesystem::create_directories(GetConfigFolder());
    std::filesystem::remove(GetConfigIniPath());
  }
  void TearDown() override {
    SetPrompter(nullptr);
    std::filesystem::remove(GetConfigIniPath());
    TOracleSettings::Load();
    TDBImportSettings::Load();
  }
  static std::string Config(const std::string& section, const std::string& key) {
    TMemIniFile ini(GetConfigIniPath());
    return ini.ReadString(section, key, "<none>");
  }
  TScriptedPrompter Prompter;
};

TEST_F(OracleLoadOptionDlgTest, ShowsTheOlderLanguageKeyAndSavesAllThreeSettings) {
  // The language is read from the [Load] section, and OK writes it back under [Oracle].
  WriteFileText(GetConfigIniPath(), "[Load]\nNLS_DATE_LANGUAGE=GERMAN\n");
  TOracleSettings::Load();
  TDBImportSettings::Load();
  TOracleLoadOptionDlg dialog;
  EXPECT_EQ(Str(dialog.windowTitle()), "Options");
  EXPECT_EQ(Str(dialog.cbbNLS_DATE_LANGUAGE->currentText()), "GERMAN");
  // The dialog offers 10 languages.
  EXPECT_EQ(dialog.cbbNLS_DATE_LANGUAGE->count(), 10);
  // The target kind is Oracle: its column types, nvarchar2(255) by default.
  EXPECT_EQ(Str(dialog.cbbDefaultFieldType->currentText()), "nvarchar2(255)");
  EXPECT_GE(dialog.cbbDefaultFieldType->findText("varchar2(255)"), 0);
  EXPECT_EQ(Str(dialog.cbbDecimalSeparator->currentText()), ".");

  dialog.cbbDefaultFieldType->setCurrentText("varchar2(255)");
  dialog.cbbDecimalSeparator->setCurrentText(",");
  dialog.btnOKBtn->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Config("Oracle", "NLS_DATE_LANGUAGE"), "GERMAN");
  EXPECT_EQ(Config("DBImport", "DecimalSeparator"), ",");
  EXPECT_EQ(Config("DBImport", "DefaultFieldType"), "varchar2(255)");
  // OK updates the in-memory setting as well as the file.
  EXPECT_EQ(TDBImportSettings::DecimalSeparator(), ',');
  // New table designs use the chosen type.
  EXPECT_EQ(TDBObjectFactory::NewTableCreator("Oracle")->GetDefaultFieldType(), "varchar2(255)");
}

TEST_F(OracleLoadOptionDlgTest, AnUnknownLanguageIsShownUnselectedAndAnUnsafeOneIsRefused) {
  TOracleSettings::SetNLS_DATE_LANGUAGE("LATIN");
  TOracleLoadOptionDlg dialog;
  // "LATIN" is not among the offered languages, so nothing is selected.
  EXPECT_EQ(dialog.cbbNLS_DATE_LANGUAGE->currentIndex(), -1);
  // Text with quotes and semicolons is refused with one message. The setting stays "LATIN" and no
  // config.ini is written.
  dialog.cbbNLS_DATE_LANGUAGE->setCurrentText("FRENCH'; DROP TABLE t; --");
  dialog.btnOKBtn->click();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(Prompter.Messages().size(), 1u);
  EXPECT_EQ(Prompter.Messages()[0], "Invalid NLS_DATE_LANGUAGE: FRENCH'; DROP TABLE t; --");
  EXPECT_EQ(TOracleSettings::NLS_DATE_LANGUAGE(), "LATIN");
  EXPECT_FALSE(std::filesystem::exists(GetConfigIniPath()));
}

// Cancel writes nothing and changes nothing, even with "," typed.
TEST_F(OracleLoadOptionDlgTest, CancelAndAnEmptySeparatorChangeNothing) {
  TDBImportSettings::SetDecimalSeparator('.');
  {
    TOracleLoadOptionDlg dialog;
    dialog.cbbDecimalSeparator->setCurrentText(",");
    dialog.btnCancelBtn->click();
    EXPECT_FALSE(std::filesystem::exists(GetConfigIniPath()));
    EXPECT_EQ(TDBImportSettings::DecimalSeparator(), '.');
  }
  TOracleLoadOptionDlg dialog;
  // An empty separator keeps '.', and OK writes '.' to the file.
  dialog.cbbDecimalSeparator->setCurrentText("");
  dialog.btnOKBtn->click();
  EXPECT_EQ(TDBImportSettings::DecimalSeparator(), '.');
  EXPECT_EQ(Config("DBImport", "DecimalSeparator"), ".");
}

TEST_F(OracleLoadOptionDlgTest, ASeparatorOtherThanAPointOrACommaIsRefusedAndNotSaved) {
  // Once, "comma" was saved as its first letter and read 1.234 as 1234.
  TDBImportSettings::SetDecimalSeparator('.');
  // A word, another single character and two characters are each refused with one message. Nothing
  // is written.
  for (const char* typed : {"comma", ";", ".,"}) {
    SCOPED_TRACE(typed);
    Prompter.ClearQuestions();
    TOracleLoadOptionDlg dialog;
    dialog.cbbDecimalSeparator->setCurrentText(typed);
    dialog.btnOKBtn->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(Prompter.Messages().size(), 1u);
    EXPECT_EQ(Prompter.Messages()[0],
              "\"" + std::string(typed) + "\" is no decimal separator. The accepted values are: \".\" or \",\".");
    EXPECT_EQ(TDBImportSettings::DecimalSeparator(), '.');
    EXPECT_FALSE(std::filesystem::exists(GetConfigIniPath()));
  }
}

TEST_F(OracleLoadOptionDlgTest, ASeparatorConfigIniHoldsThatIsNeitherIsRefusedUntilOneIsChosen) {
  // With "comma" in config.ini, the check throws a message that names the section, the key, the
  // file and the accepted values.
  WriteFileText(GetConfigIniPath(), "[DBImport]\nDecimalSeparator=comma\n");
  TDBImportSettings::Load();
  std::string refusal;
  try {
    TDBImportSettings::CheckDecimalSeparator();
  } catch (const std::exception& e) {
    refusal = e.what();
  }
  EXPECT_EQ(refusal, "Unknown value \"comma\" of the key \"DecimalSeparator\" in the section [DBImport] of " +
                         GetConfigIniPath() + ". The accepted values are: \".\" or \",\".");
  // The dialog mends it.
  TOracleLoadOptionDlg dialog;
  // Choosing "," and pressing OK overwrites the bad value, after which the check passes.
  dialog.cbbDecimalSeparator->setCurrentText(",");
  dialog.btnOKBtn->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_NO_THROW(TDBImportSettings::CheckDecimalSeparator());
  EXPECT_EQ(Config("DBImport", "DecimalSeparator"), ",");
}

TEST_F(OracleLoadOptionDlgTest, TheDateLanguageIsOfferedForAnOracleTargetOnly) {
  // An SQLite target: the language box is hidden, its text is not checked, and no [Oracle] key is
  // written.
  TUiEnvironment env(DacTargetNamed("SQLite"));
  SetPrompter(&Prompter);
  TOracleSettings::SetNLS_DATE_LANGUAGE("GERMAN");
  TOracleLoadOptionDlg dialog;
  EXPECT_FALSE(dialog.OffersDateLanguage());
  dialog.show();
  EXPECT_FALSE(dialog.cbbNLS_DATE_LANGUAGE->isVisible());
  dialog.cbbNLS_DATE_LANGUAGE->setCurrentText("not a language");
  dialog.btnOKBtn->click();
  EXPECT_TRUE(Prompter.Messages().empty());
  EXPECT_EQ(Config("Oracle", "NLS_DATE_LANGUAGE"), "<none>");  // the Oracle settings are left alone
  EXPECT_EQ(TOracleSettings::NLS_DATE_LANGUAGE(), "GERMAN");
}

}  // namespace
