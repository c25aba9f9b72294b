/*
 * Supplies the product's name, build version and contact addresses. Every address is opened
 * through OpenUrl, which hands it to a registered opener when one is set and to the desktop
 * otherwise.
 */
#include "ui/ProductLinks.h"

#include <QDesktopServices>
#include <QUrl>

#ifndef TALLOWIN_VERSION
// Used only when the build defines no version of its own.
#define TALLOWIN_VERSION "0.1.0"
#endif

namespace {
std::function<void(const std::string&)>& Opener() {
  // A function-local static, so it is constructed on first use.
  static std::function<void(const std::string&)> opener;
  return opener;
}
}  // namespace

std::string AppProductName() { return "Tallowin"; }
std::string ProductVersion() { return TALLOWIN_VERSION; }
std::string HomePageAddress() { return "https://www.tallowin.org/"; }
std::string SupportEmailAddress() { return "support@tallowin.org"; }

void OpenUrl(const std::string& address) {
  if (Opener()) {
    Opener()(address);
    return;
  }
  QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

void SetUrlOpener(std::function<void(const std::string&)> opener) { Opener() = std::move(opener); }
