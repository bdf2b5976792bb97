// Whole files of the vectors: encrypting the plain file page by page reproduces the
// original-form file byte for byte, and both stored forms decrypt to the plain file.
#include "platform/sqlcodec/page_cipher.h"

#include <gtest/gtest.h>

#include "unit/platform/sqlcodec/sqlite_test_util.h"

namespace sqlcodec {
namespace {

constexpr size_t kPageSize = 4096;

const DatabaseKey& VectorKey() {
  static const DatabaseKey key = DeriveDatabaseKey(sqlite_test::kVectorKey);
  return key;
}

uint8_t* Bytes(std::string& s) { return reinterpret_cast<uint8_t*>(s.data()); }

std::string DecryptFile(std::string file, const DatabaseKey& key) {
  PageCipher cipher;
  for (size_t offset = 0; offset < file.size(); offset += kPageSize) {
    uint8_t* page = Bytes(file) + offset;
    const uint32_t number = static_cast<uint32_t>(offset / kPageSize + 1);
    const bool ok = number == 1 ? cipher.DecryptFirstPage(key, page, page, kPageSize)
                                : cipher.DecryptPage(key, number, page, page, kPageSize);
    EXPECT_TRUE(ok);
  }
  return file;
}

TEST(PageCipherTest, EncryptingThePlainFileReproducesTheOriginalForm) {
  std::string file = sqlite_test::ReadFile(sqlite_test::VectorsDir() + sqlite_test::kPlainDb);
  const std::string expected =
      sqlite_test::ReadFile(sqlite_test::VectorsDir() + sqlite_test::kOriginalFormDb);
  ASSERT_FALSE(file.empty());
  ASSERT_EQ(file.size() % kPageSize, 0u);
  ASSERT_EQ(file.size(), expected.size());
  PageCipher cipher;
  for (size_t offset = 0; offset < file.size(); offset += kPageSize) {
    ASSERT_TRUE(cipher.EncryptPage(VectorKey(), static_cast<uint32_t>(offset / kPageSize + 1),
                                   Bytes(file) + offset, Bytes(file) + offset, kPageSize));
  }
  EXPECT_TRUE(file == expected);
}

TEST(PageCipherTest, BothStoredFormsDecryptToThePlainFile) {
  const std::string plain =
      sqlite_test::ReadFile(sqlite_test::VectorsDir() + sqlite_test::kPlainDb);
  for (const char* name : {sqlite_test::kOriginalFormDb, sqlite_test::kLaterFormDb}) {
    SCOPED_TRACE(name);
    std::string file = sqlite_test::ReadFile(sqlite_test::VectorsDir() + name);
    ASSERT_EQ(file.size(), plain.size());
    PageCipher cipher;
    EXPECT_EQ(cipher.DetectPageSize(VectorKey(), Bytes(file)), kPageSize);
    EXPECT_TRUE(DecryptFile(file, VectorKey()) == plain);
  }
}

TEST(PageCipherTest, AWrongKeyFindsNoHeaderInEitherForm) {
  const DatabaseKey near_miss = DeriveDatabaseKey("talvo-test-key-2");
  for (const char* name : {sqlite_test::kOriginalFormDb, sqlite_test::kLaterFormDb}) {
    SCOPED_TRACE(name);
    std::string file = sqlite_test::ReadFile(sqlite_test::VectorsDir() + name);
    ASSERT_GE(file.size(), kPageSize);
    PageCipher cipher;
    EXPECT_EQ(cipher.DetectPageSize(near_miss, Bytes(file)), 0u);
    std::string page1 = file.substr(0, kPageSize);
    ASSERT_TRUE(cipher.DecryptFirstPage(near_miss, Bytes(page1), Bytes(page1), kPageSize));
    EXPECT_FALSE(sqlite_test::StartsWithSQLiteMagic(page1));
  }
  // A plain file read under a key must not pass for a database either.
  std::string plain = sqlite_test::ReadFile(sqlite_test::VectorsDir() + sqlite_test::kPlainDb);
  ASSERT_GE(plain.size(), kPageSize);
  PageCipher cipher;
  EXPECT_EQ(cipher.DetectPageSize(VectorKey(), Bytes(plain)), 0u);
  ASSERT_TRUE(cipher.DecryptFirstPage(VectorKey(), Bytes(plain), Bytes(plain), kPageSize));
  EXPECT_FALSE(sqlite_test::StartsWithSQLiteMagic(plain));
}

TEST(PageCipherTest, PageSizeFromHeader) {
  struct Case {
    uint8_t high, low;
    uint32_t expected;
  };
  for (const Case& c : {Case{0x02, 0x00, 512}, Case{0x10, 0x00, 4096}, Case{0x80, 0x00, 32768},
                        Case{0x00, 0x01, 65536}, Case{0x00, 0x00, 0}, Case{0x03, 0x00, 0},
                        Case{0x01, 0x00, 0}}) {
    uint8_t header[18] = {};
    header[16] = c.high;
    header[17] = c.low;
    EXPECT_EQ(PageSizeFromHeader(header), c.expected) << int(c.high) << "," << int(c.low);
  }
}

}  // namespace
}  // namespace sqlcodec
