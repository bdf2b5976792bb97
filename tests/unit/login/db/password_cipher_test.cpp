#include "login/db/password_cipher.h"

#include <gtest/gtest.h>

namespace nim_comp {
namespace {

// Cipher texts from the openssl command-line tool (enc -aes-128-ecb, key "9e7c5a3f1d8b6e4c").
TEST(PasswordCipherTest, EnciphersToLowerCaseHexOfWholeBlocks) {
  EXPECT_EQ(EncryptPassword(""), "c64ab19b00c90d86dd3b9caddca7f87d");
  EXPECT_EQ(EncryptPassword("password123"), "7756c784dc9cd38d03dd2e28cfcf2291");
  EXPECT_EQ(EncryptPassword("0123456789abcdef"),
            "46c4097af8a467e19135bb880d28632ec64ab19b00c90d86dd3b9caddca7f87d");
  for (const char* password : {"", "a", "0123456789abcde", "密码pass", "it's \"quoted\""}) {
    const std::string hex = EncryptPassword(password);
    EXPECT_EQ(hex.size() % 32, 0u);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(DecryptPassword(hex), password);
  }
}

TEST(PasswordCipherTest, DecodingStopsAtTheFirstPairThatIsNotHex) {
  struct Case {
    const char* stored;
    const char* password;
  };
  const Case cases[] = {
      {"7756C784DC9CD38D03DD2E28CFCF2291", "password123"},    // upper case
      {"7756c784dc9cd38d03dd2e28cfcf2291zz00", "password123"},  // junk after the blocks
      {"7756c784dc9cd38d03dd2e28cfcf22910", "password123"},    // a lone last digit
      {"7756c784dc9cd38d03dd2e28cfcf22", ""},                  // not a whole block
      {"zz7756c784dc9cd38d03dd2e28cfcf2291", ""},
      {"", ""},
      {"00000000000000000000000000000000", ""},  // deciphers to bad padding
  };
  for (const Case& c : cases) EXPECT_EQ(DecryptPassword(c.stored), c.password) << c.stored;
}

}  // namespace
}  // namespace nim_comp
