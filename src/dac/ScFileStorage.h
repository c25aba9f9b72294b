#pragma once
// Server host keys accepted once and remembered between runs, in a folder
// (the per-user configuration folder): the file "ssh_host_keys" there holds
// one "host algorithm base64-key" line per host.
#include <string>

// An SSH public key as a server presents it.
class TScKey {
public:
  TScKey() = default;
  // The algorithm name ("ssh-ed25519", "ssh-rsa" ...) and the key in base64.
  TScKey(std::string algorithm, std::string base64) : FAlgorithm(std::move(algorithm)), FBase64(std::move(base64)) {}

  bool IsEmpty() const { return FBase64.empty(); }
  const std::string& Algorithm() const { return FAlgorithm; }
  const std::string& Base64() const { return FBase64; }
  // The MD5 fingerprint: 16 hexadecimal bytes joined by ":".
  std::string Fingerprint() const;
  // The key length in bits (the modulus for RSA and DSA, the curve otherwise).
  int BitCount() const;
  bool operator==(const TScKey& o) const { return FAlgorithm == o.FAlgorithm && FBase64 == o.FBase64; }

private:
  std::string FAlgorithm, FBase64;
};

class TScFileStorage {
public:
  TScFileStorage() = default;
  const std::string& Path() const { return FPath; }
  void SetPath(std::string folder) { FPath = std::move(folder); }

  // The key stored under the host name (exact), or an empty key.
  TScKey FindKey(const std::string& hostName) const;
  // Stores (or replaces) the host's key and writes the file at once
  // (EInOutError when it cannot be written).
  void AddKey(const std::string& hostName, const TScKey& key);
  // The file of the keys in the folder.
  std::string FileName() const;

private:
  std::string FPath;
};
