/*
 * Encrypts and decrypts password text with DES in ECB mode and hex encoding, keyed by the MD5 hex
 * digest of a process-wide pass phrase that config.ini can set. EncryptPassword and
 * DecryptPassword derive the key text afresh on each call, so a phrase set through
 * SetPasswordPassPhrase or LoadPasswordCipherSettings applies at once. Padding is NUL bytes,
 * stripped on decryption, which is why a plain text ending in NUL is refused.
 */
#include "PasswordCipher.h"

#include <algorithm>
#include <cstring>

#include <nettle/des.h>
#include <nettle/md5.h>

#include "AppSettings.h"
#include "IniFile.h"
#include "Utils.h"

namespace {
constexpr const char* DefaultPassPhrase = "93842";
constexpr size_t BlockSize = DES_BLOCK_SIZE;

std::string& PassPhrase() {
  // A function-local static, set to the default on first call, so the phrase has a value even when
  // read before any load.
  static std::string phrase = DefaultPassPhrase;
  return phrase;
}

// Round keys from the first 8 bytes of the key text, NUL-extended. Weak keys
// are accepted: the stored texts were made with whatever key the phrase gives.
void SetKey(des_ctx& ctx, std::string_view keyText) {
  uint8_t key[DES_KEY_SIZE] = {};
  // Only the first eight characters of the key text are used; with PasswordKeyText that means the
  // first eight hex characters of the digest.
  std::memcpy(key, keyText.data(), std::min(keyText.size(), sizeof key));
  des_set_key(&ctx, key);
}

// The key text of the current pass phrase; made for each use and not kept.
std::string PasswordKeyText() { return Md5Hex(PassPhrase()); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

std::string Md5Hex(std::string_view data) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, data.size(), reinterpret_cast<const uint8_t*>(data.data()));
  uint8_t digest[MD5_DIGEST_SIZE];
  md5_digest(&ctx, sizeof digest, digest);
  return LowerCase(TextToHex(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest)));
}

std::string DesEncryptEcb(std::string_view data, std::string_view keyText) {
  des_ctx ctx;
  SetKey(ctx, keyText);
  std::string buf(data);
  // Rounds the length up to a multiple of 8: 5 bytes become 8, 8 stay 8, and 0 stays 0, so an
  // empty text gives an empty result.
  buf.resize((buf.size() + BlockSize - 1) / BlockSize * BlockSize, '\0');
  auto* p = reinterpret_cast<uint8_t*>(buf.data());
  des_encrypt(&ctx, buf.size(), p, p);
  return buf;
}

std::string DesDecryptEcb(std::string_view data, std::string_view keyText) {
  des_ctx ctx;
  SetKey(ctx, keyText);
  std::string buf(data.substr(0, data.size() / BlockSize * BlockSize));
  auto* p = reinterpret_cast<uint8_t*>(buf.data());
  des_decrypt(&ctx, buf.size(), p, p);
  return buf;
}

std::string EncryptToHex(std::string_view plain, std::string_view keyText) {
  if (!plain.empty() && plain.back() == '\0') throw ECipherError("Error: the last char is NULL char.");
  return TextToHex(DesEncryptEcb(plain, keyText));
}

std::string DecryptFromHex(std::string_view hex, std::string_view keyText) {
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  // The test i + 1 < size stops before a lone last character, so "ABC" yields one byte.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) throw ECipherError("Error: not a Hex String");
    bytes += static_cast<char>(hi * 16 + lo);
  }
  std::string plain = DesDecryptEcb(bytes, keyText);
  while (!plain.empty() && plain.back() == '\0') plain.pop_back();
  return plain;
}

std::string EncryptPassword(std::string_view plain) { return EncryptToHex(plain, PasswordKeyText()); }

std::string DecryptPassword(std::string_view hex) { return DecryptFromHex(hex, PasswordKeyText()); }

std::string GetPasswordPassPhrase() { return PassPhrase(); }

void SetPasswordPassPhrase(const std::string& phrase) { PassPhrase() = phrase; }

void LoadPasswordCipherSettings() {
  TMemIniFile ini(GetConfigIniPath());
  // A missing file or key also gives "" here, so both fall back to the default.
  std::string phrase = ini.ReadString("Security", "PassPhrase", "");
  // A blank value counts as unset: an empty phrase is a slip, not a choice.
  PassPhrase() = phrase.empty() ? DefaultPassPhrase : phrase;
}
