// Whole files of the vectors: encrypting the plain file page by page reproduces the
// original-form file byte for byte, and both stored forms decrypt to the plain file.
#include "platform/sqlcodec/page_cipher.h"

#include <gtest/gtest.h>

#include "unit/platform/sqlcodec/sqlite_test_util.h"

namespace sqlcodec {
namespace {

// Has to be the page size of the vector files, because the loops below cut the files into pages by
// it.
constexpr size_t kPageSize = 4096;

// The static is derived once, on first use, and shared by the tests after that.
const DatabaseKey& VectorKey() {
  static const DatabaseKey key = DeriveDatabaseKey(sqlite_test::kVectorKey);
  return key;
}

// Points into the string's own buffer: writing through it changes the string, and resizing the
// string invalidates it.
uint8_t* Bytes(std::string& s) { return reinterpret_cast<uint8_t*>(s.data()); }

// Works in place on its own copy, so the caller's string stays encrypted. Page numbers count from
// 1: offset 0 is page 1, offset 4096 is page 2. Page 1 has a call of its own, DecryptFirstPage.
// The size must be a multiple of kPageSize, or the last page would run past the buffer; the caller
// makes sure of that by comparing with the plain file's size.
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
  // Two empty files would have equal sizes and compare equal, so the test would pass without
  // encrypting anything.
  ASSERT_FALSE(file.empty());
  ASSERT_EQ(file.size() % kPageSize, 0u);
  ASSERT_EQ(file.size(), expected.size());
  PageCipher cipher;
  for (size_t offset = 0; offset < file.size(); offset += kPageSize) {
    ASSERT_TRUE(cipher.EncryptPage(VectorKey(), static_cast<uint32_t>(offset / kPageSize + 1),
                                   Bytes(file) + offset, Bytes(file) + offset, kPageSize));
  }
  // EXPECT_TRUE on the comparison, not EXPECT_EQ, keeps a failure from printing two whole binary
  // files.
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
    // Detection needs the page as stored, and DecryptFile leaves this string alone because it
    // takes a copy.
    EXPECT_EQ(cipher.DetectPageSize(VectorKey(), Bytes(file)), kPageSize);
    EXPECT_TRUE(DecryptFile(file, VectorKey()) == plain);
  }
}

TEST(PageCipherTest, AWrongKeyFindsNoHeaderInEitherForm) {
  // Differs from kVectorKey only in the last character.
  const DatabaseKey near_miss = DeriveDatabaseKey("talvo-test-key-2");
  for (const char* name : {sqlite_test::kOriginalFormDb, sqlite_test::kLaterFormDb}) {
    SCOPED_TRACE(name);
    std::string file = sqlite_test::ReadFile(sqlite_test::VectorsDir() + name);
    ASSERT_GE(file.size(), kPageSize);
    PageCipher cipher;
    EXPECT_EQ(cipher.DetectPageSize(near_miss, Bytes(file)), 0u);
    std::string page1 = file.substr(0, kPageSize);
    // Success is expected even under the wrong key: the return value says that the cipher ran, not
    // that the key fits. Only the decrypted header can show that.
    ASSERT_TRUE(cipher.DecryptFirstPage(near_miss, Bytes(page1), Bytes(page1), kPageSize));
    EXPECT_FALSE(sqlite_test::StartsWithSQLiteMagic(page1));
  }
  // A plain file read under a key must not pass for a database either.
  std::string plain = sqlite_test::ReadFile(sqlite_test::VectorsDir() + sqlite_test::kPlainDb);
  ASSERT_GE(plain.size(), kPageSize);
  PageCipher cipher;
  EXPECT_EQ(cipher.DetectPageSize(VectorKey(), Bytes(plain)), 0u);
  // Overwrites only the first page of the string, which is all the magic check looks at.
  ASSERT_TRUE(cipher.DecryptFirstPage(VectorKey(), Bytes(plain), Bytes(plain), kPageSize));
  EXPECT_FALSE(sqlite_test::StartsWithSQLiteMagic(plain));
}

// The header promises that `in` and `out` may be one buffer: at the smallest, the vectors' and
// the largest page size, each way, a page gives the same bytes in place as into a buffer of
// its own, and the other way round gives back what went in.
TEST(PageCipherTest, InPlaceAndSeparateBuffersGiveTheSameBytes) {
  const std::string original =
      sqlite_test::ReadFile(sqlite_test::VectorsDir() + sqlite_test::kOriginalFormDb);
  ASSERT_GE(original.size(), 2 * kPageSize);
  for (const size_t size : {size_t{512}, size_t{4096}, size_t{65536}}) {
    for (const bool encrypt : {false, true}) {
      SCOPED_TRACE(testing::Message() << size << (encrypt ? " encrypt" : " decrypt"));
      std::string in(size, '\0');
      // The input starts at the vector file's second page and wraps round at its end, so one file
      // can fill even the 65536-byte page. Byte 0 comes from offset 4096.
      for (size_t i = 0; i < size; ++i) in[i] = original[(kPageSize + i) % original.size()];
      PageCipher cipher;
      const auto run = [&](const uint8_t* from, uint8_t* to, uint32_t page) {
        return encrypt ? cipher.EncryptPage(VectorKey(), page, from, to, size)
                       : cipher.DecryptPage(VectorKey(), page, from, to, size);
      };
      std::string separate(size, '\0');
      // Page 2 stands for an ordinary page, since page 1 has its own decryption path.
      ASSERT_TRUE(run(Bytes(in), Bytes(separate), 2));
      std::string in_place = in;
      ASSERT_TRUE(run(Bytes(in_place), Bytes(in_place), 2));
      EXPECT_TRUE(in_place == separate);
      // A cipher that merely copied its input would pass the comparison above; this rules it out.
      EXPECT_FALSE(separate == in);
      // The other way round restores the input.
      std::string back(size, '\0');
      ASSERT_TRUE(encrypt ? cipher.DecryptPage(VectorKey(), 2, Bytes(separate), Bytes(back), size)
                          : cipher.EncryptPage(VectorKey(), 2, Bytes(separate), Bytes(back), size));
      EXPECT_TRUE(back == in);
    }
  }
  // 100 bytes are not a whole number of 16-byte blocks (6 * 16 = 96, 4 left over), so the call
  // must refuse them.
  std::string odd(100, 'x');
  PageCipher cipher;
  EXPECT_FALSE(cipher.EncryptPage(VectorKey(), 2, Bytes(odd), Bytes(odd), odd.size()));
}

// The size is stored big-endian in header bytes 16 and 17: 0x10, 0x00 is 4096. 65536 does not fit
// in two bytes, so the stored value 1 stands for it. Zero means no valid size: 0x0300 is 768, not
// a power of two, and 0x0100 is 256, below the minimum of 512.
TEST(PageCipherTest, PageSizeFromHeader) {
  struct Case {
    uint8_t high, low;
    uint32_t expected;
  };
  for (const Case& c : {Case{0x02, 0x00, 512}, Case{0x10, 0x00, 4096}, Case{0x80, 0x00, 32768},
                        Case{0x00, 0x01, 65536}, Case{0x00, 0x00, 0}, Case{0x03, 0x00, 0},
                        Case{0x01, 0x00, 0}}) {
    // 18 bytes end right after the size field, the only part of the header that is filled in here.
    uint8_t header[18] = {};
    header[16] = c.high;
    header[17] = c.low;
    EXPECT_EQ(PageSizeFromHeader(header), c.expected) << int(c.high) << "," << int(c.low);
  }
}

}  // namespace
}  // namespace sqlcodec
