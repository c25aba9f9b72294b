/*
 * Tests the most-recently-used list kept in a file: new items go on top, the list is capped at the
 * size given to the constructor, each change is saved so a new store on the same path reads the
 * same items, and a failed save throws to the caller.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/MRUListFileStore.h"
#include "app/SysUtils.h"
#include "support/TempDir.h"

using Items = std::vector<std::string>;

TEST(MRUListFileStore, NewestFirstCappedAndSavedOnEveryChange) {
  TempDir dir;
  std::string path = dir.File("saved_tasks.txt");
  TMRUListFileStore store(path, 3);
  EXPECT_EQ(store.Count(), 0);
  for (const char* item : {"a.xlf", "b.xlf", "c.xlf", "d.xlf"}) store.Add(item);
  // With a cap of 3, the oldest item "a.xlf" is dropped.
  EXPECT_EQ(store.Items().Items(), (Items{"d.xlf", "c.xlf", "b.xlf"}));
  EXPECT_EQ(store.GetItem(0), "d.xlf");

  store.Add("C.XLF");  // no search for an equal item: a second copy goes on top
  EXPECT_EQ(store.Items().Items(), (Items{"C.XLF", "d.xlf", "c.xlf"}));
  // Contains ignores case; "b.xlf" was pushed out by the second copy.
  EXPECT_TRUE(store.Contains("c.xlf"));
  EXPECT_TRUE(store.Contains("D.xlf"));
  EXPECT_FALSE(store.Contains("b.xlf"));

  // Deleting index 1 removes "d.xlf", and the reload shows the change was saved.
  store.Delete(1);
  TMRUListFileStore reloaded(path, 3);
  EXPECT_EQ(reloaded.Items().Items(), (Items{"C.XLF", "c.xlf"}));
}

TEST(MRUListFileStore, ReadsAnExistingFileOneItemALine) {
  TempDir dir;
  std::string path = dir.File("recent_oracle_list.txt");
  WriteFileText(path, "\xEF\xBB\xBFscott@orcl\r\nhr@xe\n");
  TMRUListFileStore store(path, 5);
  // CRLF and LF both end an item, and the bytes before the first item are not part of it.
  EXPECT_EQ(store.Items().Items(), (Items{"scott@orcl", "hr@xe"}));
}

TEST(MRUListFileStore, SaveErrorsReachTheCaller) {
  TempDir dir;
  TMRUListFileStore store(dir.File("missing/list.txt"), 5);
  EXPECT_THROW(store.Add("x"), EInOutError);
}
