/*
 * Connects a status's five events to this outputer's virtual handlers, so each event the converter
 * raises reaches exactly one handler.
 */
#include "engine/ConvertOutputer.h"

#include "engine/ConvertStatus.h"

void TConvertOutputer::BindStatus(TConvertStatus* status) {
  FStatus = status;
  // A null status is only stored, and no events are bound.
  if (!status) return;
  status->OnItemStart = [this](TConvertStatus& s) { OnItemStart(s); };
  status->OnItemEnd = [this](TConvertStatus& s) { OnItemEnd(s); };
  status->OnErrorText = [this](TConvertStatus& s) { OnErrorText(s); };
  status->OnMessage = [this](TConvertStatus& s) { OnMessage(s); };
  status->OnProgress = [this](TConvertStatus& s) { OnProgress(s); };
}
