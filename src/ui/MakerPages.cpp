#include "ui/MakerPages.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include "app/AppSettings.h"
#include "app/IniFile.h"
#include "app/ProcessRunner.h"
#include "app/SysUtils.h"
#include "ui/Prompter.h"

namespace {
const char* const MakerSite = "https://www.tallowin.example/";

std::string DefaultPage(const std::string& key) {
  if (key == VersionCheckUrlKey) return std::string(MakerSite) + "versioncheck.php";
  if (key == DownloadUrlKey) return std::string(MakerSite) + "download.html";
  if (key == UpdateNewsUrlKey) return std::string(MakerSite) + "update_news.php";
  if (key == ReportUrlKey) return std::string(MakerSite) + "report_exception.php";
  if (key == LogonHelpUrlKey) return std::string(MakerSite) + "help/";
  if (key == SupportEmailKey) return "support@tallowin.example";
  return MakerSite;
}

std::function<void(const std::string&)>& Opener() {
  static std::function<void(const std::string&)> opener;
  return opener;
}

std::string PercentEncode(const std::string& text) {
  return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}
}  // namespace

std::string MakerPageUrl(const std::string& key) {
  TIniFile ini(GetConfigIniPath());
  std::string url = Trim(ini.ReadString("Web", key, ""));
  return url.empty() ? DefaultPage(key) : url;
}

std::string AddUrlQuery(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string result = url;
  char separator = url.find('?') == std::string::npos ? '?' : '&';
  for (const auto& [name, value] : fields) {
    result += separator + PercentEncode(name) + "=" + PercentEncode(value);
    separator = '&';
  }
  return result;
}

void OpenUrlInBrowser(const std::string& url) {
  QUrl target(QString::fromStdString(url));
  // A setting or a label could hold any text: only web pages are opened.
  if (target.scheme() != "http" && target.scheme() != "https") return;
  OpenUrl(url);
}

namespace {
// Nothing opened the address: the user would wait for a page that never comes.
void TellNotOpened(const std::string& address) {
  const std::string mailPrefix = "mailto:";
  if (StartsStr(mailPrefix, address))
    Prompter().ShowMessage("No mail program could be started. Write to " + address.substr(mailPrefix.size()) +
                           " with the mail program you use.");
  else
    Prompter().ShowMessage("No web browser could be started. Open " + address + " in a browser yourself.");
}

// xdg-open finds the desktop's program and fails after it started when
// there is none; its exit status tells, which the desktop services do not
// wait for. It runs on while a browser it started runs in front.
void OpenWithXdgOpen(const std::string& opener, const std::string& address) {
  auto* process = new QProcess(qApp);
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::finished, process, [process, address](int code, QProcess::ExitStatus status) {
    process->deleteLater();
    // Ended by the program's own end: nothing to tell any more.
    if (QCoreApplication::closingDown()) return;
    if (status != QProcess::NormalExit || code != 0) TellNotOpened(address);
  });
  QObject::connect(process, &QProcess::errorOccurred, process, [process, address](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    process->deleteLater();
    TellNotOpened(address);
  });
  process->start(QString::fromStdString(opener), {QString::fromStdString(address)});
}
}  // namespace

void OpenUrl(const std::string& address) {
  if (Opener()) {
    Opener()(address);
    return;
  }
  if (const std::string opener = FindProgramOnPath("xdg-open"); !opener.empty())
    return OpenWithXdgOpen(opener, address);
  if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(address)))) TellNotOpened(address);
}

void SetUrlOpener(std::function<void(const std::string&)> opener) { Opener() = std::move(opener); }

std::string HomePageAddress() { return MakerPageUrl(HomePageUrlKey); }
std::string SupportEmailAddress() { return MakerPageUrl(SupportEmailKey); }
std::string AppProductName() { return ProductName; }
