#pragma once
// Names of the protection hash algorithms of the workbook formats.
#include <string_view>

// 0 none or not recognised, 1 the legacy Excel password hash, 2 MD2, 3 MD4,
// 4 MD5, 5 RIPEMD-128, 6 RIPEMD-160, 7 SHA-1, 8 SHA-256, 9 SHA-384,
// 10 SHA-512, 11 WHIRLPOOL.
int HashAlgorithmFromName(std::string_view name);
