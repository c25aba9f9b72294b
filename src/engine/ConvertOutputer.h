#pragma once
// An outputer that follows the converter's status: each status event calls
// one handler of the outputer.
#include "engine/Outputer.h"

class TConvertOutputer : public TOutputer {
public:
  // Binds the status's five events to the handlers below.
  void BindStatus(TConvertStatus* status) override;
  TConvertStatus* GetStatus() const { return FStatus; }

  virtual void OnErrorText(TConvertStatus& status) = 0;
  virtual void OnMessage(TConvertStatus& status) = 0;
  virtual void OnItemStart(TConvertStatus& status) = 0;
  virtual void OnItemEnd(TConvertStatus& status) = 0;
  virtual void OnProgress(TConvertStatus& status) = 0;

protected:
  TConvertStatus* FStatus = nullptr;  // borrowed
};
