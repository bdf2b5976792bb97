// Key derivation, page keys and IVs against the vectors of an independent implementation.
#include "platform/sqlcodec/key_derivation.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>

#include "platform/base/encoding_util.h"
#include "platform/sqlcodec/page_cipher.h"
#include "unit/platform/sqlcodec/sqlite_test_util.h"

namespace sqlcodec {
namespace {

// Takes a container of contiguous bytes with data() and size(), so keys, digests and cipher blocks
// go through one helper. Comparing as hex text makes a mismatch readable in the test output, but
// it also means the letter case has to agree with that of the vectors.
template <typename Bytes>
std::string Hex(const Bytes& bytes) {
  return nbase::BinaryToHexString(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Json::Value LoadVectors() {
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(sqlite_test::ReadFile(sqlite_test::VectorsDir() + "vectors.json"));
  EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
  return root;
}

TEST(KeyDerivationTest, EveryStepMatchesTheVectors) {
  const Json::Value vectors = LoadVectors();
  // Without a fixed count, a failed load would leave the loop below with nothing to visit and the
  // test would pass.
  ASSERT_EQ(vectors.size(), 5u);
  for (const Json::Value& entry : vectors) {
    const std::string passphrase = entry["passphrase"].asString();
    SCOPED_TRACE(passphrase);
    const PaddedPassphrase padded = PadPassphrase(passphrase);
    // The intermediate results are checked in the order of the derivation, so the first mismatch
    // in the output points at the step that went wrong.
    EXPECT_EQ(Hex(padded), entry["padded_hex"].asString());
    EXPECT_EQ(Hex(OwnerDigest()), entry["owner_digest_hex"].asString());
    EXPECT_EQ(Hex(ScrambledPassphrase(padded)), entry["after_rc4_hex"].asString());
    const DatabaseKey key = DeriveDatabaseKey(passphrase);
    EXPECT_EQ(Hex(key), entry["key_hex"].asString());

    for (const Json::Value& page : entry["pages"]) {
      const uint32_t number = page["page"].asUInt();
      EXPECT_EQ(Hex(PageKey(key, number)), page["page_key_hex"].asString()) << number;
      EXPECT_EQ(Hex(PageIv(number)), page["iv_hex"].asString()) << number;
    }

    // Page 1 of every database starts with the same 16 header bytes.
    Block first{};
    // The 16 bytes are the literal's 15 characters plus its terminating NUL, which is part of the
    // SQLite header.
    std::memcpy(first.data(), "SQLite format 3", 16);
    PageCipher cipher;
    ASSERT_TRUE(cipher.EncryptPage(key, 1, first.data(), first.data(), first.size()));
    EXPECT_EQ(Hex(first), entry["page1_first_block_hex"].asString());
  }
}

TEST(KeyDerivationTest, OnlyTheFirst32PassphraseBytesCount) {
  // "talvo-test-key-4-" has 17 characters and "abcdefghijklmno" 15, so the second passphrase is
  // exactly 32 bytes long. The first one differs only from byte 33, the "p", onwards.
  EXPECT_EQ(DeriveDatabaseKey("talvo-test-key-4-abcdefghijklmnop-THIS-TAIL-IS-IGNORED"),
            DeriveDatabaseKey("talvo-test-key-4-abcdefghijklmno"));
  // Guards against a derivation that ignores its input, which would satisfy the check above.
  EXPECT_NE(DeriveDatabaseKey("talvo-test-key-1"), DeriveDatabaseKey("talvo-test-key-2"));
}

}  // namespace
}  // namespace sqlcodec
