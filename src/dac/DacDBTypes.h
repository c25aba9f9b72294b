#pragma once
// The database-kind helpers that work on connections and record sets.
#include <string>

class TDacConnection;
class TDacDataSet;
class TDacField;

// The connection display text of the logon settings (app/DBTypes.h): user
// name and "@", server, port and database joined by ":". Never the password.
std::string ConnectionDisplayText(const TDacConnection& connection);

// ftDate "yyyy-mm-dd", ftTime "hh:nn:ss", ftDateTime "yyyy-mm-dd hh:nn:ss";
// any other field its own text.
std::string DateTimeFieldToText(const TDacField& field);

// For a result grid: integer kinds "#0"; ftFloat "#0." + one "#" per digit of
// precision; ftBCD "#0." + one "#" per decimal (its size).
void SetNumericDisplayFormats(TDacDataSet& dataSet);

// A "DBF" connection is closed and opened again so that tables a script
// made or dropped are seen; other providers are left alone.
void ReopenDBFConnection(TDacConnection& connection);
