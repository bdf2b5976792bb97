/*
 * Checks the conversion of Chinese text to pinyin spellings and initials, first with the data file
 * that ships with the program, then with small tables built byte by byte. The shipped data is
 * reached through the shared instance, while the file tests construct their own tables from a path
 * in a temporary folder. A table file is a count, an area size, the offsets, and then an area of
 * NUL-terminated spellings that the offsets point into.
 */
#include "app/pinyin/pinyin_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_util.h"
#include "scoped_temp_dir.h"
#include "source_dir.h"

namespace {

// Both ends are included, so the range holds 0x9FA5 - 0x4E00 + 1 = 20902 characters, the count
// expected in the shipped file's header.
constexpr wchar_t kFirstCjk = 0x4E00;
constexpr wchar_t kLastCjk = 0x9FA5;

// Writes table files in the data-file layout into a private temporary folder.
class PinyinFileTest : public ::testing::Test {
 protected:
  // Appends the lowest byte first, whatever the byte order of the machine: 99 becomes 63 00 00 00
  // in hex.
  static void PutUint32(std::string& bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift));
  }

  // Header with the given counts, then the offsets, then the area as given.
  static std::string Table(std::uint32_t count, std::uint32_t area_size,
                           const std::vector<std::uint32_t>& offsets, const std::string& area) {
    // The counts are written as given and not derived from the vector or the area, so a test can
    // make the header disagree with what follows it.
    std::string bytes;
    PutUint32(bytes, count);
    PutUint32(bytes, area_size);
    for (const auto offset : offsets) PutUint32(bytes, offset);
    return bytes + area;
  }

  std::string Write(const std::string& bytes) {
    const std::string path = dir_.path() + "translation.bin";
    talvo_test::WriteFile(path, bytes);
    return path;
  }

  ScopedTempDir dir_;
};

// Empty text fails, so a character without a spelling cannot pass as lower case.
bool IsLowerAscii(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

TEST(PinyinTableDataTest, CommittedFileCoversEveryCharacterWithLowerCaseLetters) {
  std::ifstream file(talvo_test::SourceDir() + "/resources/translation.bin", std::ios::binary);
  unsigned char header[4] = {};
  ASSERT_TRUE(file.read(reinterpret_cast<char*>(header), 4));
  // Rebuilds the count from its lowest byte upwards: 20902 is 0x51A6, stored as A6 51 00 00.
  EXPECT_EQ(header[0] | header[1] << 8 | header[2] << 16 | header[3] << 24, 20902);

  // The copy next to the program is what the program reads.
  PinyinTable* table = PinyinTable::GetInstance();
  ASSERT_TRUE(table->Load());
  // The assertions stop at the first bad character, so a broken table gives one message instead of
  // thousands.
  for (wchar_t ch = kFirstCjk; ch <= kLastCjk; ++ch) {
    const std::string full = table->GetFullSpelling(std::wstring(1, ch));
    ASSERT_TRUE(IsLowerAscii(full)) << "U+" << std::hex << static_cast<int>(ch) << " -> " << full;
    ASSERT_EQ(table->GetInitials(std::wstring(1, ch)), full.substr(0, 1));
  }
}

TEST(PinyinTableDataTest, WellKnownCharacters) {
  PinyinTable* table = PinyinTable::GetInstance();
  EXPECT_EQ(table->GetFullSpelling(L"中国人"), "zhongguoren");
  EXPECT_EQ(table->GetFullSpelling(L"行"), "xing");
  EXPECT_EQ(table->GetFullSpelling(L"女绿"), "nvlv");  // ü is written v
  EXPECT_EQ(table->GetInitials(L"中国人"), "zgr");
}

TEST(PinyinTableDataTest, ConvertsInPlaceAndPassesOtherCharactersAsTheirLowByte) {
  struct Case {
    std::wstring text;
    std::string full;
    std::string initials;
  };
  // Characters outside the table keep only their low 8 bits: U+9FA6 gives A6, and the full-width
  // letter U+FF21 gives 21. In both kinds of result, text around a Chinese character stays in
  // place, so "a中b国c" gives "azhongbguoc" and "azbgc".
  const Case cases[] = {
      {L"", "", ""},
      {L"Abc-123_z", "Abc-123_z", "Abc-123_z"},
      {L"a中b国c", "azhongbguoc", "azbgc"},
      {L"张三2号", "zhangsan2hao", "zs2h"},
      {std::wstring{0x9FA6}, "\xA6", "\xA6"},      // just past the table
      {std::wstring{0x4DFF}, "\xFF", "\xFF"},      // just before it
      {L"\xFF21\xFF42", "\x21\x42", "\x21\x42"},  // full-width forms
  };
  PinyinTable* table = PinyinTable::GetInstance();
  for (const auto& c : cases) {
    EXPECT_EQ(table->GetFullSpelling(c.text), c.full);
    EXPECT_EQ(table->GetInitials(c.text), c.initials);
  }
}

TEST(PinyinTableDataTest, NeverPutsANulByteIntoAKey) {
  // U+AC00, U+3400 and U+0000 all have a zero low byte.
  const std::wstring text{L'a', 0xAC00, L'b', 0x3400, 0x0000, L'中'};
  PinyinTable* table = PinyinTable::GetInstance();
  // The three characters are dropped, not replaced, so the letters around them close up. A NUL
  // inside a key would end it early for code that reads it as a C string.
  EXPECT_EQ(table->GetFullSpelling(text), "abzhong");
  EXPECT_EQ(table->GetInitials(text), "abz");
}

TEST(PinyinTableDataTest, ResultIsReusedByTheNextConversionOfTheSameKind) {
  PinyinTable* table = PinyinTable::GetInstance();
  // Both results are held by reference on purpose. The next full spelling rewrites the string that
  // "full" refers to, while the initials live in a string of their own and keep "r". A caller that
  // needs a result for longer must copy it.
  const std::string& full = table->GetFullSpelling(L"中");
  const std::string& initials = table->GetInitials(L"人");
  table->GetFullSpelling(L"国国国国国国国国国国国国国国国国国国国国国国");
  EXPECT_EQ(full, "guoguoguoguoguoguoguoguoguoguoguoguoguoguoguoguoguoguoguoguoguoguo");
  EXPECT_EQ(initials, "r");
}

TEST_F(PinyinFileTest, MissingFileGivesEmptyResults) {
  PinyinTable table(dir_.path() + "absent.bin");
  EXPECT_FALSE(table.Load());
  // Without a table even the plain letters are not passed through; the whole result is empty.
  EXPECT_EQ(table.GetFullSpelling(L"abc中"), "");
  EXPECT_EQ(table.GetInitials(L"abc中"), "");
}

TEST_F(PinyinFileTest, DamagedFilesAreRefused) {
  // The length is explicit because the area contains NULs: "yi" starts at offset 0 and "ding" at
  // offset 3, and with their terminators they take 3 + 5 = 8 bytes.
  const std::string area("yi\0ding\0", 8);
  const std::string cases[] = {
      std::string("\x02\x00", 2),                       // header cut short
      Table(2, 8, {0, 3}, area.substr(0, 5)),           // area shorter than its size
      Table(2, 8, {0}, ""),                             // offsets cut short
      Table(0xFFFFFFFF, 0xFFFFFFFF, {0, 3}, area),      // counts far beyond the file
      Table(0, 8, {}, area),                            // no entries
      Table(2, 0, {0, 3}, ""),                          // no spelling area
  };
  for (const auto& bytes : cases) {
    PinyinTable table(Write(bytes));
    EXPECT_FALSE(table.Load());
    EXPECT_EQ(table.GetFullSpelling(L"一丁a"), "");
    EXPECT_EQ(table.GetInitials(L"一丁a"), "");
  }
}

TEST_F(PinyinFileTest, ShortTableNeverReadsOutsideWhatWasLoaded) {
  // Two entries only; the second points past the area, and the area's last
  // spelling has no terminator.
  PinyinTable table(Write(Table(3, 6, {0, 99, 3}, std::string("yi\0din", 6))));
  ASSERT_TRUE(table.Load());
  // Entries count from U+4E00. 一 is entry 0 and gives "yi"; 丁 is entry 1, whose offset 99 lies
  // beyond the 6-byte area, and gives nothing; 丂 is entry 2 and gives "din", ended by the end of
  // the area. 中 lies past the three entries and adds nothing, while "x" passes through.
  EXPECT_EQ(table.GetFullSpelling(L"一丁丂中x"), "yidinx");
  EXPECT_EQ(table.GetInitials(L"一丁丂中x"), "ydx");
}

TEST_F(PinyinFileTest, LoadsOnceAndKeepsTheTable) {
  const std::string path = Write(Table(1, 3, {0}, std::string("yi\0", 3)));
  PinyinTable table(path);
  // The file disappears between construction and Load(), so the test passes only if the
  // constructor has already taken the table in.
  std::filesystem::remove(path);
  EXPECT_TRUE(table.Load());
  EXPECT_EQ(table.GetFullSpelling(L"一"), "yi");
}

}  // namespace
