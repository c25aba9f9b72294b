/*
 * Tests TConvertTypeOptions and the set-type helpers: how a convert type name splits into source
 * type, destination type and shape; how the session section and SourceStoreType are found in a
 * file; and saving, loading, comparing, cloning and reading an Unload session's destination type.
 * File cases are written into a TempDir, and ErrorOf returns the message of the error its lambda
 * throws.
 */
#include <gtest/gtest.h>

#include "app/IniFile.h"
#include "engine/ConvertTypeOptions.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

// The name splits at the first "To", so ExcelSetToTableSet gives ExcelSet and TableSet; a Set on
// both sides is N To N, a Set only on the source is N To 1, and ExcelToTableSet matches no shape.
TEST(ConvertTypeOptions, TypesSplitAtTheFirstTo) {
  struct Case {
    const char* convertType;
    const char* source;
    const char* dest;
    bool is1To1, isNTo1, isNToN;
  };
  const Case cases[] = {
      {"ExcelToTable", "Excel", "Table", true, false, false},
      {"ExcelSetToTable", "ExcelSet", "Table", false, true, false},
      {"ExcelSetToTableSet", "ExcelSet", "TableSet", false, false, true},
      {"ExcelToTableSet", "Excel", "TableSet", false, false, false},  // no shape
      {"", "", "", true, false, false},
  };
  for (const auto& c : cases) {
    auto options = TConvertTypeOptions::CreateByConvertType(c.convertType);
    EXPECT_EQ(options->ConvertType, c.convertType);
    EXPECT_EQ(options->SourceType, c.source) << c.convertType;
    EXPECT_EQ(options->DestType, c.dest) << c.convertType;
    EXPECT_EQ(options->SourceStoreType, "");
    EXPECT_EQ(options->Is1To1(), c.is1To1) << c.convertType;
    EXPECT_EQ(options->IsNTo1(), c.isNTo1) << c.convertType;
    EXPECT_EQ(options->IsNToN(), c.isNToN) << c.convertType;
  }
}

// GetSetItemType strips a trailing case-sensitive "Set". The word is "tables" for Table,
// "collections" for MongoCollection and "files" otherwise, and IsFileSetType is true exactly when
// the word is "files".
TEST(ConvertTypeOptions, SetTypeHelpers) {
  struct Case {
    const char* type;
    const char* itemType;
    const char* word;
  };
  const Case cases[] = {
      {"ExcelSet", "Excel", "files"},       {"Excel", "Excel", "files"},
      {"TableSet", "Table", "tables"},      {"MongoCollectionSet", "MongoCollection", "collections"},
      {"Table", "Table", "files"},          {"excelset", "excelset", "files"},  // "Set" is case-sensitive
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetSetItemType(c.type), c.itemType) << c.type;
    EXPECT_EQ(GetSetItemsWord(c.type), c.word) << c.type;
    EXPECT_EQ(IsFileSetType(c.type), std::string(c.word) == "files") << c.type;
  }
}

// Clone brings back SourceType and DestType from ConvertType even after they were cleared, but
// keeps SourceStoreType as set.
TEST(ConvertTypeOptions, TypesTextAndClone) {
  auto options = TConvertTypeOptions::CreateByConvertType("ExcelToTable");
  options->SourceStoreType = "Url";
  EXPECT_EQ(options->GetTypesText(), "ConvertType: ExcelToTable, SourceType: Excel, DestType: Table, SourceStoreType: Url");
  options->SourceType.clear();
  options->DestType.clear();
  auto copy = options->Clone();
  EXPECT_EQ(copy->SourceType, "Excel");
  EXPECT_EQ(copy->DestType, "Table");
  EXPECT_EQ(copy->SourceStoreType, "Url");
}

// Sections are matched in any letter case and returned in canonical form, tried in the order Load,
// Unload, Import, Export, Convert.
TEST(ConvertTypeOptions, FindsTheSessionSectionInTheFileText) {
  TempDir dir;
  struct Case {
    const char* text;
    const char* section;
  };
  const Case cases[] = {
      {"[LOAD]\nConvertType=ExcelToTable\n", "Load"},
      {"[Unload]\nA=1\n[load]\nB=2\n", "Load"},  // "Load" is searched first
      {"[Unload]\nA=1\n", "Unload"},
      {"[Import]\n[Export]\n", "Import"},
      {"[export]\n", "Export"},
      {"[Convert]\n", "Convert"},
      {"[SourceDB]\nServer=x\n", ""},
  };
  for (const auto& c : cases) {
    std::string file = dir.File("s.xlf");
    WriteFileText(file, c.text);
    EXPECT_EQ(TConvertTypeOptions::FindSessionSection(file), c.section) << c.text;
  }
}

// CreateFromFile returns nothing unless the session section has all three type keys, and throws
// EInOutError for a missing file.
TEST(ConvertTypeOptions, CreateFromFile) {
  TempDir dir;
  std::string file = dir.File("s.xlf");
  WriteFileText(file, "[Load]\nConvertType=ExcelToTable\nSourceType=Excel\nDestType=Table\nSourceStoreType=File\n");
  auto options = TConvertTypeOptions::CreateFromFile(file);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->GetTypesText(), "ConvertType: ExcelToTable, SourceType: Excel, DestType: Table, SourceStoreType: File");

  WriteFileText(file, "[Load]\nConvertType=ExcelToTable\nSourceType=Excel\n");  // no DestType
  EXPECT_FALSE(TConvertTypeOptions::CreateFromFile(file));
  WriteFileText(file, "[Other]\nConvertType=ExcelToTable\nSourceType=Excel\nDestType=Table\n");
  EXPECT_FALSE(TConvertTypeOptions::CreateFromFile(file));
  EXPECT_THROW(TConvertTypeOptions::CreateFromFile(dir.File("missing.xlf")), EInOutError);
}

// LoadFromFile replaces the earlier "Url" with the empty value saved, so the two compare equal
// until DestType differs only in letter case.
TEST(ConvertTypeOptions, SaveLoadAndCompare) {
  TempDir dir;
  std::string file = dir.File("s.xlf");
  auto options = TConvertTypeOptions::CreateByConvertType("ExcelSetToTable");
  options->SaveToFile(file, "Load");
  EXPECT_EQ(ReadFileText(file),
            "[Load]\nConvertType=ExcelSetToTable\nSourceType=ExcelSet\nDestType=Table\nSourceStoreType=\n");
  TConvertTypeOptions loaded;
  loaded.SourceStoreType = "Url";
  loaded.LoadFromFile(file, "Load");
  EXPECT_TRUE(loaded.IsEqual(*options));
  loaded.DestType = "table";
  EXPECT_FALSE(loaded.IsEqual(*options));  // case-sensitive

  options->ReadSourceStoreType(file);
  EXPECT_EQ(options->SourceStoreType, "");
}

// The value is taken from the session's section; a missing key or a missing section gives an empty
// value, and "url" is stored as "Url".
TEST(ConvertTypeOptions, ReadSourceStoreTypeStoresTheFilesValue) {
  TempDir dir;
  std::string file = dir.File("s.xlf");
  struct Case {
    const char* text;
    const char* storeType;
  };
  const Case cases[] = {
      {"[Load]\nSourceStoreType=Url\n", "Url"},
      {"[Unload]\nSourceStoreType=File\n[LOAD]\nSourceStoreType=Url\n", "Url"},  // the session's section
      {"[Load]\nConvertType=ExcelToTable\n", ""},
      {"[Other]\nSourceStoreType=Url\n", ""},
      {"[Load]\nSourceStoreType=url\n", "Url"},  // in any letter case, kept in its own
      {"[Load]\nSourceStoreType=\n", ""},
  };
  for (const auto& c : cases) {
    WriteFileText(file, c.text);
    auto options = TConvertTypeOptions::CreateByConvertType("ExcelToTable");
    options->SourceStoreType = "File";
    options->ReadSourceStoreType(file);
    EXPECT_EQ(options->SourceStoreType, c.storeType) << c.text;
  }
  // Any other value is refused, by reading and by loading alike.
  WriteFileText(file, "[Load]\nSourceType=Excel\nDestType=Table\nSourceStoreType=Web\n");
  const std::string refusal =
      "Unknown value \"Web\" of the session key \"SourceStoreType\". The accepted values are: File, Url (in any letter "
      "case).";
  auto options = TConvertTypeOptions::CreateByConvertType("ExcelToTable");
  EXPECT_EQ(ErrorOf([&] { options->ReadSourceStoreType(file); }), refusal);
  EXPECT_EQ(ErrorOf([&] { options->LoadFromFile(file, "Load"); }), refusal);
}

// DestType is used unless it is SelectFile, in which case FileType gives the type; a FileType of
// csv without DestType gives Txt.
TEST(ConvertTypeOptions, ReadUnloadDestType) {
  TempDir dir;
  std::string file = dir.File("u.txt");
  struct Case {
    const char* text;
    const char* type;
  };
  const Case cases[] = {
      {"[Unload]\nDestType=Table\nFileType=Xml\n", "Table"},
      {"[Unload]\nDestType=SelectFile\nFileType=Xml\n", "Xml"},
      {"[Unload]\nFileType=csv\n", "Txt"},
      {"[Unload]\n", ""},
  };
  for (const auto& c : cases) {
    WriteFileText(file, c.text);
    EXPECT_EQ(TConvertTypeOptions::ReadUnloadDestType(file), c.type) << c.text;
  }
}
