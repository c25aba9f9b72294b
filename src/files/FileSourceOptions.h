#pragma once
// Options of a file source in a session: the source file, an optional URL
// the file is downloaded from first, and the file-name column flags.
#include <string>

#include "engine/SourceOptions.h"

class TFileSourceOptions : public TSourceOptions {
public:
  std::string SourceFile;
  std::string SourceUrl;
  bool FileNameColumn = false;
  bool WithoutExtension = false;

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // Reads the keys, then downloads "SourceUrl" into the source file when the
  // run has no windows or the file is missing ("Download exception: ...").
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;
  void ConfigDataReader() override;
  void RemoveInvalidColumns() override {}
  // The field names and the types proposed from every row of the file.
  bool BuildTableStruct(const TProfileProgress& progress, const TNumberTextReader& numbers) override;
  std::string GetSourceText() const override;
  std::string GetSourceShortName() const override;
  void SetSourceItem(const std::string& name) override { SetSourceFile(name); }
  void SetSourceProperty(const std::string& name, const std::string& value) override;
  std::string GetSourceProperty(const std::string& name) const override;
  std::string MissingColumnHint(const std::string& name) const override;

  const std::string& GetSourceFile() const { return SourceFile; }
  // Also makes the file's name without folder and extension the item name.
  void SetSourceFile(const std::string& value);

protected:
  // The download rule run at the end of LoadFromFile.
  void DownloadIfNeeded();
};
