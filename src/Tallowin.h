#pragma once
// This product: creates the single application instance.
#include "Corbelo.h"

class TTallowin : public TCorbelo {
public:
  // The singleton, created on the first call.
  static TTallowin* Instance();

private:
  TTallowin() = default;
};
