#pragma once
// The addresses of the maker's web pages: the version check, the download
// and update-news pages, the exception-report post and the logon help
// pages. Each is a setting of config.ini, section "Web", so that a site
// can point them elsewhere (or at a server of its own).
#include <functional>
#include <string>
#include <utility>
#include <vector>

inline constexpr const char* VersionCheckUrlKey = "VersionCheckURL";
inline constexpr const char* DownloadUrlKey = "DownloadURL";
inline constexpr const char* UpdateNewsUrlKey = "UpdateNewsURL";
inline constexpr const char* ReportUrlKey = "ReportURL";
inline constexpr const char* LogonHelpUrlKey = "LogonHelpURL";
inline constexpr const char* HomePageUrlKey = "HomePageURL";
inline constexpr const char* SupportEmailKey = "SupportEmail";

// The setting, or its default on the maker's site when it is empty or missing.
std::string MakerPageUrl(const std::string& key);
// The URL with "?" (or "&" when it has a query already) and the fields, each
// value percent-encoded.
std::string AddUrlQuery(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields);
// Opens the address in the default browser (http and https only).
void OpenUrlInBrowser(const std::string& url);
// Opens the address with the desktop's default program (a web page or a
// "mailto:" address); when none can be started, says so with the address.
void OpenUrl(const std::string& address);
// Replaces the opener (tests); an empty function returns to the desktop's.
void SetUrlOpener(std::function<void(const std::string&)> opener);

std::string HomePageAddress();
std::string SupportEmailAddress();

// The product's name as the maker's pages know it.
inline constexpr const char* ProductName = "Tallowin";
std::string AppProductName();
