/*
 * Keeps accepted SSH server host keys in a text file with one "host algorithm base64" line per
 * host, and reads facts from a single key. FindKey scans the file for an exact host match. AddKey
 * drops every line for that host, appends the new one and writes the whole file back. TScKey
 * passes its base64 to libssh for the MD5 fingerprint, while BitCount decodes the blob itself and
 * reads its length-prefixed parts.
 */
#include "dac/ScFileStorage.h"

#include <libssh/libssh.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "app/StringList.h"
#include "app/SysUtils.h"

namespace {
using TKey = std::unique_ptr<ssh_key_struct, decltype(&ssh_key_free)>;

// Wraps the libssh import in an owner that frees the key; the result is null for an empty key or
// when libssh rejects the algorithm name or base64.
TKey Import(const TScKey& k) {
  ssh_key key = nullptr;
  if (k.IsEmpty() || ssh_pki_import_pubkey_base64(k.Base64().c_str(), ssh_key_type_from_name(k.Algorithm().c_str()),
                                                  &key) != SSH_OK)
    key = nullptr;
  return TKey(key, &ssh_key_free);
}

// Collects 6-bit values and emits a byte once 8 bits are stored. Characters outside the alphabet,
// "=" included, are skipped, so "TWE=" gives "Ma" and the 2 leftover bits are dropped.
std::string DecodeBase64(const std::string& s) {
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char c : s) {
    int v = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26 : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '+' ? 62 : c == '/' ? 63 : -1;
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return out;
}

// The length-prefixed strings of an SSH key blob.
std::vector<std::string> BlobParts(const std::string& blob) {
  std::vector<std::string> parts;
  size_t i = 0;
  // Each part is a 4-byte big-endian length followed by that many bytes; a length running past the
  // end stops the scan, so a cut blob yields only its whole parts.
  while (i + 4 <= blob.size()) {
    size_t n = (size_t(uint8_t(blob[i])) << 24) | (size_t(uint8_t(blob[i + 1])) << 16) |
               (size_t(uint8_t(blob[i + 2])) << 8) | size_t(uint8_t(blob[i + 3]));
    i += 4;
    if (i + n > blob.size()) break;
    parts.push_back(blob.substr(i, n));
    i += n;
  }
  return parts;
}

// Skips leading zero bytes of an SSH mpint: a 257-byte modulus starting 00 80 gives 255*8 = 2040
// plus the 8 bits of 0x80, so 2048. All zeros or empty gives 0.
int BitsOfInteger(const std::string& mpint) {
  size_t i = 0;
  while (i < mpint.size() && mpint[i] == 0) ++i;
  if (i == mpint.size()) return 0;
  int bits = static_cast<int>((mpint.size() - i - 1) * 8);
  for (unsigned c = uint8_t(mpint[i]); c; c >>= 1) ++bits;
  return bits;
}
}  // namespace

// Port 22 or no port keeps the bare host; port 2222 gives "[host]:2222".
std::string SshHostKeyName(const std::string& host, int port) {
  return port <= 0 || port == 22 ? host : "[" + host + "]:" + std::to_string(port);
}

std::string TScKey::Fingerprint() const {
  TKey key = Import(*this);
  unsigned char* hash = nullptr;
  size_t len = 0;
  // An empty key, a key libssh rejects or a failed hash all yield an empty string.
  if (!key || ssh_get_publickey_hash(key.get(), SSH_PUBLICKEY_HASH_MD5, &hash, &len) != SSH_OK) return std::string();
  char* hex = ssh_get_hexa(hash, len);
  std::string r = hex ? hex : "";
  // Both the hex text and the hash are libssh allocations, freed with its own functions after
  // copying.
  ssh_string_free_char(hex);
  ssh_clean_pubkey_hash(&hash);
  return r;
}

int TScKey::BitCount() const {
  // Part 0 is the algorithm name, so RSA's modulus n is part 2 and DSA's p is part 1.
  std::vector<std::string> parts = BlobParts(DecodeBase64(FBase64));
  if (FAlgorithm == "ssh-rsa" && parts.size() >= 3) return BitsOfInteger(parts[2]);   // e, n
  if (FAlgorithm == "ssh-dss" && parts.size() >= 2) return BitsOfInteger(parts[1]);   // p, q, g, y
  if (FAlgorithm == "ssh-ed25519") return 256;
  // ECDSA sizes come from the curve suffix of the name; unknown algorithms give 0.
  if (EndsStr("nistp256", FAlgorithm)) return 256;
  if (EndsStr("nistp384", FAlgorithm)) return 384;
  if (EndsStr("nistp521", FAlgorithm)) return 521;
  return 0;
}

std::string TScFileStorage::FileName() const { return FPath + "/ssh_host_keys"; }

TScKey TScFileStorage::FindKey(const std::string& hostName) const {
  // No folder or no file yet means no key, not an error.
  if (FPath.empty() || !std::filesystem::exists(FileName())) return TScKey();
  TStringList lines;
  lines.LoadFromFile(FileName());
  for (const auto& line : lines) {
    std::vector<std::string> parts = SplitString(Trim(line), " ");
    // Only lines that split into exactly three fields count, so blank or malformed lines are
    // skipped; the first match wins.
    if (parts.size() == 3 && parts[0] == hostName) return TScKey(parts[1], parts[2]);
  }
  return TScKey();
}

void TScFileStorage::AddKey(const std::string& hostName, const TScKey& key) {
  if (FPath.empty()) throw EInOutError("The host key storage has no folder.");
  // Spaces or line breaks in the name would break the one-line, space-separated format that
  // FindKey reads back.
  if (hostName.empty() || hostName.find_first_of(" \r\n") != std::string::npos)
    throw EArgumentError(Format("Cannot store a host key for \"%s\".", hostName));
  std::error_code ec;
  std::filesystem::create_directories(FPath, ec);
  TStringList lines;
  if (std::filesystem::exists(FileName())) lines.LoadFromFile(FileName());
  for (int i = lines.Count() - 1; i >= 0; --i)
    if (StartsStr(hostName + " ", lines[i])) lines.Delete(i);
  lines.Add(hostName + " " + key.Algorithm() + " " + key.Base64());
  lines.SaveToFile(FileName());
  // Limits the file to owner read and write.
  chmod(FileName().c_str(), 0600);
}
