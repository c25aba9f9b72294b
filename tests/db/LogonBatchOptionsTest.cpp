// Batch options with logons: each logon's check comes first, and writing
// stores the logons in the session file with the password only as the
// cipher keeps it, never in the script.
#include <gtest/gtest.h>

#include "app/FileUtils.h"
#include "app/IniFile.h"
#include "app/PasswordCipher.h"
#include "db/LogonBatchOptions.h"
#include "db/ServerDBLogonOption.h"
#include "support/TempDir.h"

namespace {
// Fixture with a SQLite source and a PostgreSQL target whose password is marked to be saved; the
// options hold both by pointer, so a test that changes Source or Target changes what Check and
// Write see.
struct LogonBatch : ::testing::Test {
  TempDir Dir{"tallowin-logon-batch"};
  TSQLiteDBLogonOption Source;
  TServerDBLogonOption Target{"PostgreSQL"};
  TLogonBatchOptions Options;

  LogonBatch() {
    Source.Database = Dir.File("source.db");
    Target.Username = "loader";
    Target.Server = "127.0.0.1";
    Target.Database = "shop";
    Target.Password = "s3cret-pw";
    Target.SavePassword = true;
    Options.SourceLogonOptions = &Source;
    Options.TargetLogonOptions = &Target;
    Options.ProgramFile = "/usr/bin/tallowin";
    Options.SessionFile = Dir.File("orders.xlf");
    Options.LogFile = Dir.File("orders.log");
    Options.BatchFile = Dir.File("orders.sh");
    // The session file already holds a [Load] section, so the first test can show that Write adds
    // the logon sections and keeps the existing keys.
    SaveFileText(Options.SessionFile, "[Load]\nConvertType=ExcelToTable\n");
  }
};
}  // namespace

TEST_F(LogonBatch, TheLogonsGoIntoTheSessionAndThePasswordOnlyEncrypted) {
  // Check must pass before Write; on failure its ErrorText is printed.
  ASSERT_TRUE(Options.Check()) << Options.ErrorText;
  Options.Write();
  std::string session = LoadFileText(Options.SessionFile);
  EXPECT_EQ(session.find("s3cret-pw"), std::string::npos);
  EXPECT_EQ(LoadFileText(Options.BatchFile).find("s3cret-pw"), std::string::npos);
  TMemIniFile ini(Options.SessionFile);
  EXPECT_EQ(ini.ReadString("Load", "ConvertType", ""), "ExcelToTable");
  EXPECT_EQ(ini.ReadString("SourceDB", "Database", ""), Source.Database);
  EXPECT_EQ(ini.ReadString("TargetDB", "Username", ""), "loader");
  // The stored value is cipher text that DecryptPassword turns back into the entered password.
  EXPECT_EQ(DecryptPassword(ini.ReadString("TargetDB", "Password", "")), "s3cret-pw");
  // Read back as the command line reads it.
  TServerDBLogonOption back("PostgreSQL");
  // LoadFromIni decrypts the stored value, so the round trip ends at the clear password.
  back.LoadFromIni(Options.SessionFile, "TargetDB");
  EXPECT_EQ(back.Password, "s3cret-pw");
}

TEST_F(LogonBatch, APasswordNotToBeSavedStaysOutOfTheSession) {
  // Write is called here without Check; with saving off the Password key reads empty.
  Target.SavePassword = false;
  Options.Write();
  TMemIniFile ini(Options.SessionFile);
  EXPECT_EQ(ini.ReadString("TargetDB", "Password", ""), "");
  EXPECT_EQ(LoadFileText(Options.SessionFile).find("s3cret-pw"), std::string::npos);
}

TEST_F(LogonBatch, AnIncompleteLogonFailsWithItsOwnTextBeforeTheFileNames) {
  // Both the log file name and the username are missing, so the test shows which of the two is
  // reported first.
  Options.LogFile.clear();
  Target.Username.clear();
  EXPECT_FALSE(Options.Check());
  ASSERT_FALSE(Target.CheckMessage.empty());
  // ErrorText is the target logon's own CheckMessage.
  EXPECT_EQ(Options.ErrorText, Target.CheckMessage);
  Target.Username = "loader";
  // Once the logon is complete, the missing log file name is reported.
  EXPECT_FALSE(Options.Check());
  EXPECT_EQ(Options.ErrorText, "Please enter log file name.");
  // Without logons only the file names count.
  Options.SourceLogonOptions = nullptr;
  Options.TargetLogonOptions = nullptr;
  Options.LogFile = Dir.File("orders.log");
  EXPECT_TRUE(Options.Check());
  Options.Write();
  // With no target logon, Write adds no TargetDB section.
  EXPECT_EQ(LoadFileText(Options.SessionFile).find("TargetDB"), std::string::npos);
}
