#include "Tallowin.h"

#include "app/SysUtils.h"

TTallowin* TTallowin::Instance() {
  if (!HasInstance()) {
    auto* app = new TTallowin;
    try {
      app->Construct();
    } catch (...) {
      delete app;
      throw;
    }
    return app;
  }
  auto* app = dynamic_cast<TTallowin*>(TApp::Instance());
  if (!app) throw Exception("TTallowin not create.");
  return app;
}
