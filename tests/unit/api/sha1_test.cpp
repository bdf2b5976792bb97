// SHA-1 against the test vectors of FIPS 180-4, whole and fed in pieces.
#include <gtest/gtest.h>

#include <string>

#include "api/sha1.h"

namespace {

struct Vector {
  std::string text;
  const char* digest;
};

const Vector kVectors[] = {
    {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmn"
     "opqrsmnopqrstnopqrstu",
     "a49b2446a02c645bf419f995b67091253a04a259"},
    {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
};

TEST(Sha1Test, MeetsTheFipsVectorsInLowerCaseHex) {
  for (const Vector& v : kVectors) EXPECT_EQ(Sha1Hex(v.text), v.digest) << v.text.substr(0, 20);
}

// Pieces that end inside a block, on its end and across several blocks give the same digest;
// Final starts the object afresh, so one object serves text after text.
TEST(Sha1Test, PiecesOfAnyLengthAndOneObjectForManyTexts) {
  Sha1 sha1;
  for (size_t piece : {1u, 63u, 64u, 65u, 1000u}) {
    for (const Vector& v : kVectors) {
      SCOPED_TRACE(piece);
      for (size_t at = 0; at < v.text.size(); at += piece) sha1.Update(v.text.substr(at, piece));
      EXPECT_EQ(sha1.Final(), v.digest);
    }
  }
  EXPECT_EQ(sha1.Final(), kVectors[1].digest);  // nothing added since: the empty text
}

}  // namespace
