#pragma once
// The one error type of the data-access layer: the server's (or client
// library's) message, with the SQLSTATE and native error code when the client
// reports them. Messages never carry a password.
#include <string>

#include "app/SysUtils.h"

class EDacError : public Exception {
public:
  explicit EDacError(std::string message, std::string sqlState = std::string(), int nativeCode = 0)
      : Exception(std::move(message)), FSqlState(std::move(sqlState)), FNativeCode(nativeCode) {}

  // Five-character SQLSTATE ("23505"); empty when the client gives none (SQLite).
  const std::string& SqlState() const noexcept { return FSqlState; }
  // The client's own error number (SQLite extended result code, MySQL errno,
  // ODBC native error); 0 when none.
  int NativeCode() const noexcept { return FNativeCode; }

private:
  std::string FSqlState;
  int FNativeCode;
};

// PostgreSQL's own error for a text holding a NUL character (what COPY
// raises), for the roads that would otherwise cut the text there.
inline EDacError PgNulTextError() { return EDacError("invalid byte sequence for encoding \"UTF8\": 0x00", "22021"); }

// What the SQLite provider adds to "database is locked" when another
// connection (another program) holds the database file past the wait; the
// windows tell the cause by it.
inline constexpr const char* DacFileInUseText = "another program is using the database file";
inline bool IsDacFileInUseMessage(const std::string& message) {
  return message.find(DacFileInUseText) != std::string::npos;
}
