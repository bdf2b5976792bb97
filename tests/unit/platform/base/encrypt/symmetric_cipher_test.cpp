/*
 * Checks AES-128 in ECB mode against fixed ciphertexts, then its key rules and what a failed
 * decryption leaves in the output, and last the MD5 hasher. A cipher needs its key set before it
 * can encrypt; results come back through an output string, success through the return value.
 */
#include "platform/base/encrypt/symmetric_cipher.h"

#include <gtest/gtest.h>

#include "platform/base/encoding_util.h"
#include "platform/base/encrypt/md5.h"

namespace nbase {
namespace {

constexpr char kKey[] = "9e7c5a3f1d8b6e4c";

// EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns a
// value.
SymmetricCipher Aes() {
  SymmetricCipher cipher(ENC_AES128_ECB);
  EXPECT_TRUE(cipher.SetKey(kKey));
  return cipher;
}

// Expected values from the openssl command-line tool (enc -aes-128-ecb).
TEST(SymmetricCipherTest, Aes128EcbMatchesOpenSslAndRoundTrips) {
  struct Case {
    const char* plain;
    const char* cipher_hex;
  };
  // A full 16-byte text gains a whole block of padding. ECB encrypts each block on its own, so its
  // second half equals the ciphertext of the empty text.
  const Case cases[] = {
      {"", "c64ab19b00c90d86dd3b9caddca7f87d"},
      {"a", "f187f512cbb961a4d48cb9ecea7e39f3"},
      {"password123", "77437dcce838118fbb7eb16de9b29c47"},
      {"0123456789abcdef", "46c4097af8a467e19135bb880d28632ec64ab19b00c90d86dd3b9caddca7f87d"},
      {"密码pass", "313d8fab4f147a5a456c7ef21f3e3678"},
  };
  const SymmetricCipher cipher = Aes();
  for (const Case& c : cases) {
    std::string sealed;
    ASSERT_TRUE(cipher.Encrypt(c.plain, sealed));
    EXPECT_EQ(BinaryToHexString(sealed), c.cipher_hex) << c.plain;
    std::string opened;
    ASSERT_TRUE(cipher.Decrypt(sealed, opened));
    EXPECT_EQ(opened, c.plain);
  }
}

TEST(SymmetricCipherTest, ALongerKeyIsCutAndAShorterOneRefused) {
  SymmetricCipher longer(ENC_AES128_ECB);
  // The first 16 of these 32 characters are kKey, so both ciphers must agree.
  ASSERT_TRUE(longer.SetKey("9e7c5a3f1d8b6e4c2a0f9d7b5e3c1a8f"));
  std::string a, b;
  longer.Encrypt("x", a);
  Aes().Encrypt("x", b);
  EXPECT_EQ(a, b);

  SymmetricCipher shorter(ENC_AES128_ECB);
  EXPECT_FALSE(shorter.SetKey("short"));
  std::string out = "stale";
  // The refused key leaves the cipher unusable, and the failed call clears the old output.
  EXPECT_FALSE(shorter.Encrypt("x", out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(SymmetricCipher().SetMethod(static_cast<EncryptMethod>(3)));
}

TEST(SymmetricCipherTest, ADecryptionFailureKeepsWhatCameBeforeIt) {
  const SymmetricCipher cipher = Aes();
  std::string two_blocks;
  cipher.Encrypt("0123456789abcdef", two_blocks);  // one data block, one padding block
  std::string out;
  // A last block with bad padding is lost; the blocks before it come out.
  EXPECT_FALSE(cipher.Decrypt(two_blocks.substr(0, 16), out));
  EXPECT_TRUE(out.empty());
  // The repeated block decrypts to text ending in 'f', 0x66, which is no valid padding length for
  // a 16-byte block, so only the first copy comes out.
  EXPECT_FALSE(cipher.Decrypt(two_blocks.substr(0, 16) + two_blocks.substr(0, 16), out));
  EXPECT_EQ(out, "0123456789abcdef");
  EXPECT_FALSE(cipher.Decrypt(two_blocks.substr(0, 20), out));  // not whole blocks
  EXPECT_EQ(out, "0123456789abcdef");
}

TEST(Md5Test, KnownDigestsAndReuse) {
  Md5 md5;
  EXPECT_EQ(BinaryToHexString(std::string_view(
                reinterpret_cast<const char*>(md5.Update("abc", 3).Final().data()), 16)),
            "900150983cd24fb0d6963f7d28e17f72");
  // No Update since the last Final, so this is the digest of empty input: Final has reset the
  // state.
  const Md5Digest empty = md5.Final();
  EXPECT_EQ(BinaryToHexString(std::string_view(reinterpret_cast<const char*>(empty.data()), 16)),
            "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5::Of("abc", 3), md5.Update("a", 1).Update("bc", 2).Final());
}

}  // namespace
}  // namespace nbase
