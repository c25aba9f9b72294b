#pragma once
// Shows what a load wrote: the SQL file's first lines, or the target table.
#include "engine/SessionUI.h"

class TConvertSession;
class TTableDestOptions;

class TTableDestDataViewer : public TDestDataViewer {
public:
  void ShowData(TTableDestOptions& options);
  // The session's destination options.
  void ShowData(TConvertSession& session);
};
