#pragma once
// Creates the load's target table from its source: the source's columns
// with the types guessed from its sample rows (or a source table's own
// definition), designed and run in the "Create Table" dialog.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ColumnProfile.h"

class QProgressDialog;

class TCreateTableCommand;
class TDBObjectFactory;
class TSourceOptions;
class TSqlExecutor;
class TTableCreateHelper;
class TTableCreator;

class TDestTableCreator {
public:
  // target: the target side's factory (not owned).
  explicit TDestTableCreator(TDBObjectFactory* target);
  ~TDestTableCreator();
  TDestTableCreator(const TDestTableCreator&) = delete;
  TDestTableCreator& operator=(const TDestTableCreator&) = delete;

  void SetSourceOptions(TSourceOptions* options) { SourceOptions = options; }  // not owned
  // True when a table was created.
  bool Execute();
  // The name in the dialog's table name edit.
  std::string GetTableName() const;
  TCreateTableCommand& GetCommand() const { return *Command; }

  std::string SchemaName;  // where the table goes (set by the caller)
  // The session's DecimalSeparator (0: none): the proposal reads the
  // source's number texts as the session's load will.
  char DecimalSeparator = 0;

private:
  std::string DBType;
  TSourceOptions* SourceOptions = nullptr;
  std::unique_ptr<TCreateTableCommand> Command;
  TSqlExecutor* SqlExecutor = nullptr;
  std::unique_ptr<TTableCreator> TableCreator;
  std::unique_ptr<TTableCreateHelper> Helper;
  TDBObjectFactory* Target = nullptr;
};

// The progress of the read of every row of a source for its column types:
// a window with a bar of rows and Cancel, shown once the read goes past its
// first step of rows (ProfileProgressRows).
class TTypeProposalProgress {
public:
  explicit TTypeProposalProgress(const std::string& sourceName);
  ~TTypeProposalProgress();
  TTypeProposalProgress(const TTypeProposalProgress&) = delete;
  TTypeProposalProgress& operator=(const TTypeProposalProgress&) = delete;

  // Shows the rows read and lets the window handle its events; false once
  // Cancel was pressed. The last step of a read shorter than one step
  // shows nothing and handles no events.
  bool Step(int64_t rows, int64_t total);
  // Step, as the read's callback.
  TProfileProgress Callback();
  QProgressDialog& Dialog() const { return *FDialog; }

private:
  std::unique_ptr<QProgressDialog> FDialog;
};

// Makes the kind's table creator bound to the side's executor; raises when
// the kind has none.
std::unique_ptr<TTableCreator> NewBoundTableCreator(TDBObjectFactory& factory);
