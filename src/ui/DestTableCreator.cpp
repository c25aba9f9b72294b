#include "ui/DestTableCreator.h"

#include "app/AppGlobals.h"
#include "app/SysUtils.h"
#include "db/DBObjectFactory.h"
#include "db/TableCreateHelper.h"
#include "db/TableCreator.h"
#include "db/TableInfo.h"
#include "db/TableInfoMapper.h"
#include "db/TableSourceOptions.h"
#include "engine/SourceOptions.h"
#include "ui/CreateTableCommand.h"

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
  SourceOptions->BuildTableStruct();
  Helper->Prepare(SourceOptions->GetFieldTypeList(), DBType);
  return Command->Run();
}

std::string TDestTableCreator::GetTableName() const { return Command->GetTableName(); }
