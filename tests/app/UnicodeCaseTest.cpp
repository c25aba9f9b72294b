// Texts compared without letter case in any script.
#include <gtest/gtest.h>

#include "app/UnicodeCase.h"

TEST(UnicodeCase, FoldsLettersOfEveryScript) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"Übersicht", "übersicht", true},
      {"ÄPFEL", "äpfel", true},
      {"Straße", "STRASSE", true},          // sharp s folds to two letters
      {"ΣΟΦΟΣ", "σοφος", true},             // final sigma
      {"Ärger", "Arger", false},            // accents are letters of their own
      {"Test", "Tests", false},
      {"a\xFF" "b", "A\xFF" "B", true},     // a byte that is no UTF-8 stays
  };
  for (const auto& c : cases) EXPECT_EQ(SameTextFolded(c.a, c.b), c.same) << c.a << " / " << c.b;
  EXPECT_EQ(FoldCase("Übersicht ΣΟΦΟΣ"), "übersicht σοφοσ");
}
