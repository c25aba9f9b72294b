/*
 * Tests the password cipher: single DES in ECB mode and MD5 against known answers, NUL padding and
 * key length rules, hex encoding and decoding with their error messages, and the pass phrase whose
 * MD5 hex gives the DES key. The phrase is shared state, set directly or read from config.ini by
 * LoadPasswordCipherSettings. The fixture deletes config.ini and restores the built-in phrase,
 * which other tests assert is in place.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "app/AppSettings.h"
#include "app/IniFile.h"
#include "app/PasswordCipher.h"
#include "app/Utils.h"

namespace {
// Turns each pair of hex digits into one byte; an odd last digit is skipped, and std::stoi throws
// on a pair it cannot read.
std::string FromHex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

// Restores the built-in phrase and removes config.ini after a test.
class PasswordCipherSettings : public ::testing::Test {
protected:
  void TearDown() override {
    std::filesystem::remove(GetConfigIniPath());
    SetPasswordPassPhrase("93842");
  }
};
}  // namespace

TEST(PasswordCipher, DesKnownAnswers) {
  // FIPS 81 ECB example, NIST SP 800-17 variable-plaintext and variable-key
  // entries, and the classic worked example.
  struct Case { const char* key; const char* plain; const char* cipher; };
  const Case cases[] = {
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"0123456789ABCDEF", "68652074696D6520", "6A271787AB8883F9"},
    {"0123456789ABCDEF", "666F7220616C6C20", "893D51EC4B563B53"},
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    {"0101010101010101", "2000000000000000", "2E8653104F3834EA"},
    {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
  };
  for (const auto& c : cases) {
    const std::string key = FromHex(c.key);
    // TextToHex writes upper-case hex, matching the table.
    EXPECT_EQ(TextToHex(DesEncryptEcb(FromHex(c.plain), key)), c.cipher) << c.key << " " << c.plain;
    EXPECT_EQ(TextToHex(DesDecryptEcb(FromHex(c.cipher), key)), c.plain) << c.key << " " << c.cipher;
  }
  // Several blocks go one at a time (no chaining).
  EXPECT_EQ(EncryptToHex("Now is the time for all ", FromHex("0123456789ABCDEF")),
            "3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53");
}

TEST(PasswordCipher, Md5KnownAnswers) {
  struct Case { const char* text; const char* digest; };
  const Case cases[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(Md5Hex(c.text), c.digest) << c.text;
}

TEST(PasswordCipher, KeyShorterThanEightBytesIsNulExtended) {
  const std::string plain = "abcdefgh";
  // A key shorter than 8 bytes is padded with NULs; a longer one is cut to its first 8.
  EXPECT_EQ(DesEncryptEcb(plain, "key"), DesEncryptEcb(plain, std::string("key\0\0\0\0\0", 8)));
  EXPECT_EQ(DesEncryptEcb(plain, "12345678"), DesEncryptEcb(plain, "12345678 and more"));
  // A 3-byte text is padded to one whole block.
  EXPECT_EQ(DesEncryptEcb("abc", "k").size(), 8u);
  // Of 12 bytes, the whole first block is decrypted and the last 4 are dropped.
  EXPECT_EQ(DesDecryptEcb(std::string(12, 'x'), "k").size(), 8u);  // partial block dropped
}

TEST(PasswordCipher, DefaultPhraseGivesTheStoredTexts) {
  // Cipher texts made apart from this code: DES-ECB with the key bytes
  // "b80be796", the start of MD5("93842"), over the NUL-padded UTF-8 text.
  struct Case { const char* plain; const char* hex; };
  const Case cases[] = {
    {"", ""},
    {"a", "7C2A66CDFD5AA8A3"},
    {"secret", "D73BFDC0DE969D37"},
    {"12345678", "D4A869E469BF1563"},
    {"password1", "60DE3DA5EB09027558C34F666B44D70F"},
    {"Pässwörd", "7942D92DB71F6426E4F6EED9AD451FD8"},
  };
  ASSERT_EQ(GetPasswordPassPhrase(), "93842");
  for (const auto& c : cases) {
    EXPECT_EQ(EncryptPassword(c.plain), c.hex) << c.plain;
    EXPECT_EQ(DecryptPassword(c.hex), c.plain) << c.hex;
    // Decryption accepts lower-case hex as well.
    EXPECT_EQ(DecryptPassword(LowerCase(c.hex)), c.plain) << c.hex;
  }
  // 8 bytes fill one block (16 hex digits); a 9th byte needs a second one (32).
  EXPECT_EQ(EncryptPassword("12345678").size(), 16u);
  EXPECT_EQ(EncryptPassword("123456789").size(), 32u);
}

TEST(PasswordCipher, HexReadingRules) {
  const std::string key = "0123abcd";
  const std::string hex = EncryptToHex("password1", key);  // two blocks
  // Hex is read in pairs, so a lone last character is never checked.
  EXPECT_EQ(DecryptFromHex(hex + "F", key), "password1");              // odd last character ignored
  EXPECT_EQ(DecryptFromHex(hex + "Z", key), "password1");              // even when it is not hex
  EXPECT_EQ(DecryptFromHex(hex + "0A1B", key), "password1");           // trailing partial block ignored
  EXPECT_EQ(DecryptFromHex(hex.substr(0, 16), key), "password");       // whole blocks only
  EXPECT_EQ(DecryptFromHex("", key), "");
  // Even a text shorter than one block raises, so every whole pair is checked before partial
  // blocks are dropped.
  for (const char* bad : {"G0", "0G", "12 4", "  ", "-1", "0x12"}) {
    try {
      DecryptFromHex(bad, key);
      ADD_FAILURE() << "no error for " << bad;
    } catch (const ECipherError& e) {
      EXPECT_STREQ(e.what(), "Error: not a Hex String") << bad;
    }
  }
}

TEST(PasswordCipher, TrailingNulIsRefusedAndInnerNulKept) {
  try {
    // Decryption drops NUL padding at the end, as the round trips show, so a text ending in NUL
    // could not come back unchanged.
    EncryptPassword(std::string("abc\0", 4));
    FAIL() << "no error";
  } catch (const ECipherError& e) {
    EXPECT_STREQ(e.what(), "Error: the last char is NULL char.");
  }
  const std::string inner("a\0b", 3);
  EXPECT_EQ(DecryptPassword(EncryptPassword(inner)), inner);
}

TEST(PasswordCipher, RoundTripsOfManyLengths) {
  std::string plain;
  for (int n = 0; n <= 40; ++n) {
    // (n + 7) / 8 blocks of 16 hex digits each: n = 0 gives 0, n = 1 gives 16, n = 9 gives 32.
    EXPECT_EQ(EncryptPassword(plain).size(), static_cast<size_t>((n + 7) / 8 * 16)) << n;
    EXPECT_EQ(DecryptPassword(EncryptPassword(plain)), plain) << n;
    // Characters run from '!' to 'z', so none is a NUL and no text is refused.
    plain += static_cast<char>('!' + n * 7 % 90);
  }
}

TEST_F(PasswordCipherSettings, PassPhraseComesFromConfigIni) {
  const std::string hexDefault = EncryptPassword("secret");
  // No config.ini: the built-in phrase.
  LoadPasswordCipherSettings();
  EXPECT_EQ(GetPasswordPassPhrase(), "93842");
  EXPECT_EQ(EncryptPassword("secret"), "D73BFDC0DE969D37");

  // The block closes the TIniFile before LoadPasswordCipherSettings reads the file.
  std::filesystem::create_directories(std::filesystem::path(GetConfigIniPath()).parent_path());
  {
    TIniFile ini(GetConfigIniPath());
    ini.WriteString("Security", "PassPhrase", "another phrase");
  }
  LoadPasswordCipherSettings();
  EXPECT_EQ(GetPasswordPassPhrase(), "another phrase");
  const std::string hexOther = EncryptPassword("secret");
  EXPECT_NE(hexOther, hexDefault);
  // The key is the MD5 hex of the phrase, of which DES uses only the first 8 bytes.
  EXPECT_EQ(hexOther, EncryptToHex("secret", Md5Hex("another phrase")));
  EXPECT_EQ(DecryptPassword(hexOther), "secret");
  // Text saved under the other phrase does not come back under the built-in one.
  SetPasswordPassPhrase("93842");
  EXPECT_NE(DecryptPassword(hexOther), "secret");

  // A blank value counts as unset; section and key ignore letter case.
  {
    TIniFile ini(GetConfigIniPath());
    ini.WriteString("SECURITY", "passphrase", "");
  }
  // Setting another phrase first shows that the reload itself brings back the built-in one.
  SetPasswordPassPhrase("x");
  LoadPasswordCipherSettings();
  EXPECT_EQ(GetPasswordPassPhrase(), "93842");
}
