#pragma once
// The link between a record set and the data-aware views that show it.
class TDacDataSet;

class TDacDataSource {
public:
  TDacDataSource() = default;
  explicit TDacDataSource(TDacDataSet* dataSet) : FDataSet(dataSet) {}
  TDacDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDacDataSet* dataSet) { FDataSet = dataSet; }  // not owned

private:
  TDacDataSet* FDataSet = nullptr;
};
