/*
 * Finds tnsnames.ora through the ORACLE_HOME and TNS_ADMIN environment values and lists the net
 * service names it defines. FillTnsAliases drives the path: GetTnsNamesFile picks the file,
 * LoadFileText reads it, and ParseTnsAliases drops comment lines, then walks the SQL tokenizer's
 * tokens, tracking parenthesis depth so that only top-level names become aliases.
 */
#include "db/OracleClient.h"

#include <cstdlib>
#include <filesystem>

#include "app/FileUtils.h"
#include "app/StringList.h"
#include "app/SysUtils.h"
#include "dac/DacSqlText.h"

std::string ReadOracleRegistryValue(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? std::string(v) : std::string();
}

std::string GetOracleHome() { return ReadOracleRegistryValue("ORACLE_HOME"); }

std::string GetTnsAdmin() { return ReadOracleRegistryValue("TNS_ADMIN"); }

namespace {
std::string JoinPath(std::string folder, const std::string& name) {
  // A separator is added only when it is missing, so "a/" and "a" both give "a/tnsnames.ora".
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + name;
}

bool IsFile(const std::string& path) {
  // The error_code overload keeps a missing or unreadable path from throwing; such a path simply
  // counts as no file.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}
}  // namespace

std::string GetTnsNamesFile() {
  std::string tnsAdmin = GetTnsAdmin();
  if (!tnsAdmin.empty()) {
    std::string f = JoinPath(tnsAdmin, "tnsnames.ora");
    if (IsFile(f)) return f;
  }
  std::string home = GetOracleHome();
  if (home.empty()) return std::string();
  for (const char* sub : {"network/admin/tnsnames.ora", "net80/admin/tnsnames.ora"}) {
    std::string f = JoinPath(home, sub);
    if (IsFile(f)) return f;
  }
  return std::string();
}

void ParseTnsAliases(std::string_view text, TStringList& list) {
  list.Clear();
  TStringList lines;
  lines.SetText(text);
  std::string kept;
  for (const std::string& line : lines) {
    // Dropped lines never reach the tokenizer, so no name is taken from them.
    if (StartsStr("#", Trim(line))) continue;
    kept += line;
    kept += '\n';
  }
  int depth = 0;
  std::string alias;
  std::string_view previous;
  for (const TDacSqlToken& t : TokenizeDacSql(kept, TDacSqlDialect{false, false, false, false})) {
    // Each token holds offsets B..E into kept, and previous keeps a view into it, so kept must
    // stay unchanged during the loop.
    std::string_view token = std::string_view(kept).substr(t.B, t.E - t.B);
    // A "-" token is appended like a word, so a hyphenated name stays whole.
    if (t.Kind == TDacSqlToken::Word || token == "-") {
      if (depth == 0) {
        // After a dot the word is a domain: ORCL.WORLD yields ORCL, while ORCL.EXAMPLE yields
        // ORCL.EXAMPLE.
        if (previous == ".") {
          if (UpperCase(token) != "WORLD") alias += "." + std::string(token);
        } else {
          alias += token;
        }
      }
    } else if (token == "(") {
      ++depth;
    } else if (token == ")") {
      --depth;
    } else if (token == "=" && depth == 0) {
      list.Add(alias);
      alias.clear();
    }
    previous = token;
  }
}

void FillTnsAliases(TStringList& list) {
  list.Clear();
  std::string file = GetTnsNamesFile();
  if (file.empty()) return;
  ParseTnsAliases(LoadFileText(file), list);
}
