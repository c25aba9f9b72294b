#pragma once
// Finding the Oracle client's tnsnames.ora and the net service names it
// defines. The client is found through the environment: ORACLE_HOME and
// TNS_ADMIN.
#include <string>
#include <string_view>

class TStringList;

// The environment value of the name ("ORACLE_HOME", "TNS_ADMIN"); empty when unset.
std::string ReadOracleRegistryValue(const std::string& name);
std::string GetOracleHome();
std::string GetTnsAdmin();
// The first that exists of TNS_ADMIN/tnsnames.ora,
// ORACLE_HOME/network/admin/tnsnames.ora and ORACLE_HOME/net80/admin/tnsnames.ora;
// empty when none does.
std::string GetTnsNamesFile();
// Clears the list, then adds the net service names of the tnsnames file in
// file order (duplicates kept); an empty list without a client.
void FillTnsAliases(TStringList& list);
// The net service names of a tnsnames.ora text: every name before a "=" at
// parenthesis depth 0, a ".WORLD" domain dropped; lines starting with "#"
// (blanks before it allowed) are comments.
void ParseTnsAliases(std::string_view text, TStringList& list);
