// The emoji table from "res/emoji.xml": the program's own file, categories and duplicates, and
// files that are missing, empty, not XML, cut inside a character or hold incomplete elements.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "file_util.h"
#include "im/richtext/emoji_table.h"
#include "log_capture.h"
#include "platform/base/string_util.h"
#include "scoped_temp_dir.h"
#include "source_dir.h"

namespace {

using nim_comp::GetEmojiFileByTag;
using nim_comp::GetEmojiList;
using nim_comp::LoadEmojiTable;

std::wstring FileOf(const std::wstring& tag) {
  std::wstring file;
  return GetEmojiFileByTag(tag, file) ? file : L"<none>";
}

class EmojiTableTest : public ::testing::Test {
 protected:
  // The picture folder is only a prefix here: 1.png becomes /pictures/1.png. No such folder is set
  // up, so these tests also rely on loading not to check that pictures exist.
  void Load(const std::string& xml) {
    talvo_test::WriteFile(path_, xml);
    LoadEmojiTable(nbase::UTF8ToWide(path_), L"/pictures/");
  }

  // The order of these members matters: the two below take their paths from this one, and members
  // are built in the order they are declared. The emoji table is not among them; it is reached
  // through free functions and outlives a single test, so each test loads its own first.
  ScopedTempDir dir_;
  std::string path_ = dir_.path() + "emoji.xml";
  talvo_test::LogCapture log_{dir_.path() + "log.txt"};
};

// Runs on the real resource files, so an edit to emoji.xml that names a missing picture or repeats
// a tag in the first category fails here.
TEST_F(EmojiTableTest, TheProgramsTableOffersItsFirstCategoryAndKnowsEveryTagWithAPicture) {
  const std::string res = talvo_test::SourceDir() + "/resources/res/";
  LoadEmojiTable(nbase::UTF8ToWide(res + "emoji.xml"), nbase::UTF8ToWide(res + "emoji/"));
  const auto& list = GetEmojiList();
  ASSERT_GE(list.size(), 50u);
  EXPECT_EQ(list.front().tag, L"[微笑]");
  std::set<std::wstring> listed;
  for (const auto& emoji : list) {
    listed.insert(emoji.tag);
    EXPECT_TRUE(emoji.tag.size() > 2 && emoji.tag.front() == L'[' && emoji.tag.back() == L']')
        << nbase::WideToUTF8(emoji.tag);
    EXPECT_TRUE(std::filesystem::is_regular_file(nbase::WideToUTF8(emoji.path))) << nbase::WideToUTF8(emoji.path);
    // The lookup must agree with the offered list, which holds only while no later element gives
    // the same tag another file.
    EXPECT_EQ(FileOf(emoji.tag), emoji.file);
  }
  // The set drops repeats, so equal sizes mean that no tag is offered twice.
  EXPECT_EQ(listed.size(), list.size());
  // A second category: known in texts, not offered.
  EXPECT_NE(FileOf(L"[熊猫]"), L"<none>");
  EXPECT_EQ(listed.count(L"[熊猫]"), 0u);
  EXPECT_TRUE(std::filesystem::is_regular_file(res + "emoji/" + nbase::WideToUTF8(FileOf(L"[熊猫]"))));
}

// The list and the lookup treat duplicates differently. The list keeps all three elements of the
// first category in file order, both [一] included. The lookup runs over all categories and the
// last one wins, so [二] gives 2b.png although the list was filled from the first category. Element
// names play no part: the other tests use r, c and e.
TEST_F(EmojiTableTest, ALaterDuplicateWinsAndOnlyTheFirstCategoryIsListed) {
  Load(R"(<?xml version="1.0" encoding="UTF-8"?>
<Anything>
  <A><E Tag="[一]" File="1.png"/><E Tag="[二]" File="2.png"/><E Tag="[一]" File="1b.png"/></A>
  <B><E Tag="[三]" File="3.png"/><E Tag="[二]" File="2b.png"/></B>
</Anything>)");
  const auto& list = GetEmojiList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].tag, L"[一]");
  EXPECT_EQ(list[0].file, L"1.png");
  EXPECT_EQ(list[0].path, L"/pictures/1.png");
  EXPECT_EQ(list[2].file, L"1b.png");
  EXPECT_EQ(FileOf(L"[一]"), L"1b.png");
  EXPECT_EQ(FileOf(L"[二]"), L"2b.png");
  EXPECT_EQ(FileOf(L"[三]"), L"3.png");
  // Exact and case-sensitive.
  EXPECT_EQ(FileOf(L"一"), L"<none>");
  // The tag is not trimmed, so a trailing space is enough to miss.
  EXPECT_EQ(FileOf(L"[一] "), L"<none>");
}

TEST_F(EmojiTableTest, IncompleteElementsAreSkippedAndLoggedOnce) {
  Load(R"(<r><c>
    <e Tag="[a]" File="a.png"/><e Tag="[b]"/><e File="c.png"/><e Tag="" File="d.png"/><e Tag="[e]" File="e.png"/>
  </c><c><e Tag="[f]"/></c></r>)");
  // Only [a] and [e] have both attributes filled. Skipped elements leave no gap, so [e] sits at
  // index 1.
  ASSERT_EQ(GetEmojiList().size(), 2u);
  EXPECT_EQ(GetEmojiList()[1].tag, L"[e]");
  EXPECT_EQ(FileOf(L"[b]"), L"<none>");
  EXPECT_EQ(FileOf(L"[f]"), L"<none>");
  EXPECT_EQ(log_.Count("emoji element without Tag or File skipped"), 3);
}

TEST_F(EmojiTableTest, BadFilesLeaveTheTablesEmptyWithTheirError) {
  struct Case {
    const char* what;
    std::string text;
    // Null marks well-formed files that merely hold no emoji: they empty the table too, but no
    // error line is expected for them.
    const char* logged;
  } cases[] = {
      {"empty", "", "load xml fail: "},
      {"not XML", "hello, emoji", "load xml fail: "},
      {"unclosed", "<r><c><e Tag=\"[a]\" File=\"a.png\"/>", "load xml fail: "},
      {"cut inside a character", "<r><c><e Tag=\"[\xE5\xBE", "load xml fail: "},
      {"a root without categories", "<r/>", nullptr},
      {"a category without emoji", "<r><c/></r>", nullptr},
  };
  for (const Case& c : cases) {
    // A table from before must not survive a reload.
    Load(R"(<r><c><e Tag="[x]" File="x.png"/></c></r>)");
    ASSERT_EQ(GetEmojiList().size(), 1u);
    // The log is shared by all rows and several expect the same line, so each row checks for one
    // more than before. The unclosed row has a complete [a] element ahead of the break, which must
    // not be kept either.
    const int before = c.logged ? log_.Count(c.logged) : 0;
    Load(c.text);
    EXPECT_TRUE(GetEmojiList().empty()) << c.what;
    EXPECT_EQ(FileOf(L"[x]"), L"<none>") << c.what;
    if (c.logged) EXPECT_EQ(log_.Count(c.logged), before + 1) << c.what;
  }
}

// A failed open has its own log line with the system's error number, apart from the "load xml
// fail: " of a file that was read but did not parse.
TEST_F(EmojiTableTest, AFileThatCannotBeOpenedIsLoggedWithItsError) {
  LoadEmojiTable(nbase::UTF8ToWide(dir_.path() + "missing.xml"), L"/pictures/");
  EXPECT_TRUE(GetEmojiList().empty());
  EXPECT_EQ(log_.Count("open xml file fail: 2"), 1);  // ENOENT
  // A folder in its place opens but cannot be read.
  std::filesystem::create_directory(dir_.path() + "folder.xml");
  LoadEmojiTable(nbase::UTF8ToWide(dir_.path() + "folder.xml"), L"/pictures/");
  EXPECT_TRUE(GetEmojiList().empty());
}

}  // namespace
