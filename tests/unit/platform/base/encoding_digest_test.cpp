/*
 * Pins the base helpers to known results: Base64 and hex in both directions, MD5 as hex text, and
 * the form of generated UUIDs. The decoders return an optional, so a refusal shows as no value.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "platform/base/digest.h"
#include "platform/base/encoding_util.h"

namespace {

TEST(EncodingTest, Base64KnownValues) {
  // The last pair reaches the end of the alphabet: FB FF splits into the six-bit values 62, 63 and
  // 60, giving "+/8" and one pad.
  struct Case {
    std::string plain, encoded;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
               {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\xFB\xFF", 2), "+/8="}};
  for (const Case& c : cases) {
    EXPECT_EQ(nbase::Base64Encode(c.plain), c.encoded);
    // The fallback text keeps a failed decode apart from the empty plain text of the first case.
    EXPECT_EQ(nbase::Base64Decode(c.encoded).value_or("<bad>"), c.plain);
  }
  // Not whole groups, a character outside the alphabet, padding anywhere but at the end or
  // more than two of it.
  for (const char* bad : {"Zm9", "Zm*v", "Zm9v\n", " Zm8", "Zg=v", "=Zm8", "Z===", "Zm8=Zm8=",
                          "Zm9v===="}) {
    EXPECT_FALSE(nbase::Base64Decode(bad).has_value()) << bad;
  }
}

TEST(EncodingTest, Hex) {
  // The explicit length keeps the leading zero byte, which would otherwise end the string.
  EXPECT_EQ(nbase::BinaryToHexString(std::string("\x00\xAB\x10", 3)), "00ab10");
  EXPECT_EQ(nbase::HexStringToBinary("00AB10").value_or(""), std::string("\x00\xAB\x10", 3));
  // An odd number of digits leaves half a byte.
  EXPECT_FALSE(nbase::HexStringToBinary("abc").has_value());
  EXPECT_FALSE(nbase::HexStringToBinary("zz").has_value());
}

TEST(DigestTest, KnownDigests) {
  EXPECT_EQ(nbase::MD5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(nbase::MD5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(DigestTest, UuidsAreVersion4AndDistinct) {
  std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string uuid = nbase::GenerateUUID();
    ASSERT_TRUE(std::regex_match(uuid, form)) << uuid;
    seen.insert(uuid);
  }
  EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
