#pragma once
// The target table of a table destination: its name, how rows are loaded
// ("Append", "Replace", "Update", "Upsert"), the key of Update and Upsert,
// and whether the statements go to the database or into an SQL script.
#include <string>

#include "engine/DataConvertModel.h"

inline constexpr const char* SaveToDatabaseTable = "Database Table";
inline constexpr const char* SaveToSqlFileText = "SQL File";

class TDestTableOptions : public TDataConvertModel {
public:
  std::string Schema;  // a copy of the schema options' value; neither saved nor compared
  std::string DestTable;
  std::string LoadType;
  std::string UpdateKey;
  std::string SaveTo;
  std::string SaveToSqlFile;
  std::string SqlToSqlEncoding;

  // An empty load type becomes "Replace" first (here, in the model too).
  // Loading takes the load type by its name in any letter case or its
  // number, SaveTo and SqlToSqlEncoding by their names; any other value is
  // refused (ESessionKeyError), and so is SaveTo=SQL File without a
  // SaveToSqlFile.
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;
};

// The refusal of SaveTo=SQL File that names no script: the statements
// would go into the database instead.
std::string NoSqlFileText();

// The number of a load type, or -1 ("Struct Only" and unknown types).
int LoadTypeNumber(const std::string& loadType);
