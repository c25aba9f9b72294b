#pragma once
// Creates an empty new table of a database: the "Create Table" dialog with
// no columns yet.
#include <string>

class TDBObjectFactory;

class TNewTableCreator {
public:
  TDBObjectFactory* DBObjectFactory = nullptr;  // set by the caller, not owned
  // True when a table was created; its name is then in TableName.
  bool Execute();
  std::string TableName;
};
