/*
 * Checks TMemoryDestOptions as a holder of per-field destination settings. Adding items fills the
 * DateFormats and NullIfs name lists and the per-item flags, and clearing empties every list.
 * Equality compares field names and NULLIF texts. PrepareConvert builds one writer that carries
 * the field names.
 */
#include <gtest/gtest.h>

#include "SessionTestSupport.h"

TEST(DestOptions, ItemsKeepDateFormatsOnlyForDateFields) {
  TMemoryDestOptions dest;
  dest.AddDestItem({"dWhen", "yyyy-mm-dd", "", false});
  dest.AddDestItem({"name", "yyyy-mm-dd", "N/A", true});
  dest.AddLoadedDestItem({"loaded", "dd.mm.yyyy", "", false});
  dest.AddDestItem({"dEmpty", "", "-", false});
  EXPECT_EQ(dest.DestFieldCount(), 4);
  EXPECT_EQ(dest.GetDestDateFormat(0), "yyyy-mm-dd");
  EXPECT_EQ(dest.GetDestDateFormat(1), "");  // not a date field
  EXPECT_EQ(dest.GetDestNullIf(1), "N/A");
  EXPECT_TRUE(dest.IsDestItemFlagged(1));
  EXPECT_FALSE(dest.IsDestItemFlagged(0));
  EXPECT_EQ(dest.GetDestDateFormat(2), "dd.mm.yyyy");  // read from a file: kept as it is
  EXPECT_EQ(dest.GetDestNullIf(3), "-");
  // Only two entries remain: "name" loses its format as a field that is not a date, and "dEmpty"
  // brings none, so nothing is stored for either; the entries keep the order of adding.
  EXPECT_EQ(dest.DateFormats, (TStringList{"dWhen=yyyy-mm-dd", "loaded=dd.mm.yyyy"}));

  // Storing under a name again replaces the value.
  dest.AddDestItem({"dWhen", "dd/mm/yyyy", "", false});
  EXPECT_EQ(dest.DateFormats.Values("dWhen"), "dd/mm/yyyy");
  dest.ClearDestItems();
  EXPECT_EQ(dest.DestFieldCount(), 0);
  EXPECT_TRUE(dest.DateFormats.Empty() && dest.NullIfs.Empty() && dest.NumericFieldNames.Empty());
}

TEST(DestOptions, EqualityIgnoresNumericFlagsAndItemFlags) {
  TMemoryDestOptions a;
  TMemoryDestOptions b;
  a.AddDestItem({"x", "", "", true});
  b.AddDestItem({"x", "", "", false});
  b.IsNTo1Mode = true;
  // Equal although the item flags and IsNTo1Mode differ.
  EXPECT_TRUE(a.IsEqual(b));
  b.AddDestItem({"y", "", "", false});
  EXPECT_FALSE(a.IsEqual(b));
  a.AddDestItem({"y", "", "NULL", false});
  EXPECT_FALSE(a.IsEqual(b));  // NULLIF texts differ
}

TEST(DestOptions, PrepareConvertCreatesTheWritersOnceAndChoosesOne) {
  TMemoryDestOptions dest;
  EXPECT_EQ(dest.GetDataWriter(), nullptr);
  dest.AddDestItem({"x", "", "", false});
  dest.PrepareConvert();
  dest.PrepareConvert();
  // The second PrepareConvert finds the writer already made and builds no other.
  EXPECT_EQ(dest.WriterCreations, 1);
  ASSERT_EQ(dest.GetDataWriter(), dest.Writer());
  EXPECT_EQ(dest.GetDataWriter()->GetFieldNames(), (TStringList{"x"}));
}
