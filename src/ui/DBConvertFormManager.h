#pragma once
#include <functional>
#include <string>

#include "ui/ConvertFormManager.h"

class TDBObjectFactory;

// What the manager asks of a SQL query window.
class TSqlChild {
public:
  virtual ~TSqlChild() = default;
  virtual QWidget* Widget() = 0;
  // The database side whose connection the window uses.
  virtual void SetConnection(TDBObjectFactory* side) = 0;
  virtual void LoadFromFile(const std::string& fileName) = 0;
  // Puts the statement into the editor and runs it.
  virtual void RunStatement(const std::string& sql) = 0;
};

class TDBConvertFormManager : public TConvertFormManager {
public:
  // Makes a SQL window inside the tab (its parent).
  using TSqlChildMaker = std::function<TSqlChild*(QWidget* tab)>;

  TDBConvertFormManager(QWidget* owner, QTabWidget* pageControl);

  // An empty SQL window " Query".
  TSqlChild* NewQuery();
  // A SQL window captioned " " + the file's name, holding the file.
  TSqlChild* OpenSqlFile(const std::string& fileName);
  // A SQL window captioned " " + the statement, which runs at once.
  TSqlChild* ViewTableData(const std::string& statement);

  void SetSqlChildMaker(TSqlChildMaker maker) { FMaker = std::move(maker); }

private:
  TSqlChild* NewSqlChild(const std::string& caption, const std::function<void(TSqlChild&)>& fill);
  TSqlChildMaker FMaker;
};

// The side the SQL windows use: the source side when the program has a
// source database, else the target side; none when neither exists.
TDBObjectFactory* SqlWindowSide();
