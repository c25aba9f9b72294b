#pragma once
// The model of one logon: the password part that every logon shares, read
// from and written to an INI section and filled from command-line parameters.
#include <string>

class TCustomIniFile;
class TStringList;

class TLogonOption {
public:
  virtual ~TLogonOption() = default;

  std::string Password;  // plain in memory only
  bool SavePassword = false;
  bool PasswordEncrypted = false;
  // The last LoadFromIni found a "Password" that it did not read, since
  // "SavePassword" was not set: a failed logon says so.
  bool PasswordLeftOut = false;
  // The text of the last failed Check.
  std::string CheckMessage;

  // False with CheckMessage set when something needed is missing; never raises.
  virtual bool Check() = 0;
  // Open the file (its name made absolute) for one read or one write of the
  // section; a missing file reads as every key at its default.
  void LoadFromIni(const std::string& fileName, const std::string& section);
  void SaveToIni(const std::string& fileName, const std::string& section);
  // "SavePassword"; "PasswordEncrypted" and "Password" only when it is set
  // (the password decrypted when it is stored encrypted).
  virtual void LoadFromIni(const TCustomIniFile& ini, const std::string& section);
  // The password is stored encrypted, and only with "SavePassword" set.
  virtual void SaveToIni(TCustomIniFile& ini, const std::string& section);
  virtual std::string GetDBType() const = 0;
  // From name=value command-line parameters (names without case).
  virtual void LoadFromParams(const TStringList& params) = 0;
  // The logon as command-line parameters, password included: only for the
  // batch file, whose writer keeps it private.
  virtual std::string ToParams() const = 0;
  // A line for the log; never holds a password.
  virtual std::string GetLogText() const { return std::string(); }

protected:
  // For Check: keeps the message and answers false.
  bool CheckFailed(std::string message) {
    CheckMessage = std::move(message);
    return false;
  }
};

// The file name made absolute (relative names against the current folder).
std::string ExpandLogonFileName(const std::string& fileName);
