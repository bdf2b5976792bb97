#include <gtest/gtest.h>

#include "platform/base/digest.h"
#include "platform/base/encoding_util.h"

namespace {

TEST(EncodingTest, Base64KnownValues) {
  struct Case {
    std::string plain, encoded;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
               {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\xFB\xFF", 2), "+/8="}};
  for (const Case& c : cases) {
    EXPECT_EQ(nbase::Base64Encode(c.plain), c.encoded);
    EXPECT_EQ(nbase::Base64Decode(c.encoded).value_or("<bad>"), c.plain);
  }
  EXPECT_FALSE(nbase::Base64Decode("Zm9").has_value());
  EXPECT_FALSE(nbase::Base64Decode("Zm*v").has_value());
}

TEST(EncodingTest, Hex) {
  EXPECT_EQ(nbase::BinaryToHexString(std::string("\x00\xAB\x10", 3)), "00ab10");
  EXPECT_EQ(nbase::HexStringToBinary("00AB10").value_or(""), std::string("\x00\xAB\x10", 3));
  EXPECT_FALSE(nbase::HexStringToBinary("abc").has_value());
  EXPECT_FALSE(nbase::HexStringToBinary("zz").has_value());
}

TEST(DigestTest, KnownDigests) {
  EXPECT_EQ(nbase::SHA1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(nbase::SHA1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(nbase::SHA1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  EXPECT_EQ(nbase::SHA1Hex(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  EXPECT_EQ(nbase::SHA1Digest("abc").size(), 20u);
}

}  // namespace
