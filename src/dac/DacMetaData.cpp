/*
 * On open, reads catalog rows of the chosen kind into a memory cursor and takes the field list
 * from it; records are then served from that cursor.
 */
#include "dac/DacMetaData.h"

#include "dac/DacError.h"
#include "dac/DacSession.h"

TDacMetaData::TDacMetaData() = default;

TDacMetaData::TDacMetaData(TDacConnection* connection) { SetConnection(connection); }

TDacMetaData::~TDacMetaData() { Close(); }

void TDacMetaData::SetMetaDataKind(std::string kind) {
  // Changing the kind closes the set, so the next Open builds fields for the new kind.
  Close();
  FKind = std::move(kind);
}

void TDacMetaData::InternalOpen() {
  if (!Connection()) throw EDacError("The metadata reader has no connection.");
  auto cursor = std::make_unique<TDacMemCursor>(DacMetaDataFields(FKind));
  TDacSession& session = Connection()->Session();
  TDacConnection::TCall call(*Connection());
  session.ReadMetaData(FKind, FRestrictions, *cursor);
  SetFieldDefs(cursor->FieldDefs());
  // The cursor is kept only after ReadMetaData and SetFieldDefs succeed; on an error the new
  // cursor is discarded.
  FCursor = std::move(cursor);
}

void TDacMetaData::InternalClose() { FCursor.reset(); }

// Without a cursor, FetchRow reports the end of the data.
bool TDacMetaData::FetchRow(std::vector<TDacValue>& row) { return FCursor && FCursor->Fetch(row); }
