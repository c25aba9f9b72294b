#pragma once
// The rejected-rows file of one item, as the engine uses it. The file layer
// provides the implementation and registers a maker for it at start-up.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDataReader;

class TCustomBadFileCreator {
public:
  virtual ~TCustomBadFileCreator() = default;

  // Takes the file name, header flag and column names from the reader.
  virtual void SetDataReader(TDataReader* reader) = 0;
  // Clears the bad-rows flag; once per item before the first row.
  virtual void StartCreate() = 0;
  // Writes the reader's current raw row (creating the file on first use).
  virtual void AddBadRow() = 0;
  // Writes the current row with the given values, one per reader column
  // (the values as their fields take them, where they differ from the raw).
  virtual void AddBadRow(const std::vector<std::string>& values) = 0;
  // Appends a writer's rejected-rows text to the file.
  virtual void AppendBadText(const std::string& text) = 0;
  // Closes the file; deletes it when no row was written during the item.
  virtual void EndCreate() = 0;
  // Full path of the file.
  virtual std::string GetFileName() const = 0;
  // Rows were written during the item.
  virtual bool HasBadRows() const = 0;
};

using TCustomBadFileCreatorMaker = std::function<std::unique_ptr<TCustomBadFileCreator>()>;

// Installs the maker (an empty function removes it).
void RegisterBadFileCreatorMaker(TCustomBadFileCreatorMaker maker);
// A new creator from the registered maker; none when no maker is registered.
std::unique_ptr<TCustomBadFileCreator> NewBadFileCreator();

// The rejected-rows files of one run never take each other's place: a
// source named as an earlier one of the run gets a file of its own. A run is
// the whole command line (every session of a workspace), or one run of the
// window; this starts a new one.
void StartRejectedRowsRun();
// Counts the runs started, so that the files of an earlier run may be reused.
int RejectedRowsRunNumber();
