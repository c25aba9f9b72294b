/*
 * Creates a target table from a load's source. TDestTableCreator wires a TCreateTableCommand to
 * the target's dictionary, to a helper and to a table creator bound to the target's executor, all
 * of them owned here. Execute maps a source table's own definition to the target's kind. For any
 * other source it reads every row to propose the types, under a TTypeProposalProgress window, and
 * only then runs the dialog.
 */
#include "ui/DestTableCreator.h"

#include <QApplication>
#include <QProgressDialog>

#include <algorithm>
#include <cstdint>

#include "app/AppGlobals.h"
#include "app/SysUtils.h"
#include "db/DBObjectFactory.h"
#include "db/NumberFormatParser.h"
#include "db/TableCreateHelper.h"
#include "db/TableCreator.h"
#include "db/TableInfo.h"
#include "db/TableInfoMapper.h"
#include "db/TableSourceOptions.h"
#include "engine/SourceOptions.h"
#include "engine/TableStruct.h"
#include "ui/CreateTableCommand.h"

TTypeProposalProgress::TTypeProposalProgress(const std::string& sourceName) {
  FDialog = std::make_unique<QProgressDialog>(
      QString::fromStdString("Reading every row of " + sourceName + " to propose the column types..."),
      QStringLiteral("Cancel"), 0, 0, QApplication::activeWindow());
  FDialog->setObjectName("ProposalProgress");
  FDialog->setWindowTitle("Create Table");
  FDialog->setWindowModality(Qt::WindowModal);
  FDialog->setAutoClose(false);
  // With auto close and auto reset off, reaching the maximum neither hides nor resets the window,
  // so wasCanceled stays readable.
  FDialog->setAutoReset(false);
}

TTypeProposalProgress::~TTypeProposalProgress() = default;

bool TTypeProposalProgress::Step(int64_t rows, int64_t total) {
  // Shown by the rows read, not by a clock: a read that goes on past its
  // first step of rows shows the window; one that ends within it ends
  // unseen, handling no events.
  const bool goesOn = total < 0 || rows < total;
  if (!FDialog->isVisible()) {
    if (!goesOn) return true;
    FDialog->show();
  }
  // A bar of rows where the source tells their count; a busy bar otherwise.
  const int maximum = total > 0 ? static_cast<int>(std::min<int64_t>(total, INT32_MAX)) : 0;
  if (FDialog->maximum() != maximum) FDialog->setMaximum(maximum);
  FDialog->setValue(static_cast<int>(std::min<int64_t>(rows, maximum > 0 ? maximum : 0)));
  // Handling events here is what lets a Cancel click reach the dialog.
  QCoreApplication::processEvents();
  return !FDialog->wasCanceled();
}

TProfileProgress TTypeProposalProgress::Callback() {
  // The callback holds this, so it must not be called after the object is gone.
  return [this](int64_t rows, int64_t total) { return Step(rows, total); };
}

std::unique_ptr<TTableCreator> NewBoundTableCreator(TDBObjectFactory& factory) {
  auto creator = TDBObjectFactory::NewTableCreator(factory.GetDBType());
  if (!creator) throw Exception("Can not create tables in a " + factory.GetDBType() + " database.");
  creator->SetSqlExecutor(factory.GetSqlExecutor());
  return creator;
}

TDestTableCreator::TDestTableCreator(TDBObjectFactory* target)
    : Command(std::make_unique<TCreateTableCommand>()), Helper(std::make_unique<TTableCreateHelper>()), Target(target) {
  if (!Target) throw Exception("No target database.");
  Command->SetDictionary(Target->GetDictionary());
  // The command keeps raw pointers to the helper and the table creator, which live as long as this
  // object.
  Command->SetHelper(Helper.get());
  DBType = Target->GetDBType();
  SqlExecutor = Target->GetSqlExecutor();
  TableCreator = NewBoundTableCreator(*Target);
  Command->SetTableCreator(TableCreator.get());
}

TDestTableCreator::~TDestTableCreator() = default;

bool TDestTableCreator::Execute() {
  if (!SourceOptions) throw Exception("No source to create the table from.");
  if (auto* table = dynamic_cast<TTableSourceOptions*>(SourceOptions)) {
    TDBObjectFactory* source = SourceDBObjectFactory();
    if (!source) throw Exception("No source database.");
    TTableInfoMapper mapper;
    auto info = mapper.Map(source->GetDBType(), table->GetSchemaName(), table->GetTableName(), DBType, SchemaName,
                           table->GetTableName());
    return Command->RunWithTableInfo(*info);
  }
  Helper->SchemaName = SchemaName;
  Helper->TableName = SourceOptions->ItemName;
  {
    // Every row is read for the types: a long read shows its progress and
    // can be cancelled, which creates nothing.
    TTypeProposalProgress progress(SourceOptions->GetSourceShortName());
    const TLoadNumberTextReader numbers(DecimalSeparator);
    // False (cancelled) creates nothing; the progress window closes at the end of this block,
    // before the dialog opens.
    if (!SourceOptions->BuildTableStruct(progress.Callback(), numbers)) return false;
  }
  // Needs the field type list that BuildTableStruct has just filled.
  Helper->Prepare(SourceOptions->GetFieldTypeList(), DBType);
  Helper->TypeNotes = SourceOptions->GetTableStruct()->FieldTypeNotes();
  return Command->Run();
}

std::string TDestTableCreator::GetTableName() const { return Command->GetTableName(); }
