/*
 * Maps a protection algorithm name to the numeric code listed in the header: exact names by their
 * table position, OpenDocument digest URIs by a substring test, anything else to 0.
 */
#include "sheet/HashAlgorithm.h"

#include <iterator>

int HashAlgorithmFromName(std::string_view name) {
  static constexpr std::string_view kNames[] = {"MD2",     "MD4",     "MD5",     "RIPEMD-128", "RIPEMD-160",
                                                "SHA-1",   "SHA-256", "SHA-384", "SHA-512",    "WHIRLPOOL"};
  for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i) {
    if (name == kNames[i]) {
      // Codes start at 2, so index 0 ("MD2") gives 2 and index 6 ("SHA-256") gives 8.
      return i + 2;
    }
  }
  // OpenDocument digest identifiers are URIs ending in the algorithm.
  if (name.find("sha1") != std::string_view::npos) {
    return 7;
  }
  if (name.find("sha256") != std::string_view::npos) {
    return 8;
  }
  return 0;
}
