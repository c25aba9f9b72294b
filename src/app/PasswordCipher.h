#pragma once
// The password cipher: saved logon passwords are kept as hexadecimal DES text
// under a key derived at run time from a pass phrase, never in clear.
#include <string>
#include <string_view>

#include "SysUtils.h"

class ECipherError : public Exception {
  using Exception::Exception;
};

// Hexadecimal cipher text of a password under the current pass phrase.
std::string EncryptPassword(std::string_view plain);
// The password back from its hexadecimal cipher text (ECipherError for a
// character that is not hexadecimal).
std::string DecryptPassword(std::string_view hex);

// DES (FIPS 46-3) in electronic-codebook mode. The key is the first 8 bytes of
// the key text, extended with NUL bytes when shorter. Encryption extends the
// data with NUL bytes to whole 8-byte blocks; decryption ignores a trailing
// partial block.
std::string DesEncryptEcb(std::string_view data, std::string_view keyText);
std::string DesDecryptEcb(std::string_view data, std::string_view keyText);

// Upper-case hexadecimal cipher text; ECipherError "Error: the last char is
// NULL char." for a plain text ending in NUL, which could not come back.
std::string EncryptToHex(std::string_view plain, std::string_view keyText);
// Reads the hex in pairs (upper or lower case, a last odd character ignored),
// decrypts the whole blocks and drops trailing NULs; ECipherError "Error: not a
// Hex String" for any other character.
std::string DecryptFromHex(std::string_view hex, std::string_view keyText);

// MD5 digest (RFC 1321) as 32 lower-case hexadecimal characters.
std::string Md5Hex(std::string_view data);

// The pass phrase behind the key: config.ini section "Security", key
// "PassPhrase", "93842" when unset so that files saved before stay readable.
std::string GetPasswordPassPhrase();
void SetPasswordPassPhrase(const std::string& phrase);
// Reads the pass phrase from config.ini; called once at start-up.
void LoadPasswordCipherSettings();
