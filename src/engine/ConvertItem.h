#pragma once
// One item of a session in runnable form: the session fills it with the
// current models, the converter asks it to prepare the reader and the writer
// and then reads and writes through what it prepared.
#include <memory>
#include <string>

#include "app/StringList.h"

class TConvertTypeOptions;
class TSourceOptions;
class TDestOptions;
class TConvertRowsSelectOptions;
class TConvertMiscOptions;
class TDataReader;
class TDataWriter;
class TPartRowDataReader;
class TCustomBadFileCreator;

class TConvertItem {
public:
  TConvertItem();
  ~TConvertItem();
  TConvertItem(const TConvertItem&) = delete;
  TConvertItem& operator=(const TConvertItem&) = delete;

  // Set by the session for each item; not owned.
  TConvertTypeOptions* ConvertTypeOptions = nullptr;
  TSourceOptions* SourceOptions = nullptr;
  TDestOptions* DestOptions = nullptr;
  TConvertRowsSelectOptions* RowsSelectOptions = nullptr;
  TConvertMiscOptions* MiscOptions = nullptr;
  bool IsMultiItem = false;

  // The reader the converter reads (possibly wrapped by the row window).
  TDataReader* GetDataReader() const { return FDataReader; }
  // The writer the converter writes to (belongs to the destination options).
  TDataWriter* GetDataWriter() const { return FDataWriter; }
  // The item's rejected-rows file (none until the first Prepare).
  TCustomBadFileCreator* GetBadFileCreator() const { return FBadFileCreator.get(); }

  // Forgets the reader and the writer of an earlier run, so that the first
  // item of a run that gets as far as Prepare sets the writer up anew.
  void ResetForRun();
  // Prepares the reader and the writer for the item (each step logged).
  void Prepare();
  // Installs the row window of the rows-select options.
  void ConfigDataReaderWithConvertRowsSelectOptions();
  // After the converter opened the reader: the rejected-rows file takes the
  // reader, then the column counts are checked (Prepare checked them by the
  // source's settings already: without a column map the writer the item
  // prepared leaves out the fields past the source's columns, and a later
  // file of a folder load writes the same fields).
  void DoAfterDataReaderOpen();
  // What the run's log should say of how the columns met the fields (the
  // fields left out), once; empty when nothing. A warning where the source
  // most likely is not what the user meant.
  struct TColumnNote {
    std::string Text;
    bool Warning = false;
  };
  TColumnNote TakeColumnNote();
  int GetErrorsToAllow() const;
  // The session's decimal separator of number texts (0: it names none).
  char GetDecimalSeparator() const;
  // The source, destination, reader and writer descriptions, one debug line each.
  void LogDescriptions();

private:
  // The first source through the writer fits its fields to its columns;
  // then the counts are checked.
  void FitFieldsToColumns(int columnCount);
  // Without a column map: the fields the columns feed are written, the
  // others left out (and named in the run's log).
  void LeaveOutFieldsPastColumns(int columnCount);
  // The fields the columns feed, in their order: with a header whose every
  // column names a field of its own (letter case aside), the fields of
  // their names; else the fields in order, where a column that names
  // another field than the one at its place fails the item naming both.
  TStringList FieldsOfColumns(int columnCount) const;
  // More columns than fields, or a field no column feeds, fails the item.
  void CheckColumnCounts(int readCount);
  // "<place> has 3 columns" (or "... 3 of its 5 columns are selected").
  std::string ColumnCountText(int columnCount) const;

  TDataReader* FDataReader = nullptr;
  // The writer's fields are fixed once the first item through it opened its source.
  bool FWriterFieldsSettled = false;
  TStringList FLeftOutFields;  // of the writer's first source
  TColumnNote FColumnNote;
  TDataWriter* FDataWriter = nullptr;
  // Lives until the next Prepare; it does not own the reader it wraps.
  std::unique_ptr<TPartRowDataReader> FRowWindow;
  std::unique_ptr<TCustomBadFileCreator> FBadFileCreator;
};
