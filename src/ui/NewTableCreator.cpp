/*
 * Runs the Create Table command against the factory's database, using a fresh helper and a bound
 * table creator that live only for this call. After the command ends, its table name is copied
 * into TableName, whether or not a table was created.
 */
#include "ui/NewTableCreator.h"

#include <memory>

#include "app/SysUtils.h"
#include "db/DBObjectFactory.h"
#include "db/TableCreateHelper.h"
#include "db/TableCreator.h"
#include "ui/CreateTableCommand.h"
#include "ui/DestTableCreator.h"

bool TNewTableCreator::Execute() {
  if (!DBObjectFactory) throw Exception("No database to create the table in.");
  TCreateTableCommand command;
  TTableCreateHelper helper;
  auto creator = NewBoundTableCreator(*DBObjectFactory);
  command.SetDictionary(DBObjectFactory->GetDictionary());
  command.SetHelper(&helper);
  command.SetTableCreator(creator.get());
  helper.TableName.clear();
  bool created = command.Run();
  TableName = command.GetTableName();
  return created;
}
