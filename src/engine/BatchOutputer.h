#pragma once
// Follows the items of a multi-item run.
#include <string>

class TBatchOutputer {
public:
  TBatchOutputer() = default;
  virtual ~TBatchOutputer() = default;
  TBatchOutputer(const TBatchOutputer&) = delete;
  TBatchOutputer& operator=(const TBatchOutputer&) = delete;

  virtual void StartItem(const std::string& name) = 0;
  virtual void ItemDone(const std::string& result) = 0;
  virtual void SetCurrentValue(int n) = 0;
  virtual void SetCurrentText(const std::string& text) = 0;
  virtual void StartBatch() = 0;
  virtual void SetItemTotal(int n) = 0;
  // notProcessed: items that loaded but could not be processed afterwards
  // (files of a folder not moved).
  virtual void FinishBatch(int totalRecords, int notProcessed) = 0;
  virtual void WriteMessage(const std::string& text) = 0;
};
