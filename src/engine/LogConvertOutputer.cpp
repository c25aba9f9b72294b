#include "engine/LogConvertOutputer.h"

#include "app/SysUtils.h"
#include "engine/ConvertStatus.h"
#include "engine/TimeTexts.h"

void TLogConvertOutputer::OnErrorText(TConvertStatus& status) { WriteMessage(status.ErrorText); }

void TLogConvertOutputer::OnMessage(TConvertStatus& status) { WriteMessage(status.Message); }

void TLogConvertOutputer::OnItemEnd(TConvertStatus& status) {
  std::string text =
      IntToStr(status.Converted) + " records" + "    Elapsed: " + FormatElapsedTime(status.ElapsedMs(), true);
  if (status.Errors > 0) text += ".  " + IntToStr(status.Errors) + " rows can not convert.";
  if (!status.ReaderDesc.empty() && !status.WriterDesc.empty()) {
    WriteMessage(status.ReaderDesc);
    WriteMessage(status.WriterDesc);
  }
  WriteMessage(text);
}
