#include "ui/MakerPages.h"

#include <QDesktopServices>
#include <QUrl>

#include "app/AppSettings.h"
#include "app/IniFile.h"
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

void OpenUrl(const std::string& address) {
  if (Opener()) {
    Opener()(address);
    return;
  }
  if (QDesktopServices::openUrl(QUrl(QString::fromStdString(address)))) return;
  // Nothing opened it: the user would wait for a page that never comes.
  const std::string mailPrefix = "mailto:";
  if (StartsStr(mailPrefix, address))
    Prompter().ShowMessage("No mail program could be started. Write to " + address.substr(mailPrefix.size()) +
                           " with the mail program you use.");
  else
    Prompter().ShowMessage("No web browser could be started. Open " + address + " in a browser yourself.");
}

void SetUrlOpener(std::function<void(const std::string&)> opener) { Opener() = std::move(opener); }

std::string HomePageAddress() { return MakerPageUrl(HomePageUrlKey); }
std::string SupportEmailAddress() { return MakerPageUrl(SupportEmailKey); }
std::string AppProductName() { return ProductName; }
