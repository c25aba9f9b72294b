// The ODBC provider over unixODBC, through the wide (UTF-16) interface, and
// the kinds reached through their own ODBC driver (Oracle, SQL Server, DB2,
// Access).
#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "app/AppSettings.h"
#include "app/DBTypes.h"
#include "app/IniFile.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacError.h"
#include "dac/DacProvider.h"
#include "dac/DacSession.h"
#include "dac/DacValue.h"

static_assert(sizeof(SQLWCHAR) == 2, "the ODBC wide interface is UTF-16 here");

namespace {

using TWide = std::vector<SQLWCHAR>;

TWide W(std::string_view s) {
  std::u16string u = Utf8ToUtf16(s);
  TWide w(u.begin(), u.end());
  w.push_back(0);
  return w;
}

std::string U(const SQLWCHAR* p, size_t n) {
  std::u16string u(n, u'\0');
  for (size_t i = 0; i < n; ++i) u[i] = static_cast<char16_t>(p[i]);
  return Utf16ToUtf8(u);
}

std::string Diagnostics(SQLSMALLINT type, SQLHANDLE h, std::string& state, int& native) {
  std::string msg;
  state.clear();
  native = 0;
  for (SQLSMALLINT rec = 1;; ++rec) {
    SQLWCHAR st[6] = {0};
    SQLINTEGER nat = 0;
    SQLWCHAR text[2048];
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLGetDiagRecW(type, h, rec, st, &nat, text, 2048, &len);
    if (!SQL_SUCCEEDED(rc)) break;
    if (rec == 1) {
      state = U(st, 5);
      native = static_cast<int>(nat);
    }
    if (!msg.empty()) msg += "\n";
    msg += U(text, static_cast<size_t>(std::min<SQLSMALLINT>(len, 2047)));
  }
  return msg;
}

// The error a handle reports (fallback when it reports none), read before
// the handle goes.
EDacError DiagnosticError(SQLSMALLINT type, SQLHANDLE h, const std::string& fallback) {
  std::string state;
  int native = 0;
  std::string msg = Diagnostics(type, h, state, native);
  return EDacError(msg.empty() ? fallback : msg, state, native);
}

[[noreturn]] void Fail(SQLSMALLINT type, SQLHANDLE h, const char* what) {
  throw DiagnosticError(type, h, std::string("ODBC call failed: ") + what);
}

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h, const char* what) {
  if (!SQL_SUCCEEDED(rc)) Fail(type, h, what);
}

// Moves to the statement's next result (of a batch, or of a parameter row);
// false after the last. A result that failed raises its error.
bool NextResult(SQLHSTMT st) {
  SQLRETURN rc = SQLMoreResults(st);
  if (rc == SQL_NO_DATA) return false;
  Check(rc, SQL_HANDLE_STMT, st, "SQLMoreResults");
  return true;
}

// A connection-string value: in braces when it holds a character that
// could end it or start another attribute, so that no logon text can add
// attributes (some drivers keep braces around plain values literally).
// Statements are closed before they are freed: psqlodbc leaks the state of
// a failed execution otherwise.
void DropStatement(void* st) {
  SQLFreeStmt(st, SQL_CLOSE);
  SQLFreeHandle(SQL_HANDLE_STMT, st);
}
using TStatementGuard = std::unique_ptr<void, void (*)(void*)>;

std::string Braced(const std::string& v) {
  bool plain = !v.empty() && v.find_first_of(";{}=") == std::string::npos && v.front() != ' ' && v.back() != ' ';
  return plain ? v : "{" + ReplaceAll(v, "}", "}}") + "}";
}

// "TYPE(12,2)" -> "TYPE".
std::string BareTypeName(const std::string& t) { return Trim(t.substr(0, t.find('('))); }

TDacFieldDef FieldOf(const std::string& name, SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits,
                     const std::string& typeName, bool nullable, bool unicode) {
  TDacFieldDef f;
  f.Name = name;
  f.Required = !nullable;
  auto text = [&](TFieldType narrow, TFieldType wide) { return unicode ? wide : narrow; };
  int n = size > 0x7fffffff ? 0 : static_cast<int>(size);
  switch (sqlType) {
    case SQL_CHAR:
    case SQL_WCHAR:
      f.DataType = text(ftFixedChar, ftFixedWideChar);
      f.Size = n;
      break;
    case SQL_VARCHAR:
    case SQL_WVARCHAR:
      if (n > 0 && n <= 8000) {
        f.DataType = text(ftString, ftWideString);
        f.Size = n;
      } else {
        f.DataType = text(ftMemo, ftWideMemo);
      }
      break;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR: f.DataType = text(ftMemo, ftWideMemo); break;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      f.Precision = n;
      f.Size = digits;
      f.DataType = n > 0 && n <= 18 ? ftBCD : ftFMTBcd;
      break;
    case SQL_TINYINT:
    case SQL_SMALLINT: f.DataType = ftSmallint; break;
    case SQL_INTEGER: f.DataType = ftInteger; break;
    case SQL_BIGINT: f.DataType = ftLargeint; break;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      f.DataType = ftFloat;
      f.Precision = sqlType == SQL_REAL ? 7 : 15;
      break;
    case SQL_BIT: f.DataType = ftBoolean; break;
    case SQL_TYPE_DATE:
    case SQL_DATE: f.DataType = ftDate; break;
    case SQL_TYPE_TIME:
    case SQL_TIME: f.DataType = ftTime; break;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: f.DataType = StartsText("timestamp", typeName) ? ftTimeStamp : ftDateTime; break;
    case SQL_BINARY:
      f.DataType = ftBytes;
      f.Size = n;
      break;
    case SQL_VARBINARY:
      f.DataType = n > 0 && n <= 8000 ? ftVarBytes : ftBlob;
      f.Size = f.DataType == ftVarBytes ? n : 0;
      break;
    case SQL_LONGVARBINARY: f.DataType = ftBlob; break;
    case SQL_GUID:
      f.DataType = ftGuid;
      f.Size = 38;
      break;
    default: f.DataType = text(ftMemo, ftWideMemo); break;
  }
  return f;
}

// A timestamp as a date-time, or as the text of its parts when it is none
// the date helpers hold (year 10000, BC dates).
void SetTimestamp(const SQL_TIMESTAMP_STRUCT& t, TDacValue& v) {
  TDateTime d = 0;
  int ms = static_cast<int>(t.fraction / 1000000);
  if (TryEncodeDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second, ms, d)) {
    v.SetDateTime(d);
    return;
  }
  std::string text = Format("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  if (t.fraction) text += Format(".%09u", static_cast<unsigned>(t.fraction));
  v.SetText(std::move(text));
}

// Reads column i of the current record as the field's kind wants it.
void ReadColumn(SQLHSTMT st, SQLUSMALLINT col, const TDacFieldDef& f, TDacValue& v) {
  SQLLEN ind = 0;
  auto fail = [&](SQLRETURN rc) { Check(rc, SQL_HANDLE_STMT, st, "SQLGetData"); };
  if (IsDacIntegerKind(f.DataType)) {
    SQLBIGINT x = 0;
    fail(SQLGetData(st, col, SQL_C_SBIGINT, &x, sizeof x, &ind));
    ind == SQL_NULL_DATA ? v.Clear() : v.SetInteger(x);
  } else if (f.DataType == ftFloat) {
    double x = 0;
    fail(SQLGetData(st, col, SQL_C_DOUBLE, &x, sizeof x, &ind));
    ind == SQL_NULL_DATA ? v.Clear() : v.SetFloat(x);
  } else if (f.DataType == ftBoolean) {
    unsigned char x = 0;
    fail(SQLGetData(st, col, SQL_C_BIT, &x, sizeof x, &ind));
    ind == SQL_NULL_DATA ? v.Clear() : v.SetBoolean(x != 0);
  } else if (f.DataType == ftDate) {
    SQL_DATE_STRUCT x{};
    fail(SQLGetData(st, col, SQL_C_TYPE_DATE, &x, sizeof x, &ind));
    TDateTime d = 0;
    if (ind == SQL_NULL_DATA) v.Clear();
    else if (TryEncodeDate(x.year, x.month, x.day, d)) v.SetDateTime(d);
    else v.SetText(Format("%04d-%02d-%02d", x.year, x.month, x.day));
  } else if (f.DataType == ftTime) {
    // As text: the time structure has no fraction of a second.
    SQLWCHAR buf[64];
    SQLRETURN rc = SQLGetData(st, col, SQL_C_WCHAR, buf, sizeof buf, &ind);
    fail(rc);
    TDateTime d = 0;
    if (ind == SQL_NULL_DATA) {
      v.Clear();
    } else {
      size_t cap = sizeof buf / sizeof(SQLWCHAR) - 1;
      std::string text = Trim(U(buf, ind < 0 || ind / 2 > static_cast<SQLLEN>(cap) ? cap : static_cast<size_t>(ind / 2)));
      if (TryDacTextToDateTime(text, d) && d >= 0 && d < 1) v.SetDateTime(d);
      else v.SetText(std::move(text));  // 24:00:00, intervals beyond a day
    }
  } else if (f.DataType == ftDateTime || f.DataType == ftTimeStamp) {
    SQL_TIMESTAMP_STRUCT x{};
    fail(SQLGetData(st, col, SQL_C_TYPE_TIMESTAMP, &x, sizeof x, &ind));
    if (ind == SQL_NULL_DATA) v.Clear();
    else SetTimestamp(x, v);
  } else if (IsDacBytesKind(f.DataType)) {
    std::string bytes;
    std::vector<char> buf(8192);
    for (;;) {
      SQLRETURN rc = SQLGetData(st, col, SQL_C_BINARY, buf.data(), static_cast<SQLLEN>(buf.size()), &ind);
      if (rc == SQL_NO_DATA) break;
      fail(rc);
      if (ind == SQL_NULL_DATA) break;
      size_t got = (ind == SQL_NO_TOTAL || ind > static_cast<SQLLEN>(buf.size())) ? buf.size() : static_cast<size_t>(ind);
      bytes.append(buf.data(), got);
      if (rc == SQL_SUCCESS) break;
      // The rest in one piece when its length is known: some drivers work
      // through the whole value for every piece.
      if (ind != SQL_NO_TOTAL && ind > static_cast<SQLLEN>(got)) buf.resize(static_cast<size_t>(ind) - got);
    }
    ind == SQL_NULL_DATA ? v.Clear() : v.SetBytes(std::move(bytes));
  } else {
    // Text, decimals (exact), and whatever else: as wide text in pieces.
    std::u16string text;
    std::vector<SQLWCHAR> buf(4096);
    for (;;) {
      SQLRETURN rc =
          SQLGetData(st, col, SQL_C_WCHAR, buf.data(), static_cast<SQLLEN>(buf.size() * sizeof(SQLWCHAR)), &ind);
      if (rc == SQL_NO_DATA) break;
      fail(rc);
      if (ind == SQL_NULL_DATA) break;
      size_t cap = buf.size() - 1;
      size_t got = (ind == SQL_NO_TOTAL || ind / 2 > static_cast<SQLLEN>(cap)) ? cap : static_cast<size_t>(ind / 2);
      text.append(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(got));
      if (rc == SQL_SUCCESS) break;
      if (ind != SQL_NO_TOTAL && ind / 2 > static_cast<SQLLEN>(got)) buf.resize(static_cast<size_t>(ind / 2) - got + 1);
    }
    if (ind == SQL_NULL_DATA) v.Clear();
    else v.SetText(Utf16ToUtf8(text));
  }
}

class TOdbcSession;

// A result set read with SQLFetch and SQLGetData.
class TOdbcCursor : public TDacCursor {
public:
  TOdbcCursor(SQLHSTMT st, bool unicode) : FSt(st) {
    SQLSMALLINT cols = 0;
    Check(SQLNumResultCols(st, &cols), SQL_HANDLE_STMT, st, "SQLNumResultCols");
    for (SQLUSMALLINT i = 1; i <= cols; ++i) {
      SQLWCHAR name[512];
      SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      Check(SQLDescribeColW(st, i, name, 512, &nameLen, &type, &size, &digits, &nullable), SQL_HANDLE_STMT, st,
            "SQLDescribeCol");
      SQLWCHAR typeName[128] = {0};
      SQLSMALLINT tnLen = 0;
      SQLColAttributeW(st, i, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &tnLen, nullptr);
      FDefs.push_back(FieldOf(U(name, static_cast<size_t>(std::min<SQLSMALLINT>(nameLen, 511))), type, size, digits,
                              U(typeName, static_cast<size_t>(std::min<SQLSMALLINT>(tnLen / 2, 127))),
                              nullable != SQL_NO_NULLS, unicode));
    }
  }
  ~TOdbcCursor() override { SQLFreeStmt(FSt, SQL_CLOSE); }
  const std::vector<TDacFieldDef>& FieldDefs() const override { return FDefs; }
  bool Fetch(std::vector<TDacValue>& row) override {
    if (FDone) return false;
    SQLRETURN rc = SQLFetch(FSt);
    if (rc == SQL_NO_DATA) {
      FDone = true;
      return false;
    }
    Check(rc, SQL_HANDLE_STMT, FSt, "SQLFetch");
    row.resize(FDefs.size());
    for (size_t i = 0; i < FDefs.size(); ++i) ReadColumn(FSt, static_cast<SQLUSMALLINT>(i + 1), FDefs[i], row[i]);
    return true;
  }

private:
  SQLHSTMT FSt;
  std::vector<TDacFieldDef> FDefs;
  bool FDone = false;
};

enum class TClass { None, Int, Float, Bool, DateTime, Bytes, Text };

// One parameter bound for the rows of an execution: its types, fixed for
// those rows, and buffers for one or more of them (column-wise).
struct TBoundColumn {
  TClass Class = TClass::Text;
  SQLSMALLINT CType = SQL_C_WCHAR;
  SQLSMALLINT SqlType = SQL_WVARCHAR;
  SQLULEN ColumnSize = 1;
  SQLSMALLINT Digits = 0;
  SQLLEN ElemSize = 0;
  std::vector<std::u16string> Texts;  // text class: the rows' texts, ready to copy
  std::vector<std::string> Utf8Texts;  // the same as UTF-8, where the driver takes texts so
  std::vector<char> Data;
  std::vector<SQLLEN> Ind;
};

TClass ClassOfValue(const TDacValue& v) {
  switch (v.Kind()) {
    case TDacValue::TKind::Null: return TClass::None;
    case TDacValue::TKind::Boolean: return TClass::Bool;
    case TDacValue::TKind::Integer: return TClass::Int;
    case TDacValue::TKind::Float: return TClass::Float;
    case TDacValue::TKind::DateTime: return TClass::DateTime;
    case TDacValue::TKind::Bytes: return TClass::Bytes;
    case TDacValue::TKind::Text: return TClass::Text;
  }
  return TClass::Text;
}

TClass ClassOfType(TFieldType t) {
  if (IsDacIntegerKind(t)) return TClass::Int;
  if (IsDacFloatKind(t)) return TClass::Float;
  if (t == ftBoolean) return TClass::Bool;
  if (IsDacDateTimeKind(t)) return TClass::DateTime;
  if (IsDacBytesKind(t)) return TClass::Bytes;
  return TClass::Text;
}

// The types of a parameter for its items offset..offset+n-1, and buffers
// for slots of them; utf8: texts go as UTF-8 bytes (SQL_C_CHAR) instead of
// UTF-16 units.
void DescribeColumn(const TDacParam& p, int offset, int n, int slots, bool utf8, TBoundColumn& col) {
  TClass cls = TClass::None;
  bool wideInt = p.DataType() == ftLargeint;
  for (int k = offset; k < offset + n; ++k) {
    const TDacValue& v = p.Item(k);
    TClass c = ClassOfValue(v);
    if (c == TClass::None) continue;
    if (c == TClass::Int && (v.IntegerValue() > INT32_MAX || v.IntegerValue() < INT32_MIN)) wideInt = true;
    if (cls == TClass::None) cls = c;
    else if (cls != c) cls = (cls == TClass::Int && c == TClass::Float) || (cls == TClass::Float && c == TClass::Int)
                                 ? TClass::Float
                                 : TClass::Text;
  }
  if (cls == TClass::None) cls = ClassOfType(p.DataType());
  // A time goes as its text: the time structure has no fraction of a second.
  if (cls == TClass::DateTime && p.DataType() == ftTime) cls = TClass::Text;
  col.Class = cls;
  col.Digits = 0;
  col.Texts.clear();
  col.Utf8Texts.clear();
  auto kind = [&](SQLSMALLINT cType, SQLSMALLINT sqlType, SQLLEN elemSize, SQLULEN columnSize) {
    col.CType = cType;
    col.SqlType = sqlType;
    col.ElemSize = elemSize;
    col.ColumnSize = columnSize;
  };
  switch (cls) {
    case TClass::Int:
      wideInt ? kind(SQL_C_SBIGINT, SQL_BIGINT, 8, 19) : kind(SQL_C_SLONG, SQL_INTEGER, 4, 10);
      break;
    case TClass::Float: kind(SQL_C_DOUBLE, SQL_DOUBLE, 8, 15); break;
    case TClass::Bool: kind(SQL_C_BIT, SQL_BIT, 1, 1); break;
    case TClass::DateTime:
      if (p.DataType() == ftDate) {
        kind(SQL_C_TYPE_DATE, SQL_TYPE_DATE, sizeof(SQL_DATE_STRUCT), 10);
      } else {
        kind(SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT), 23);
        col.Digits = 3;
      }
      break;
    case TClass::Bytes: {
      size_t longest = 1;
      for (int k = offset; k < offset + n; ++k) longest = std::max(longest, p.Item(k).TextValue().size());
      kind(SQL_C_BINARY, longest > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY, static_cast<SQLLEN>(longest), longest);
      break;
    }
    default: {
      size_t longest = 1;
      if (utf8) {
        col.Utf8Texts.resize(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
          const TDacValue& v = p.Item(offset + k);
          if (v.IsNull()) continue;
          std::string& t = col.Utf8Texts[static_cast<size_t>(k)];
          t = v.Kind() == TDacValue::TKind::DateTime ? DacDateTimeText(v.FloatValue(), p.DataType()) : v.AsText();
          longest = std::max(longest, t.size());
        }
        kind(SQL_C_CHAR, longest > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR, static_cast<SQLLEN>(longest + 1), longest);
        break;
      }
      col.Texts.resize(static_cast<size_t>(n));
      for (int k = 0; k < n; ++k) {
        const TDacValue& v = p.Item(offset + k);
        if (v.IsNull()) continue;
        std::u16string& t = col.Texts[static_cast<size_t>(k)];
        t = Utf8ToUtf16(v.Kind() == TDacValue::TKind::DateTime ? DacDateTimeText(v.FloatValue(), p.DataType())
                                                               : v.AsText());
        longest = std::max(longest, t.size());
      }
      kind(SQL_C_WCHAR, longest > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR,
           static_cast<SQLLEN>((longest + 1) * sizeof(SQLWCHAR)), longest);
      break;
    }
  }
  col.Data.assign(static_cast<size_t>(col.ElemSize) * static_cast<size_t>(slots), 0);
  col.Ind.assign(static_cast<size_t>(slots), SQL_NULL_DATA);
}

// Writes item offset+k of a described parameter into a slot of its buffers.
void FillSlot(const TDacParam& p, int offset, int k, size_t slot, TBoundColumn& col) {
  const TDacValue& v = p.Item(offset + k);
  SQLLEN& ind = col.Ind[slot];
  if (v.IsNull()) {
    ind = SQL_NULL_DATA;
    return;
  }
  char* at = col.Data.data() + static_cast<size_t>(col.ElemSize) * slot;
  switch (col.Class) {
    case TClass::Int:
      if (col.CType == SQL_C_SBIGINT) {
        SQLBIGINT x = v.AsInt64();
        std::memcpy(at, &x, sizeof x);
      } else {
        SQLINTEGER x = static_cast<SQLINTEGER>(v.AsInt64());
        std::memcpy(at, &x, sizeof x);
      }
      ind = col.ElemSize;
      break;
    case TClass::Float: {
      double x = v.AsFloat();
      std::memcpy(at, &x, sizeof x);
      ind = 8;
      break;
    }
    case TClass::Bool:
      *at = v.AsBoolean() ? 1 : 0;
      ind = 1;
      break;
    case TClass::DateTime: {
      int y, m, d, h, mi, s, ms;
      DecodeDateTime(v.AsDateTime(), y, m, d, h, mi, s, ms);
      if (col.CType == SQL_C_TYPE_DATE) {
        SQL_DATE_STRUCT x{static_cast<SQLSMALLINT>(y), static_cast<SQLUSMALLINT>(m), static_cast<SQLUSMALLINT>(d)};
        std::memcpy(at, &x, sizeof x);
      } else {
        SQL_TIMESTAMP_STRUCT x{static_cast<SQLSMALLINT>(y), static_cast<SQLUSMALLINT>(m), static_cast<SQLUSMALLINT>(d),
                               static_cast<SQLUSMALLINT>(h), static_cast<SQLUSMALLINT>(mi), static_cast<SQLUSMALLINT>(s),
                               static_cast<SQLUINTEGER>(ms) * 1000000u};
        std::memcpy(at, &x, sizeof x);
      }
      ind = col.ElemSize;
      break;
    }
    case TClass::Bytes:
      std::memcpy(at, v.TextValue().data(), v.TextValue().size());
      ind = static_cast<SQLLEN>(v.TextValue().size());
      break;
    default: {
      if (col.CType == SQL_C_CHAR) {
        const std::string& t = col.Utf8Texts[static_cast<size_t>(k)];
        std::memcpy(at, t.data(), t.size());
        ind = static_cast<SQLLEN>(t.size());
        break;
      }
      const std::u16string& t = col.Texts[static_cast<size_t>(k)];
      for (size_t i = 0; i < t.size(); ++i) {
        SQLWCHAR c = t[i];
        std::memcpy(at + i * sizeof(SQLWCHAR), &c, sizeof c);
      }
      ind = static_cast<SQLLEN>(t.size() * sizeof(SQLWCHAR));
      break;
    }
  }
}

class TOdbcSession : public TDacSession {
public:
  // A connection string, or (dsn set) a data source name with the logon
  // passed beside it, untouched by the attribute syntax.
  TOdbcSession(const std::string& connectionString, bool unicode, const std::string* dsn = nullptr,
               const std::string& user = std::string(), const std::string& password = std::string())
      : FUnicode(unicode) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &FEnv)))
      throw EDacError("The ODBC driver manager could not be started.");
    SQLSetEnvAttr(FEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, FEnv, &FDbc))) {
      EDacError e = DiagnosticError(SQL_HANDLE_ENV, FEnv, "ODBC call failed: SQLAllocHandle");
      SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
      throw e;
    }
    SQLRETURN rc;
    if (dsn) {
      TWide d = W(*dsn), u = W(user), p = W(password);
      rc = SQLConnectW(FDbc, d.data(), SQL_NTS, user.empty() ? nullptr : u.data(), user.empty() ? 0 : SQL_NTS,
                       password.empty() ? nullptr : p.data(), password.empty() ? 0 : SQL_NTS);
    } else {
      TWide cs = W(connectionString);
      SQLSMALLINT outLen = 0;
      rc = SQLDriverConnectW(FDbc, nullptr, cs.data(), static_cast<SQLSMALLINT>(cs.size() - 1), nullptr, 0, &outLen,
                             SQL_DRIVER_NOPROMPT);
    }
    if (!SQL_SUCCEEDED(rc)) {
      EDacError e = DiagnosticError(SQL_HANDLE_DBC, FDbc, "The ODBC connection failed.");
      SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
      SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
      throw e;
    }
    FDbmsName = Info(SQL_DBMS_NAME);
    FDbmsVersion = Info(SQL_DBMS_VER);
    FDialect = DialectOf(FDbmsName);
    FPostgres = ContainsText(FDbmsName, "postgres");
    FMySql = ContainsText(FDbmsName, "mysql") || ContainsText(FDbmsName, "mariadb");
    std::string q = Info(SQL_IDENTIFIER_QUOTE_CHAR);
    FQuote = Trim(q).empty() ? "" : Trim(q);
    FEscape = Info(SQL_SEARCH_PATTERN_ESCAPE);
    SQLUINTEGER usage = 0;
    if (SQL_SUCCEEDED(SQLGetInfoW(FDbc, SQL_SCHEMA_USAGE, &usage, sizeof usage, nullptr))) FSchemas = usage != 0;
    // A MariaDB or MySQL server's session is made strict, as the native
    // kind's sessions are.
    if (ContainsText(FDbmsName, "mysql") || ContainsText(FDbmsName, "mariadb")) {
      try {
        ExecuteDirect(kDacMySqlStrictSession);
      } catch (...) {
        SQLDisconnect(FDbc);
        SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
        SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
        throw;
      }
    }
  }
  ~TOdbcSession() override {
    if (InTransaction()) {
      SQLEndTran(SQL_HANDLE_DBC, FDbc, SQL_ROLLBACK);
      SQLSetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    }
    SQLDisconnect(FDbc);
    SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
    SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
  }

  SQLHDBC Dbc() const { return FDbc; }
  bool Unicode() const { return FUnicode; }
  // Runs an execution of the statement so that a cancel request can stop it.
  template <typename F>
  SQLRETURN Running(SQLHSTMT st, F&& execute) {
    {
      std::lock_guard<std::mutex> hold(FRunning->Lock);
      FRunning->Statement = st;
    }
    SQLRETURN rc = execute();
    std::lock_guard<std::mutex> hold(FRunning->Lock);
    FRunning->Statement = SQL_NULL_HSTMT;
    return rc;
  }
  // SQLCancel may be called from another thread while the statement runs;
  // the handle stays valid until Running has let go of it.
  std::unique_ptr<TDacCancelRequest> CancelRequest() override {
    class TRequest : public TDacCancelRequest {
    public:
      explicit TRequest(std::shared_ptr<TRunning> running) : FRunning(std::move(running)) {}
      void Send(const std::function<bool()>& stillRunning) override {
        std::lock_guard<std::mutex> hold(FRunning->Lock);
        if (FRunning->Statement != SQL_NULL_HSTMT && stillRunning()) SQLCancel(FRunning->Statement);
      }

    private:
      std::shared_ptr<TRunning> FRunning;
    };
    return std::make_unique<TRequest>(FRunning);
  }
  // Whether text parameters go as UTF-8 (SQL_C_CHAR): MariaDB's and MySQL's
  // drivers store some texts of UTF-16 units wrongly (a character whose low
  // byte is 0xD8, such as Ø, gets a NUL or U+FFFF after it).
  bool BindsUtf8Texts() const { return FMySql; }
  // A MariaDB or MySQL server: its drivers count the rows a statement changed
  // unless the connection asks for the rows it found (OPTION flag 2).
  bool MySqlKind() const { return FMySql; }
  // Whether a text parameter may hold NUL characters: PostgreSQL takes none,
  // and Debian's SQLite driver cuts the text at the first one.
  bool TextsHoldNul() const { return !FPostgres && !ContainsText(FDbmsName, "sqlite"); }
  EDacError NulTextError() const {
    if (FPostgres) return PgNulTextError();
    return EDacError("A text holding a NUL character cannot be passed to " + FDbmsName + " through its ODBC driver.");
  }

  TDacSqlDialect Dialect() const override { return FDialect; }
  std::string ServerVersion() override { return Trim(FDbmsName + " " + FDbmsVersion); }
  std::string CurrentSchema() override {
    const char* sql = nullptr;
    if (ContainsText(FDbmsName, "postgres")) sql = "SELECT current_schema()";
    else if (ContainsText(FDbmsName, "sql server")) sql = "SELECT SCHEMA_NAME()";
    else if (ContainsText(FDbmsName, "oracle")) sql = "SELECT SYS_CONTEXT('USERENV','CURRENT_SCHEMA') FROM DUAL";
    else if (ContainsText(FDbmsName, "db2")) sql = "VALUES CURRENT SCHEMA";
    else if (ContainsText(FDbmsName, "mysql") || ContainsText(FDbmsName, "mariadb")) sql = "SELECT DATABASE()";
    else if (ContainsText(FDbmsName, "sqlite")) return "main";
    if (!sql) return Info(SQL_USER_NAME);
    std::string result;
    Query(sql, [&](SQLHSTMT st) {
      TDacValue v;
      ReadColumn(st, 1, TDacFieldDef{"", ftString, 0, 0, false}, v);
      result = Trim(v.AsText());
    });
    return result;
  }

  void StartTransaction() override {
    Check(SQLSetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          SQL_HANDLE_DBC, FDbc, "SQLSetConnectAttr");
  }
  void Commit() override { EndTransaction(SQL_COMMIT); }
  void Rollback() override { EndTransaction(SQL_ROLLBACK); }
  bool Lost() override {
    SQLULEN dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(SQLGetConnectAttr(FDbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE;
  }
  // Transactions are the driver's: manual commit mode is one.
  bool InTransaction() const override {
    SQLULEN mode = SQL_AUTOCOMMIT_ON;
    return SQL_SUCCEEDED(SQLGetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT, &mode, 0, nullptr)) &&
           mode == SQL_AUTOCOMMIT_OFF;
  }
  // No portable savepoints: inside the caller's transaction that
  // transaction is the unit, and the caller rolls it back on an error.
  void BeginAtomic(bool& own) override {
    own = !InTransaction();
    if (own) StartTransaction();
  }
  void EndAtomic(bool own, bool commit) override {
    if (own) commit ? Commit() : Rollback();
  }

  std::unique_ptr<TDacStatement> Prepare(const TDacParsedSql& sql) override;

  int64_t ExecuteDirect(const std::string& sql) override {
    SQLHSTMT st = NewStatement();
    TStatementGuard guard(st, &DropStatement);
    TWide w = W(sql);
    SQLRETURN rc = Running(st, [&] { return SQLExecDirectW(st, w.data(), SQL_NTS); });
    if (rc != SQL_NO_DATA) Check(rc, SQL_HANDLE_STMT, st, "SQLExecDirect");
    // Every result of a batch, so that a later statement's error is raised;
    // the count is the last statement's.
    int64_t result = 0;
    do {
      SQLSMALLINT cols = 0;
      SQLLEN rows = 0;
      if (SQL_SUCCEEDED(SQLNumResultCols(st, &cols)) && cols > 0) result = -1;
      else result = SQL_SUCCEEDED(SQLRowCount(st, &rows)) && rows > 0 ? rows : 0;
    } while (NextResult(st));
    return result;
  }

  std::string QuoteIdentifier(const std::string& name) const override {
    if (FQuote.empty()) return name;
    return FQuote + ReplaceAll(name, FQuote, FQuote + FQuote) + FQuote;
  }

  void ReadMetaData(const std::string& kind, const TStringList& r, TDacMemCursor& out) override;

  SQLHSTMT NewStatement() {
    SQLHSTMT st = SQL_NULL_HSTMT;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, FDbc, &st), SQL_HANDLE_DBC, FDbc, "SQLAllocHandle");
    return st;
  }

private:
  // How the server behind the driver reads SQL text, from its product name.
  static TDacSqlDialect DialectOf(const std::string& dbms) {
    TDacSqlDialect d;
    if (ContainsText(dbms, "mysql") || ContainsText(dbms, "mariadb")) d.BackslashEscapes = d.HashComments = true;
    d.BracketIdentifiers = ContainsText(dbms, "sql server") || ContainsText(dbms, "access") || ContainsText(dbms, "sqlite");
    d.NestedComments = ContainsText(dbms, "postgres") || ContainsText(dbms, "sql server");
    return d;
  }
  void EndTransaction(SQLSMALLINT how) {
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, FDbc, how);
    // On failure the transaction stays open (manual commit mode): leaving
    // that mode would commit it.
    if (!SQL_SUCCEEDED(rc)) Fail(SQL_HANDLE_DBC, FDbc, "SQLEndTran");
    Check(SQLSetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
          SQL_HANDLE_DBC, FDbc, "SQLSetConnectAttr");
  }
  std::string Info(SQLUSMALLINT what) {
    SQLWCHAR buf[256] = {0};
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(FDbc, what, buf, sizeof buf, &len))) return std::string();
    return U(buf, static_cast<size_t>(std::min<SQLSMALLINT>(len / 2, 255)));
  }
  template <typename F>
  void Query(const char* sql, F&& onRow) {
    SQLHSTMT st = NewStatement();
    TStatementGuard guard(st, &DropStatement);
    TWide w = W(sql);
    Check(SQLExecDirectW(st, w.data(), SQL_NTS), SQL_HANDLE_STMT, st, "SQLExecDirect");
    SQLRETURN rc;
    while ((rc = SQLFetch(st)) != SQL_NO_DATA) {
      Check(rc, SQL_HANDLE_STMT, st, "SQLFetch");
      onRow(st);
    }
  }
  // A catalog name as a search pattern that matches only itself.
  std::string Pattern(const std::string& name) const {
    if (FEscape.empty()) return name;
    std::string r;
    for (char c : name) {
      if (c == '_' || c == '%' || FEscape.find(c) != std::string::npos) r += FEscape;
      r += c;
    }
    return r;
  }

  SQLHENV FEnv = SQL_NULL_HENV;
  SQLHDBC FDbc = SQL_NULL_HDBC;
  bool FUnicode;
  std::string FDbmsName, FDbmsVersion, FQuote, FEscape;
  TDacSqlDialect FDialect;
  bool FSchemas = true;  // the driver knows schemas
  bool FPostgres = false;
  bool FMySql = false;
  // The statement an execution runs now, shared with the cancel requests.
  struct TRunning {
    std::mutex Lock;
    SQLHSTMT Statement = SQL_NULL_HSTMT;
  };
  std::shared_ptr<TRunning> FRunning = std::make_shared<TRunning>();
};

class TOdbcStatement : public TDacStatement {
public:
  TOdbcStatement(TOdbcSession& s, const TDacParsedSql& sql)
      : FSession(s), FText(W(sql.Render(TDacParsedSql::TStyle::Question))), FRefs(sql.Refs) {
    FSt = s.NewStatement();
    if (!SQL_SUCCEEDED(SQLPrepareW(FSt, FText.data(), SQL_NTS))) {
      EDacError e = DiagnosticError(SQL_HANDLE_STMT, FSt, "The statement could not be prepared.");
      DropStatement(FSt);
      throw e;
    }
  }
  ~TOdbcStatement() override { DropStatement(FSt); }

  int64_t Execute(const TDacParams& params, int iters, int offset) override {
    if (iters == 1) return Run(params, offset, 1);
    TDacAtomicScope work(FSession);
    int64_t total = 0;
    for (int start = offset, end = offset + iters; start < end;) {
      int n = ChunkRows(params, start, end);
      total += Run(params, start, n);
      start += n;
    }
    work.Commit();
    return total;
  }

  std::unique_ptr<TDacCursor> Open(const TDacParams& params, int) override {
    SQLFreeStmt(FSt, SQL_CLOSE);
    CheckTexts(params, 0, 1);
    Bind(params, 0, 1, 1);
    Fill(params, 0, 0, 0);
    SQLRETURN rc = FSession.Running(FSt, [&] { return SQLExecute(FSt); });
    if (rc != SQL_NO_DATA) Check(rc, SQL_HANDLE_STMT, FSt, "SQLExecute");
    SQLSMALLINT cols = 0;
    SQLNumResultCols(FSt, &cols);
    if (cols == 0) {
      SQLLEN rows = 0;
      SQLRowCount(FSt, &rows);
      FAffectedRows = rows < 0 ? 0 : rows;
      SQLFreeStmt(FSt, SQL_CLOSE);
      return nullptr;
    }
    return std::make_unique<TOdbcCursor>(FSt, FSession.Unicode());
  }

private:
  // The rows from start on that one array execution takes: at most 1,000,
  // and no more than fit kChunkBytes of buffers, where each row's slot of a
  // parameter is as long as the parameter's longest value among the rows.
  // A long value thus travels in a short chunk (alone, when it is longer
  // than the budget) instead of making a thousand slots its size.
  static int ChunkRows(const TDacParams& params, int start, int end) {
    constexpr int kChunkRows = 1000;
    constexpr size_t kChunkBytes = size_t(8) << 20;
    std::vector<size_t> longest(static_cast<size_t>(params.Count()), 0);
    int n = 0;
    for (int k = start; k < end && n < kChunkRows; ++k, ++n) {
      size_t rowBytes = 0;
      for (int i = 0; i < params.Count(); ++i) {
        size_t& l = longest[static_cast<size_t>(i)];
        l = std::max(l, SlotBytes(params[i].Item(k)));
        rowBytes += l;
      }
      if (n > 0 && rowBytes * static_cast<size_t>(n + 1) > kChunkBytes) break;
    }
    return std::max(n, 1);
  }
  // The buffer a value needs at most (a UTF-8 text has no more UTF-16
  // units than bytes).
  static size_t SlotBytes(const TDacValue& v) {
    switch (v.Kind()) {
      case TDacValue::TKind::Text: return (v.TextValue().size() + 1) * sizeof(SQLWCHAR);
      case TDacValue::TKind::Bytes: return v.TextValue().size();
      default: return 64;
    }
  }

  // Binds the parameters with the types their rows offset..offset+n-1 need,
  // with buffers for slots of those rows (filled by Fill).
  void Bind(const TDacParams& params, int offset, int n, int slots) {
    SQLFreeStmt(FSt, SQL_RESET_PARAMS);
    FColumns.resize(static_cast<size_t>(params.Count()));
    std::vector<SQLSMALLINT> types;
    for (int i = 0; i < params.Count(); ++i) {
      DescribeColumn(params[i], offset, n, slots, FSession.BindsUtf8Texts(), FColumns[static_cast<size_t>(i)]);
      types.push_back(FColumns[static_cast<size_t>(i)].SqlType);
    }
    // Drivers fix the parameters' types (and the result's) at the first
    // execution: other types need the statement prepared again.
    if (!FTypes.empty() && types != FTypes)
      Check(SQLPrepareW(FSt, FText.data(), SQL_NTS), SQL_HANDLE_STMT, FSt, "SQLPrepare");
    FTypes = std::move(types);
    for (size_t j = 0; j < FRefs.size(); ++j) {
      TBoundColumn& c = FColumns[static_cast<size_t>(FRefs[j])];
      Check(SQLBindParameter(FSt, static_cast<SQLUSMALLINT>(j + 1), SQL_PARAM_INPUT, c.CType, c.SqlType, c.ColumnSize,
                             c.Digits, c.Data.data(), c.ElemSize, c.Ind.data()),
            SQL_HANDLE_STMT, FSt, "SQLBindParameter");
    }
  }
  // A text with a NUL character, where the driver would cut it there
  // without a word, is an error of its row.
  void CheckTexts(const TDacParams& params, int offset, int n) const {
    if (FSession.TextsHoldNul()) return;
    for (int k = offset; k < offset + n; ++k)
      for (int i = 0; i < params.Count(); ++i) {
        const TDacValue& v = params[i].Item(k);
        if (v.Kind() == TDacValue::TKind::Text && v.TextValue().find('\0') != std::string::npos)
          throw FSession.NulTextError();
      }
  }
  // Row offset+k of every parameter into buffer slot slot.
  void Fill(const TDacParams& params, int offset, int k, size_t slot) {
    for (int i = 0; i < params.Count(); ++i) FillSlot(params[i], offset, k, slot, FColumns[static_cast<size_t>(i)]);
  }

  // n rows from offset: one parameter-array execution where the driver has
  // them, else one execution per row.
  int64_t Run(const TDacParams& params, int offset, int n) {
    SQLFreeStmt(FSt, SQL_CLOSE);
    bool arrays = n > 1 && SetParamSetSize(static_cast<SQLULEN>(n));
    // Without arrays the rows take turns in one slot, bound once with the
    // types all of them fit, so the statement is not prepared again per row.
    try {
      CheckTexts(params, offset, n);
      Bind(params, offset, n, n == 1 || arrays ? n : 1);
      if (n == 1 || arrays)
        for (int k = 0; k < n; ++k) Fill(params, offset, k, static_cast<size_t>(k));
    } catch (const std::bad_alloc&) {
      ResetArrays(arrays);
      throw EDacError("There is not enough memory for the parameter values of the statement.");
    } catch (...) {
      ResetArrays(arrays);  // no later execution may read n rows of other buffers
      throw;
    }
    int64_t total = 0;
    if (n == 1 || arrays) {
      std::vector<SQLUSMALLINT> status(static_cast<size_t>(n), SQL_PARAM_UNUSED);
      SQLULEN processed = 0;
      if (arrays) {
        SQLSetStmtAttr(FSt, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0);
        SQLSetStmtAttr(FSt, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
      }
      SQLRETURN rc = FSession.Running(FSt, [&] { return SQLExecute(FSt); });
      bool rowFailed = false;
      if (arrays)
        for (SQLUSMALLINT s : status) rowFailed = rowFailed || s == SQL_PARAM_ERROR;
      if (rc != SQL_NO_DATA && (!SQL_SUCCEEDED(rc) || rowFailed)) {
        EDacError e = DiagnosticError(SQL_HANDLE_STMT, FSt, "The statement failed.");
        ResetArrays(arrays);
        throw e;
      }
      total = RowCounts();
      ResetArrays(arrays);
      return total;
    }
    for (int k = 0; k < n; ++k) {
      SQLFreeStmt(FSt, SQL_CLOSE);
      Fill(params, offset, k, 0);
      SQLRETURN rc = FSession.Running(FSt, [&] { return SQLExecute(FSt); });
      if (rc != SQL_NO_DATA) Check(rc, SQL_HANDLE_STMT, FSt, "SQLExecute");
      total += RowCounts();
    }
    return total;
  }
  bool SetParamSetSize(SQLULEN n) {
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(FSt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(n), 0))) return false;
    SQLULEN got = 0;
    SQLGetStmtAttr(FSt, SQL_ATTR_PARAMSET_SIZE, &got, 0, nullptr);
    if (got == n) return true;
    SetParamSetSize(1);
    return false;
  }
  void ResetArrays(bool arrays) {
    SQLFreeStmt(FSt, SQL_CLOSE);
    if (!arrays) return;
    SQLSetStmtAttr(FSt, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttr(FSt, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
    SQLSetStmtAttr(FSt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(1)), 0);
  }
  // Affected rows of the execution; drivers that count per row give one
  // count per result.
  int64_t RowCounts() {
    int64_t total = 0;
    do {
      SQLLEN rows = 0;
      if (SQL_SUCCEEDED(SQLRowCount(FSt, &rows)) && rows > 0) total += rows;
    } while (NextResult(FSt));
    return total;
  }

  TOdbcSession& FSession;
  TWide FText;
  SQLHSTMT FSt = SQL_NULL_HSTMT;
  std::vector<int> FRefs;
  std::vector<SQLSMALLINT> FTypes;  // the SQL types of the last execution's parameters
  std::vector<TBoundColumn> FColumns;
};

std::unique_ptr<TDacStatement> TOdbcSession::Prepare(const TDacParsedSql& sql) {
  return std::make_unique<TOdbcStatement>(*this, sql);
}

// Text of column i of a catalog result (empty for NULL).
std::string CatalogText(SQLHSTMT st, SQLUSMALLINT i, bool& isNull) {
  TDacValue v;
  ReadColumn(st, i, TDacFieldDef{"", ftString, 0, 0, false}, v);
  isNull = v.IsNull();
  return v.AsText();
}

std::string CatalogText(SQLHSTMT st, SQLUSMALLINT i) {
  bool isNull = false;
  return CatalogText(st, i, isNull);
}

void TOdbcSession::ReadMetaData(const std::string& kind, const TStringList& r, TDacMemCursor& out) {
  // A schema means nothing to a driver without schemas (SQLite's).
  std::string schema = FSchemas ? r.Values("TABLE_SCHEMA") : std::string();
  std::string table = r.Values("TABLE_NAME"), type = r.Values("TABLE_TYPE");
  std::string index = r.Values("INDEX_NAME");
  struct TTableRow {
    std::string Catalog, Schema, Name, Type;
  };
  std::vector<TTableRow> tables;
  auto run = [&](auto&& call, auto&& onRow) {
    SQLHSTMT st = NewStatement();
    TStatementGuard guard(st, &DropStatement);
    Check(call(st), SQL_HANDLE_STMT, st, "catalog function");
    SQLRETURN rc;
    while ((rc = SQLFetch(st)) != SQL_NO_DATA) {
      Check(rc, SQL_HANDLE_STMT, st, "SQLFetch");
      onRow(st);
    }
  };
  TWide wSchema = W(Pattern(schema)), wTable = W(Pattern(table)), wTypes = W("TABLE,VIEW");
  run(
      [&](SQLHSTMT st) {
        return SQLTablesW(st, nullptr, 0, schema.empty() ? nullptr : wSchema.data(), SQL_NTS,
                          table.empty() ? nullptr : wTable.data(), SQL_NTS, wTypes.data(), SQL_NTS);
      },
      [&](SQLHSTMT st) {
        TTableRow t{CatalogText(st, 1), CatalogText(st, 2), CatalogText(st, 3), UpperCase(CatalogText(st, 4))};
        if (t.Type == "BASE TABLE") t.Type = "TABLE";
        if (t.Type != "TABLE" && t.Type != "VIEW") return;
        if (!type.empty() && !SameText(type, t.Type)) return;
        if ((!schema.empty() && t.Schema != schema) || (!table.empty() && t.Name != table)) return;
        tables.push_back(std::move(t));
      });
  for (const auto& t : tables) {
    auto head = [&](std::vector<TDacValue>& v) {
      if (!t.Catalog.empty()) v[0].SetText(t.Catalog);
      if (!t.Schema.empty()) v[1].SetText(t.Schema);
      v[2].SetText(t.Name);
    };
    TWide cat = W(t.Catalog), sch = W(t.Schema), tab = W(t.Name);
    SQLWCHAR* pc = t.Catalog.empty() ? nullptr : cat.data();
    SQLWCHAR* ps = t.Schema.empty() ? nullptr : sch.data();
    if (kind == kDacMetaTables) {
      auto& v = out.AddRow();
      head(v);
      v[3].SetText(t.Type);
    } else if (kind == kDacMetaColumns) {
      TWide patSchema = W(Pattern(t.Schema)), patTable = W(Pattern(t.Name));
      run(
          [&](SQLHSTMT st) {
            return SQLColumnsW(st, pc, SQL_NTS, t.Schema.empty() ? nullptr : patSchema.data(), SQL_NTS,
                               patTable.data(), SQL_NTS, nullptr, 0);
          },
          [&](SQLHSTMT st) {
            if (CatalogText(st, 3) != t.Name) return;
            auto& v = out.AddRow();
            head(v);
            v[3].SetText(CatalogText(st, 4));
            v[4].SetInteger(StrToInt64Def(CatalogText(st, 17), 0));
            std::string typeName = BareTypeName(CatalogText(st, 6));
            v[5].SetText(typeName);
            int sqlType = StrToIntDef(CatalogText(st, 5), 0);
            bool isNull = false;
            std::string size = CatalogText(st, 7, isNull);
            bool sizeNull = isNull;
            std::string digits = CatalogText(st, 9, isNull);
            bool digitsNull = isNull;
            switch (sqlType) {
              case SQL_DECIMAL:
              case SQL_NUMERIC:
                if (!sizeNull) v[7].SetInteger(StrToInt64Def(size, 0));
                if (!digitsNull) v[8].SetInteger(StrToInt64Def(digits, 0));
                break;
              case SQL_CHAR: case SQL_VARCHAR: case SQL_LONGVARCHAR: case SQL_WCHAR: case SQL_WVARCHAR:
              case SQL_WLONGVARCHAR: case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
                if (!sizeNull) v[6].SetInteger(StrToInt64Def(size, 0));
                break;
              default: break;
            }
            v[9].SetInteger(StrToIntDef(CatalogText(st, 11), 1) == SQL_NO_NULLS ? 0 : 1);
            std::string def = CatalogText(st, 13, isNull);
            if (!isNull) v[10].SetText(def);
          });
    } else {
      struct TIndexColumn {
        std::string Index, Column, Order;
        int Position;
        bool Unique;
      };
      std::vector<TIndexColumn> columns;
      run(
          [&](SQLHSTMT st) {
            return SQLStatisticsW(st, pc, SQL_NTS, ps, SQL_NTS, tab.data(), SQL_NTS, SQL_INDEX_ALL, SQL_QUICK);
          },
          [&](SQLHSTMT st) {
            if (StrToIntDef(CatalogText(st, 7), SQL_TABLE_STAT) == SQL_TABLE_STAT) return;
            TIndexColumn c{CatalogText(st, 6), CatalogText(st, 9), CatalogText(st, 10),
                           StrToIntDef(CatalogText(st, 8), 0), StrToIntDef(CatalogText(st, 4), 1) == 0};
            if (!index.empty() && c.Index != index) return;
            columns.push_back(std::move(c));
          });
      std::vector<std::string> seen;
      for (const auto& c : columns) {
        if (kind == kDacMetaIndexes) {
          bool known = false;
          for (const auto& s : seen) known = known || s == c.Index;
          if (known) continue;
          seen.push_back(c.Index);
          auto& v = out.AddRow();
          head(v);
          if (!t.Catalog.empty()) v[3].SetText(t.Catalog);
          if (!t.Schema.empty()) v[4].SetText(t.Schema);
          v[5].SetText(c.Index);
          v[6].SetInteger(c.Unique ? 1 : 0);
        } else {
          auto& v = out.AddRow();
          head(v);
          if (!t.Catalog.empty()) v[3].SetText(t.Catalog);
          if (!t.Schema.empty()) v[4].SetText(t.Schema);
          v[5].SetText(c.Index);
          v[6].SetText(c.Column);
          v[7].SetInteger(c.Position);
          v[8].SetText(c.Order == "D" ? "DESC" : "ASC");
        }
      }
    }
  }
}

// A libpq option value in quotes, its quotes and backslashes escaped.
std::string LibpqQuoted(const std::string& v) {
  return "'" + ReplaceAll(ReplaceAll(v, "\\", "\\\\"), "'", "\\'") + "'";
}

// The logon of a whole connection string of psqlodbc, which keeps the
// braces of a braced UID or PWD as part of the value: a user name or
// password that needs them goes in psqlodbc's libpq options instead (a
// braced value there is unbraced, "}}" standing for "}"). False when the
// string is not psqlodbc's, or sets those options itself.
bool AddPsqlodbcLogon(std::string& cs, const TDacConnection& c) {
  std::string lower = LowerCase(cs);
  size_t driver = lower.find("driver=");
  if (driver == std::string::npos || lower.find("pqopt=") != std::string::npos) return false;
  std::string driverName = lower.substr(driver + 7, lower.find(';', driver) - driver - 7);
  if (driverName.find("postgres") == std::string::npos && driverName.find("psqlodbc") == std::string::npos) return false;
  const bool user = !c.Username().empty() && !ContainsText(cs, "UID=");
  const bool password = !c.Password().empty() && !ContainsText(cs, "PWD=");
  if ((!user || Braced(c.Username()) == c.Username()) && (!password || Braced(c.Password()) == c.Password()))
    return false;
  std::string options;
  if (user) options += "user=" + LibpqQuoted(c.Username());
  if (password) options += std::string(options.empty() ? "" : " ") + "password=" + LibpqQuoted(c.Password());
  cs += ";pqopt={" + ReplaceAll(options, "}", "}}") + "}";
  return true;
}

std::string WithLogon(std::string cs, const TDacConnection& c) {
  if (!c.Username().empty()) cs += ";UID=" + Braced(c.Username());
  if (!c.Password().empty()) cs += ";PWD=" + Braced(c.Password());
  return cs;
}

}  // namespace

// MariaDB's and MySQL's drivers report the rows an UPDATE changed, so that a
// row written with the values it holds counts as not found: an Upsert would
// then insert it again and be refused as a duplicate, and an Update would
// count it as a row that found none. Their OPTION flag 2 makes them report
// the rows found, as every other target does.
constexpr long FoundRowsOption = 2;

// The OPTION of a connection string (value: its number, 0 when it has none);
// where in the string its value stands (npos: none).
size_t OptionValueAt(const std::string& cs, long& value) {
  value = 0;
  const std::string lower = LowerCase(cs);
  for (size_t at = lower.find("option"); at != std::string::npos; at = lower.find("option", at + 1)) {
    size_t key = at;
    while (key > 0 && lower[key - 1] == ' ') --key;
    size_t eq = at + 6;
    while (eq < lower.size() && lower[eq] == ' ') ++eq;
    if ((key > 0 && lower[key - 1] != ';') || eq >= lower.size() || lower[eq] != '=') continue;
    const size_t start = eq + 1, end = std::min(lower.find(';', start), lower.size());
    int64_t number = 0;
    if (TryStrToInt64(Trim(cs.substr(start, end - start)), number)) value = static_cast<long>(number);
    return start;
  }
  return std::string::npos;
}

// The connection string with found rows asked for (the same string when it
// asks for them already).
std::string WithFoundRows(const std::string& cs) {
  long option = 0;
  const size_t at = OptionValueAt(cs, option);
  if (option & FoundRowsOption) return cs;
  const std::string value = std::to_string(option | FoundRowsOption);
  if (at == std::string::npos) return cs + ";OPTION=" + value;
  return cs.substr(0, at) + value + cs.substr(std::min(cs.find(';', at), cs.size()));
}

// A data source's OPTION as its odbc.ini entry gives it (0 when it has none).
long DataSourceOption(const std::string& dsn) {
  char value[64] = {0};
  SQLGetPrivateProfileString(dsn.c_str(), "OPTION", "", value, sizeof value, "ODBC.INI");
  int64_t number = 0;
  return TryStrToInt64(Trim(value), number) ? static_cast<long>(number) : 0;
}

// A new session by the connection string that asks for found rows, in place
// of the one made without; where the driver refuses that string, the one
// made stays, as it was before found rows were asked for.
std::unique_ptr<TDacSession> SessionWithFoundRows(std::unique_ptr<TOdbcSession> made, const std::string& cs,
                                                  bool unicode) {
  try {
    return std::make_unique<TOdbcSession>(cs, unicode);
  } catch (const EDacError&) {
    return made;
  }
}

std::unique_ptr<TDacSession> TODBCUniProvider::Connect(const TDacConnection& c) const {
  std::string source = c.Server().empty() ? c.Database() : c.Server();
  if (source.empty()) throw EDacError("The ODBC data source is not set.");
  std::string cs;
  if (source.find('=') != std::string::npos) {
    // A whole connection string from the user; the logon is added only
    // where it does not name one itself.
    cs = source;
    while (!cs.empty() && (cs.back() == ';' || cs.back() == ' ')) cs.pop_back();
    if (!AddPsqlodbcLogon(cs, c)) {
      if (!c.Username().empty() && !ContainsText(cs, "UID=")) cs += ";UID=" + Braced(c.Username());
      if (!c.Password().empty() && !ContainsText(cs, "PWD=")) cs += ";PWD=" + Braced(c.Password());
    }
  } else {
    // A data source name: the logon goes beside it, so that any character
    // of a user name or password reaches the driver as it is.
    auto session =
        std::make_unique<TOdbcSession>(std::string(), c.UseUnicode(), &source, c.Username(), c.Password());
    const long option = session->MySqlKind() ? DataSourceOption(source) : FoundRowsOption;
    if (option & FoundRowsOption) return session;
    // The data source's settings, found rows added: a connection string
    // that names the data source takes them from it and overrides OPTION.
    std::string named = "DSN=" + Braced(source) + ";OPTION=" + std::to_string(option | FoundRowsOption);
    if (!c.Username().empty()) named += ";UID=" + Braced(c.Username());
    if (!c.Password().empty()) named += ";PWD=" + Braced(c.Password());
    return SessionWithFoundRows(std::move(session), named, c.UseUnicode());
  }
  auto session = std::make_unique<TOdbcSession>(cs, c.UseUnicode());
  if (!session->MySqlKind()) return session;
  const std::string found = WithFoundRows(cs);
  if (found == cs) return session;
  return SessionWithFoundRows(std::move(session), found, c.UseUnicode());
}

std::string TOdbcDriverProvider::DriverName(const TDacConnection& c) const {
  std::string d = Trim(c.SpecificOptions().Values("ODBCDriver"));
  if (!d.empty()) return d;
  TIniFile ini(GetConfigIniPath());
  d = Trim(ini.ReadString(GetProviderName(), "ODBCDriver", ""));
  return d.empty() ? DefaultDriver() : d;
}

std::unique_ptr<TDacSession> TOdbcDriverProvider::Connect(const TDacConnection& c) const {
  return std::make_unique<TOdbcSession>(ConnectionString(c, DriverName(c)), c.UseUnicode());
}

std::string TOracleUniProvider::ConnectionString(const TDacConnection& c, const std::string& driver) const {
  std::string server = c.Server();
  std::vector<std::string> parts = SplitString(server, ":");
  if (parts.size() >= 3) {
    std::string host = parts[0], port = parts[1];
    std::string sid = server.substr(host.size() + port.size() + 2);
    if (host.empty() && port.empty()) {
      // "::name", as command-line logons give it: a net service name.
      server = sid;
    } else {
      // host:port:SID, the direct form; the port defaults to Oracle's own.
      if (host.empty() || server.find_first_of("()=") != std::string::npos)
        throw EDacError(Format("The Oracle server text \"%s\" is not valid.", MaskConnectionPasswords(server)));
      if (port.empty()) port = "1521";
      server = "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=" + host + ")(PORT=" + port + "))(CONNECT_DATA=(SID=" + sid +
               ")))";
    }
  }
  return WithLogon("DRIVER=" + Braced(driver) + ";DBQ=" + Braced(server), c);
}

std::string TSQLServerUniProvider::ConnectionString(const TDacConnection& c, const std::string& driver) const {
  std::string server = c.Server() + (c.Port() > 0 ? "," + IntToStr(c.Port()) : "");
  std::string cs = "DRIVER=" + Braced(driver) + ";SERVER=" + Braced(server);
  if (!c.Database().empty()) cs += ";DATABASE=" + Braced(c.Database());
  return WithLogon(cs, c);
}

std::string TDB2UniProvider::ConnectionString(const TDacConnection& c, const std::string& driver) const {
  std::string cs = "DRIVER=" + Braced(driver) + ";DATABASE=" + Braced(c.Database());
  if (!c.Server().empty())
    cs += ";HOSTNAME=" + Braced(c.Server()) + ";PORT=" + IntToStr(c.Port() > 0 ? c.Port() : 50000) + ";PROTOCOL=TCPIP";
  return WithLogon(cs, c);
}

std::string TAccessUniProvider::ConnectionString(const TDacConnection& c, const std::string& driver) const {
  return WithLogon("DRIVER=" + Braced(driver) + ";DBQ=" + Braced(c.Database()), c);
}
