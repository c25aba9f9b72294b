#pragma once
// Selects and orders columns of the inner reader through a column map.
#include <string>
#include <vector>

#include "app/StringList.h"
#include "engine/FilterDataReader.h"

class TPartColumnDataReader : public TFilterDataReader {
public:
  // Each map entry is the decimal inner column index of an outer column;
  // -1 marks a column the inner reader lacks (empty name and values).
  // A map entry that is not an integer raises EConvertError.
  TPartColumnDataReader(TDataReader* inner, const TStringList& columnMap);

  int GetColumnCount() override;  // length of the map
  std::string GetColumnName(int columnIndex) override;
  int SourceColumnNumber(int columnIndex) override;  // of the inner column; 0 for none
  std::string GetValue(int columnIndex) override;
  std::string FilteredValue(int columnIndex) override;
  std::string_view FilteredValueView(int columnIndex, std::string& buffer) override;
  TDateLayout GetValueDateLayout(int columnIndex) override;
  bool GetValueDateTime(int columnIndex, double& value) override;
  bool GetValueTime(int columnIndex, double& value, bool& duration) override;
  bool GetValueNumber(int columnIndex, double& value) override;
  TValueKind GetValueKind(int columnIndex) override;
  TNumberShow GetValueNumberShow(int columnIndex) override;
  // The inner columns' texts and marks; none of a column the inner reader lacks.
  bool ScanColumnTexts(const std::vector<int>& columns, int64_t firstRow, int64_t maxRows,
                       const TColumnTextVisit& visit) override;
  bool NotedDecimalMarks(const std::vector<int>& columns, std::vector<uint8_t>& marks) override;
  bool IsRowCountEstimated() override;
  // The inner reader's problems, then the notes of how the columns were chosen.
  std::vector<std::string> GetReadProblems() override;
  std::vector<TReadNote> GetReadNotes() override { return FInnerReader->GetReadNotes(); }

  // What choosing the columns met that the run's log should say (a name
  // that the source's header holds twice), reported with the read problems.
  void SetSelectionNotes(std::vector<std::string> notes) { FSelectionNotes = std::move(notes); }

private:
  // The inner column of an outer one, -1 when it has none.
  int InnerColumn(int columnIndex) const;
  // The inner columns of the outer ones that have one, and the place of
  // each among the outer ones.
  void InnerColumns(const std::vector<int>& columns, std::vector<int>& inner, std::vector<size_t>& outer) const;

  std::vector<int> FInnerColumns;
  std::vector<std::string> FSelectionNotes;
};
