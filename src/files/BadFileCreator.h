#pragma once
// The rejected-rows file of an item: comma-separated UTF-8 with a byte-order
// mark in the per-user folder, named after the source, created at the first
// rejected row and deleted again when an item ends without one.
#include <memory>
#include <string>

#include "engine/CustomBadFileCreator.h"

class TDataReader;
class TTxtWriter;

class TBadFileCreator : public TCustomBadFileCreator {
public:
  TBadFileCreator();
  ~TBadFileCreator() override;

  void SetDataReader(TDataReader* reader) override;
  void StartCreate() override;
  void AddBadRow() override;
  void AddBadRow(const std::vector<std::string>& values) override;
  void AppendBadText(const std::string& text) override;
  void EndCreate() override;
  std::string GetFileName() const override { return FFileName; }
  bool HasBadRows() const override { return FRowsWritten; }

private:
  void OpenOnFirstUse();
  void TakeColumnNames();
  void NewWriter();

  std::string FFileName;
  bool FRowsWritten = false;
  bool FOpened = false;
  TDataReader* FDataReader = nullptr;
  std::unique_ptr<TTxtWriter> FWriter;
  int FColumnCount = 0;
  bool FNamesTaken = false;
};

// Makes TBadFileCreator the engine's rejected-rows file (start-up).
void RegisterBadFileCreator();
