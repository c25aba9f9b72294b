// The product's application object: one instance, the family's session
// factory published while it lives, and the command-line branch.
#include <gtest/gtest.h>

#include "Tallowin.h"
#include "app/SysUtils.h"
#include "engine/ConvertSessionObjectFactory.h"
#include "engine/SessionManager.h"

namespace {
// Each test starts from no application object and an empty command line: TearDown deletes any
// instance a failed test left, which also withdraws the factory and session manager it published.
class Tallowin : public ::testing::Test {
protected:
  void TearDown() override {
    if (TApp::HasInstance()) delete TApp::Instance();
    TApp::SetCommandLine({});
  }
};
}  // namespace

TEST_F(Tallowin, InstanceIsCreatedOnceAndPublishesTheFamilyObjects) {
  TApp::SetCommandLine({});
  TTallowin* app = TTallowin::Instance();
  EXPECT_EQ(TTallowin::Instance(), app);
  EXPECT_EQ(TConvertApp::Instance(), app);
  EXPECT_EQ(app->GetSourceDBType(), "");
  EXPECT_EQ(app->GetDestDBType(), "Oracle");
  ASSERT_NE(GetSessionObjectFactory(), nullptr);
  EXPECT_TRUE(GetSessionObjectFactory()->IsSessionFile("load.xlf"));
  EXPECT_TRUE(GetSessionObjectFactory()->IsSessionFile("folder.xln"));
  // The session-file check is case-sensitive: the same name in capitals is not a session file.
  EXPECT_FALSE(GetSessionObjectFactory()->IsSessionFile("load.XLF"));
  EXPECT_EQ(GetSessionManager(), app->GetSessionManager());
  delete app;
  EXPECT_EQ(GetSessionObjectFactory(), nullptr);
  EXPECT_EQ(GetSessionManager(), nullptr);
}

TEST_F(Tallowin, CommandLineRunEndsWithFailureUntilSessionsRunFromIt) {
  TApp::SetCommandLine({"session=x.xlf", "password=secret"});
  // Run ends the command-line branch by deleting the instance itself, so TearDown finds none left.
  EXPECT_EQ(TTallowin::Instance()->Run(), 1);
  EXPECT_FALSE(TApp::HasInstance());
}

// Values of keys such as Password or ssh_password, in either letter case, become six asterisks;
// other arguments pass unchanged.
TEST(CommandLineForLog, MasksPasswordValues) {
  EXPECT_EQ(CommandLineForLog({"session=a.xlf", "Password=secret", "ssh_password=x", "server=db"}),
            "session=a.xlf Password=****** ssh_password=****** server=db");
}
