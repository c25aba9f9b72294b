#pragma once
// The product's own addresses and version, and the one way the windows open
// an address in the default browser or mail program (tests record instead).
#include <functional>
#include <string>

std::string AppProductName();
// "major.minor.patch" of this build.
std::string ProductVersion();
std::string HomePageAddress();
std::string SupportEmailAddress();

// Opens the address with the desktop's default program.
void OpenUrl(const std::string& address);
// Replaces the opener (tests); an empty function returns to the desktop's.
void SetUrlOpener(std::function<void(const std::string&)> opener);
