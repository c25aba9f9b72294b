// The table destination's session keys and its choice of writer, without a
// target database (the structure then knows no column types).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/IniFile.h"
#include "app/SysUtils.h"
#include "db/SqlWriter.h"
#include "db/TableDestOptions.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

namespace {
// A destination field as the tests compare it; the defaulted == lets EXPECT_EQ compare vectors of
// them.
struct TField {
  std::string Name, DateFormat, NullIf;
  bool operator==(const TField&) const = default;
};

// Reads every destination field through the getters, in index order.
std::vector<TField> FieldsOf(const TTableDestOptions& o) {
  std::vector<TField> fields;
  for (int i = 0; i < o.DestFieldCount(); ++i)
    fields.push_back({o.GetDestFieldName(i), o.GetDestDateFormat(i), o.GetDestNullIf(i)});
  return fields;
}
}  // namespace

// DestFields entries are split by "|" and their parts by "*" as name, type, date format and
// NULLIF; the older Fields key takes name, type and NULLIF split by "," or "#", with no date
// format. An empty value loads no field.
TEST(TableDestOptions, FieldListsOfEveryShapeLoad) {
  struct Case {
    const char* key;
    const char* value;
    std::vector<TField> expected;
  };
  const Case cases[] = {
      {"DestFields", "a*VARCHAR2*yyyy-mm-dd*N/A|b*NUMBER**", {{"a", "yyyy-mm-dd", "N/A"}, {"b", "", ""}}},
      {"Fields", "a,VARCHAR2,NULL", {{"a", "", "NULL"}}},                    // older files: name, type, NULLIF
      {"Fields", "a#T#x|b#T#y", {{"a", "", "x"}, {"b", "", "y"}}},
      {"DestFields", "a*T*f*n*more", {{"a", "f", "n"}}},                      // further parts ignored
      {"DestFields", "", {}},
  };
  // A fresh folder and options object per case keep nothing from the case before.
  for (const auto& c : cases) {
    TempDir dir;
    std::string file = dir.File("s.xlf");
    WriteFileText(file, std::string("[Load]\nDestTable=t\n") + c.key + "=" + c.value + "\n");
    TTableDestOptions options;
    options.LoadFromFile(file, "Load");
    EXPECT_EQ(FieldsOf(options), c.expected) << c.value;
  }
}

TEST(TableDestOptions, AnEntryOfTwoPartsFailsTheLoad) {
  // Each value holds an entry of too few parts: two, then one after the "|", then one alone; all
  // raise the same message.
  for (const char* value : {"a,VARCHAR2", "a*b|c", "x"}) {
    TempDir dir;
    WriteFileText(dir.File("s.xlf"), std::string("[Load]\nDestFields=") + value + "\n");
    TTableDestOptions options;
    try {
      options.LoadFromFile(dir.File("s.xlf"), "Load");
      ADD_FAILURE() << value;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "TTableDestOptions.LoadFromFile, Parse Fields Error.") << value;
    }
  }
}

TEST(TableDestOptions, AFieldNamedTwiceFailsTheLoadNamingIt) {
  // In the older key too, and at the end of a long list.
  std::string many;
  // Entries c0 to c999, each ending in "|", so the appended "c999***" repeats the last of 1001
  // entries.
  for (int i = 0; i < 1000; ++i) many += "c" + std::to_string(i) + "***|";
  struct TCase {
    std::string key, value, message;
  } cases[] = {
      {"DestFields", "c1***|c1***", "names the field \"c1\" twice:"},
      {"DestFields", "id***|Äpfel***|Äpfel**dd/mm/yyyy*", "names the field \"Äpfel\" twice:"},
      {"Fields", "a,VARCHAR2,NULL|a,NUMBER,NULL", "names the field \"a\" twice:"},
      {"DestFields", many + "c999***", "names the field \"c999\" twice:"},
  };
  for (const TCase& c : cases) {
    TempDir dir;
    WriteFileText(dir.File("s.xlf"), "[Load]\n" + c.key + "=" + c.value + "\n");
    TTableDestOptions options;
    // ErrorOf yields the message of what the load throws.
    const std::string error = ErrorOf([&] { options.LoadFromFile(dir.File("s.xlf"), "Load"); });
    // The message names whichever key the session used.
    EXPECT_EQ(error, "The session key \"" + c.key + "\" " + c.message +
                         " each field of the table takes one column. Name it once.")
        << c.value.substr(0, 40);
  }
}

TEST(TableDestOptions, NamesInOtherLetterCasesLoadUntilTheTableTellsTheirFields) {
  // A table may hold "c1" and "C1", "straße" and "STRASSE", "ä" and "Ä" as
  // fields of their own: whether two names are one field is the table's to
  // say, once its fields are read for the load.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"id***|c1***|C1**dd/mm/yyyy*", {"id", "c1", "C1"}},
      {"straße***|STRASSE***", {"straße", "STRASSE"}},
      {"ä***|Ä***|ı***|I***", {"ä", "Ä", "ı", "I"}},
  };
  for (const auto& [value, expected] : cases) {
    TempDir dir;
    WriteFileText(dir.File("s.xlf"), "[Load]\nDestFields=" + value + "\n");
    TTableDestOptions options;
    EXPECT_NO_THROW(options.LoadFromFile(dir.File("s.xlf"), "Load")) << value;
    std::vector<std::string> names;
    for (const TField& field : FieldsOf(options)) names.push_back(field.Name);
    EXPECT_EQ(names, expected) << value;
  }
}

// Saved, DestFields writes four "*"-separated parts per field with an empty type, so "born" keeps
// its date format and NULLIF; IsEqual also compares table options such as UpdateKey.
TEST(TableDestOptions, SavedSessionsLoadEqual) {
  TempDir dir;
  std::string file = dir.File("s.xlf");
  TTableDestOptions saved;
  saved.SchemaOptions.DestSchema = "main";
  saved.TableOptions.DestTable = "people";
  saved.TableOptions.LoadType = "Upsert";
  saved.TableOptions.UpdateKey = "id";
  saved.AddLoadedDestItem({"id", "", "", false});
  saved.AddLoadedDestItem({"born", "yyyy-mm-dd", "N/A", false});
  saved.SaveToFile(file, "Load");
  EXPECT_EQ(TMemIniFile(file).ReadString("Load", "DestFields", ""), "id***|born**yyyy-mm-dd*N/A");

  TTableDestOptions loaded;
  loaded.LoadFromFile(file, "Load");
  EXPECT_TRUE(loaded.IsEqual(saved));
  EXPECT_EQ(loaded.GetDestShortName(), "people");
  loaded.TableOptions.UpdateKey = "other";
  EXPECT_FALSE(loaded.IsEqual(saved));
}

// "SQL File" with a file name makes the SQL writer the data writer and the file name the
// destination text.
TEST(TableDestOptions, AnSqlFileIsWrittenOnlyWhenItHasAName) {
  TTableDestOptions options;
  options.TableOptions.SaveTo = "SQL File";
  options.TableOptions.SaveToSqlFile = "/tmp/out.sql";
  options.ConfigDataWriter();
  EXPECT_EQ(options.GetDataWriter(), options.GetSqlWriter());
  EXPECT_EQ(options.GetDestText(), "/tmp/out.sql");
  // Without a name the database is written; here there is no target database.
  options.TableOptions.SaveToSqlFile = "";
  EXPECT_THROW(options.ConfigDataWriter(), Exception);
}
