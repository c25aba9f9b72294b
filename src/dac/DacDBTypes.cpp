/*
 * Adapts connections and record sets to the shared display helpers. It covers the logon text, ISO
 * date and time text, numeric display formats for a grid, and the close-and-open that a DBF
 * connection needs after a script.
 */
#include "dac/DacDBTypes.h"

#include <algorithm>

#include "app/DBTypes.h"
#include "app/DateUtils.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacDataSet.h"

std::string ConnectionDisplayText(const TDacConnection& c) {
  return ConnectionDisplayText(c.Username(), c.Server(), c.Port(), c.Database());
}

std::string DateTimeFieldToText(const TDacField& field) {
  const char* format = nullptr;
  switch (field.DataType()) {
    case ftDate: format = "yyyy-mm-dd"; break;
    case ftTime: format = "hh:nn:ss"; break;
    case ftDateTime: format = "yyyy-mm-dd hh:nn:ss"; break;
    // Other kinds return before the null check, so a null non-date field gives whatever AsString
    // returns.
    default: return field.AsString();
  }
  // A null date or time gives empty text rather than a formatted zero value.
  if (field.IsNull()) return std::string();
  return FormatDateTime(format, field.AsDateTime(), TFormatSettings::Iso());
}

void SetNumericDisplayFormats(TDacDataSet& dataSet) {
  for (int i = 0; i < dataSet.FieldCount(); ++i) {
    TDacField& f = dataSet.Fields(i);
    switch (f.DataType()) {
      case ftSmallint:
      case ftInteger:
      case ftWord:
      case ftAutoInc: f.SetDisplayFormat("#0"); break;
      // A precision of 3 gives "#0.###"; zero or a negative precision gives "#0." with no "#".
      case ftFloat: f.SetDisplayFormat("#0." + std::string(static_cast<size_t>(std::max(0, f.Precision())), '#')); break;
      case ftBCD: f.SetDisplayFormat("#0." + std::string(static_cast<size_t>(std::max(0, f.Size())), '#')); break;
      default: break;
    }
  }
}

void ReopenDBFConnection(TDacConnection& connection) {
  if (connection.ProviderName() != "DBF") return;
  connection.Disconnect();
  connection.Connect();
}
