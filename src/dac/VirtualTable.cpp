/*
 * Collects the field definitions the program adds while the table is closed and hands them to the
 * dataset when it opens.
 */
#include "dac/VirtualTable.h"

#include "dac/DacError.h"

void TVirtualTable::AddField(const std::string& name, TFieldType dataType, int size, bool required) {
  if (Active()) throw EDacError("Fields cannot be added to an open table");
  if (name.empty()) throw EDacError("A field needs a name");
  for (const auto& d : FDefs)
    if (SameText(d.Name, name)) throw EDacError(Format("Duplicate field name '%s'", name));
  FDefs.push_back(TDacFieldDef{name, dataType, size, 0, required});
}

void TVirtualTable::DeleteFields() {
  if (Active()) throw EDacError("Fields cannot be removed from an open table");
  FDefs.clear();
}

// Opening takes the definitions as they stand, and neither AddField nor DeleteFields works while
// the table is open.
void TVirtualTable::InternalOpen() { SetFieldDefs(FDefs); }
