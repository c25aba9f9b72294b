#pragma once
// The convert type of a session: which kind of source goes to which kind of
// destination. It decides the classes of the session's other models.
#include <memory>
#include <string>

#include "engine/DataConvertModel.h"

// Set types name a set of items ("ExcelSet", "TableSet"): they contain "Set".
bool IsSetType(const std::string& type);
// The item type of a set type ("ExcelSet" gives "Excel"); any other type unchanged.
std::string GetSetItemType(const std::string& type);
// "tables" for "TableSet", "collections" for "MongoCollectionSet", else "files".
std::string GetSetItemsWord(const std::string& type);
// A count of a set's items in words: "1 file", "2 files" (word: GetSetItemsWord's).
std::string CountOfSetItems(int count, const std::string& word);
bool IsFileSetType(const std::string& type);

class TConvertTypeOptions : public TDataConvertModel {
public:
  std::string ConvertType;      // <SourceType> "To" <DestType>, e.g. "ExcelToTable"
  std::string SourceType;       // "Excel", "ExcelSet"
  std::string DestType;         // "Table"
  std::string SourceStoreType;  // "File", "Url" or empty

  // Types split from the convert type at its first "To".
  static std::unique_ptr<TConvertTypeOptions> CreateByConvertType(const std::string& convertType);
  // Options read from the section found in the file's text; none when no
  // section is found or a type is still empty after reading.
  static std::unique_ptr<TConvertTypeOptions> CreateFromFile(const std::string& fileName);
  // "Load", "Unload", "Import", "Export" or "Convert": the first whose header
  // the file's text holds (any letter case); empty when none.
  static std::string FindSessionSection(const std::string& fileName);
  // "DestType" of the section "Unload", or its "FileType" when that is empty
  // or "SelectFile"; "CSV" in any case becomes "Txt".
  static std::string ReadUnloadDestType(const std::string& fileName);
  // Reads "SourceStoreType" of the file's session section into the options.
  void ReadSourceStoreType(const std::string& fileName);

  bool Is1To1() const;
  bool IsNTo1() const;
  bool IsNToN() const;
  // "ConvertType: %s, SourceType: %s, DestType: %s, SourceStoreType: %s".
  std::string GetTypesText() const;
  // A copy; an empty source or destination type is filled from the convert type.
  std::unique_ptr<TConvertTypeOptions> Clone() const;

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;
  std::string Describe() override;
};
