#pragma once
// Base of every source's options: owns the source's reader, knows its column
// names, a few sample rows and which columns are selected, and hands the
// converter the reader to read from.
#include <memory>
#include <string>
#include <vector>

#include "app/StringList.h"
#include "engine/ColumnProfile.h"
#include "engine/DataConvertModel.h"
#include "engine/PartColumnDataReaderAdapter.h"
#include "engine/SampleRows.h"

class TDataReader;
class TTableStruct;

// The most sample rows read from the start of a source.
constexpr int MaxSampleRows = 10;

class TSourceOptions : public TDataConvertModel {
public:
  TSourceOptions();
  ~TSourceOptions() override;

  std::string SetType = "SetType1To1";  // "SetTypeNTo1" / "SetTypeNToN" inside a set
  std::string SourceName;               // short name of the source
  std::string ItemName;                 // the name a target is matched against
  bool MapColumns = false;
  TStringList Columns;              // selected columns: 0-based numbers in delivery order
  TStringList SelectedColumnNames;  // names of the selected columns, parallel to Columns
  TStringList OriginColumnNames;    // every column name of the source, in source order
  TSampleRows SampleRows;           // at most MaxSampleRows rows of cell texts, by origin column

  // The samples as the reader the converter reads delivers them: the k-th
  // text of a row (and the k-th date layout) is the k-th selected column's,
  // as the k-th destination field receives it. The samples themselves when
  // the whole source is read.
  const TSampleRows& GetDeliveredSampleRows();

  // The source's own reader (made by CreateDataReader on first use; owned).
  TDataReader* GetPlainDataReader();
  // The table structure (made by CreateTableStruct on first use; owned).
  TTableStruct* GetTableStruct();
  TPartColumnDataReaderAdapter& GetColumnAdapter() { return FColumnAdapter; }

  virtual std::unique_ptr<TTableStruct> CreateTableStruct();
  // The reader the converter reads: the plain reader when the whole source is
  // selected, else a column-selecting reader over it (selection resolved by name).
  virtual TDataReader* GetDataReader();
  // For each selected name the header holds more than once, the line the
  // run's log gives it (the source, the name, its columns, the one read).
  std::vector<std::string> TwiceNamedColumnNotes() const;
  virtual std::unique_ptr<TDataReader> CreateDataReader() = 0;
  // Points the reader at the current source (file, sheet, header flag).
  virtual void ConfigDataReader() = 0;
  virtual void PrepareDataReader();
  // The table structure's field names := SelectedColumnNames.
  virtual void FillTableStructFields();
  // For each entry of Columns the origin name at that number.
  virtual TStringList GetSelectedOriginNames();
  // Empties Columns when an entry lies beyond the origin columns.
  virtual void RemoveInvalidColumns();
  virtual bool HasHeader() const { return true; }
  virtual void BeforePrepareConvert() {}
  // Position among the origin names, ignoring letter case; -1 when absent.
  virtual int IndexOfOriginColumn(const std::string& name) const;
  // The table structure for a new table made from the source (its field
  // names, for a file source their types, its number texts read as the
  // load reads them); false when the progress callback stopped the read of
  // the source's rows.
  virtual bool BuildTableStruct(const TProfileProgress& progress, const TNumberTextReader& numbers);
  // Reads every row of the current source into the profile; false when
  // the progress callback stopped the read.
  bool ReadProfile(TSourceProfile& profile, const TProfileProgress& progress, const TNumberTextReader& numbers);
  virtual std::string GetSourceText() const = 0;
  // Where the columns the source delivers come from, as a sentence names it
  // ("sheet Data of /in/f.xlsx"); GetSourceText where the source knows no better.
  virtual std::string GetSourcePlaceText() const { return GetSourceText(); }
  virtual std::string GetSourceShortName() const = 0;
  // Points the options at one item of a set (a file of a folder).
  virtual void SetSourceItem(const std::string& name) = 0;
  virtual void SetSourceProperty(const std::string& name, const std::string& value) = 0;
  // Named properties ("datafile": the source file of a file source, "url").
  virtual std::string GetSourceProperty(const std::string& name) const = 0;
  // Compares the user's settings that hold for every item of a set (not the
  // item itself): MapColumns and the selected names, the selected numbers only
  // when there are no names. A set of sources compares its current source
  // options this way. Subclasses add their own per-set settings.
  virtual bool IsEqualItemSettings(const TSourceOptions& other) const;
  // Added to the message of a selected column the source does not have:
  // how the user gets it, when the source knows ("" otherwise).
  virtual std::string MissingColumnHint(const std::string&) const { return std::string(); }

  // Re-reads the source, fixes the selection and configures the reader for a
  // run: the selected names alone, or every column when none is selected.
  void PrepareConvert();
  // Called as a run begins: the selection is the user's again.
  void StartRun();
  void SelectAllColumns();
  // Rebuilds Columns from SelectedColumnNames (-1 for a name no longer present).
  void ResolveSelectedColumns();
  bool IsWholeSourceSelected() const;
  void ClearSelectedColumns();
  void ClearSelectionUnlessMapped();
  void AddSelectedColumn(int originColumn, const std::string& name);
  bool IsColumnSelected(int originColumn) const;
  int IndexOfSelectedColumn(int originColumn) const;
  int SelectedColumnCount() const { return Columns.Count(); }
  int OriginColumnCount() const { return OriginColumnNames.Count(); }
  // Whether the source holds the column itself, as AfterLoad read it: not
  // the file-name column a file of a folder is given.
  bool HoldsColumn(int originColumn) const {
    return originColumn < 0 || static_cast<size_t>(originColumn) >= FAddedColumns.size() ||
           !FAddedColumns[static_cast<size_t>(originColumn)];
  }
  // What a column of the source is called where the user sees it (the map,
  // a new table's fields): its name with a header; without one, where the
  // first row is data, "Column " and its number from 1.
  std::string ColumnTitle(int originColumn) const;
  TStringList GetFieldTypeList();

  // "Columns" (1-based numbers joined by "|"), "SelectedColumnNames", "MapColumns".
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  // The same class and the same selection (as IsEqualItemSettings compares it).
  bool IsEqual(const TDataConvertModel& other) const override;
  // Reads the column names and up to MaxSampleRows sample rows of the current source.
  void AfterLoad() override;
  std::string Describe() override;

private:
  // A run changes the selection for each source it reads (every column of a
  // source without a selection, of a file whose header differs, ...). The
  // user's own selection, as loaded or last set through ClearSelectedColumns
  // and AddSelectedColumn, is kept apart: it is what is saved and compared.
  void KeepUserSelection();
  const TStringList& UserColumns() const { return FRunSelection ? FUserColumns : Columns; }
  const TStringList& UserColumnNames() const { return FRunSelection ? FUserColumnNames : SelectedColumnNames; }
  bool FRunSelection = false;
  // The run selected every column of its first source, the user none: a
  // later source of the run (a file of a folder) gives those columns and no
  // other.
  bool FFirstSourceColumns = false;
  void RefuseColumnsBeyondFirstSource() const;
  TStringList FUserColumns;
  TStringList FUserColumnNames;

  std::unique_ptr<TDataReader> FDataReader;
  std::unique_ptr<TTableStruct> FTableStruct;
  TSampleRows FDeliveredSamples;  // GetDeliveredSampleRows of a selection
  std::vector<char> FAddedColumns;  // per origin column: one the reader adds (HoldsColumn)
  // Declared last so that the column selector, which borrows the plain
  // reader, is destroyed first.
  TPartColumnDataReaderAdapter FColumnAdapter;
};
