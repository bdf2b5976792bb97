// The temporary files' cipher: any byte range on its own gives the bytes of the whole file at
// that place, and a file's stream neither repeats nor is another file's.
#include "platform/sqlcodec/temp_file_cipher.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace sqlcodec {
namespace {

// 4173 bytes are 260 blocks of 16 and 13 bytes more, so the file ends in a partial block.
constexpr size_t kFileSize = 4096 + 77;

std::vector<uint8_t> Plain() {
  std::vector<uint8_t> plain(kFileSize);
  // The pattern runs 7, 38, 69 and so on, and repeats only after 256 bytes, so a piece taken from
  // a slightly wrong offset does not match by chance.
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 31 + 7);
  return plain;
}

// One call from offset 0 gives the reference that the separate ranges are compared with.
std::vector<uint8_t> Whole(TempFileCipher& cipher, const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out(in.size());
  EXPECT_TRUE(cipher.Apply(in.data(), out.data(), in.size(), 0));
  return out;
}

TEST(TempFileCipherTest, AnyRangeOnItsOwnMatchesTheWholeFile) {
  struct Range {
    size_t offset, size;
  };
  // The ranges start and end on, before and after 16-byte block borders: {15, 1} is the last byte
  // of a block, {15, 2} crosses into the next, {31, 0} is empty, and {4090, 83} and {4096, 77}
  // both stop at the file's last byte, 4173.
  const Range ranges[] = {
      {0, 16},    {0, 5},      {3, 10},   {7, 9},    {5, 40},   {15, 1},  {15, 2},
      {16, 16},   {17, 100},   {31, 0},   {512, 512}, {1000, 3000}, {4090, 83}, {4096, 77},
  };
  TempFileCipher cipher;
  const std::vector<uint8_t> plain = Plain();
  const std::vector<uint8_t> sealed = Whole(cipher, plain);
  EXPECT_NE(sealed, plain);
  for (const Range& r : ranges) {
    std::vector<uint8_t> piece(r.size);
    ASSERT_TRUE(cipher.Apply(plain.data() + r.offset, piece.data(), r.size, r.offset));
    EXPECT_EQ(piece, std::vector<uint8_t>(sealed.begin() + r.offset,
                                          sealed.begin() + r.offset + r.size))
        << r.offset << "+" << r.size;
    // The same call opens it again, in place.
    ASSERT_TRUE(cipher.Apply(piece.data(), piece.data(), r.size, r.offset));
    EXPECT_EQ(piece, std::vector<uint8_t>(plain.begin() + r.offset, plain.begin() + r.offset + r.size));
  }
}

TEST(TempFileCipherTest, EachBlockAndEachFileHasAStreamOfItsOwn) {
  // Sealing zeros lays the stream itself bare. The size is rounded down to 4160 so that only whole
  // blocks are compared.
  const std::vector<uint8_t> zeros(kFileSize - kFileSize % 16);
  TempFileCipher first, second;
  const std::vector<uint8_t> stream = Whole(first, zeros);
  std::set<std::string> blocks;
  for (size_t at = 0; at < stream.size(); at += 16) {
    blocks.emplace(reinterpret_cast<const char*>(stream.data() + at), 16);
  }
  // The set drops duplicates, so 260 entries mean that no block of the stream occurs twice.
  EXPECT_EQ(blocks.size(), stream.size() / 16);
  // Both ciphers get the same input at the same offset, so only what each object holds for itself
  // can make the results differ.
  EXPECT_NE(Whole(second, zeros), stream);
}

}  // namespace
}  // namespace sqlcodec
