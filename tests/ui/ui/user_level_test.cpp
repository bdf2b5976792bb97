/*
 * Checks how a diamond level, given as a number or as text, becomes the path of a badge image, and
 * that sample badges really load from disk. Levels 1 to 230 have a badge, and anything outside
 * gives an empty path. The table behind the titles has rows only up to 115, so higher levels are
 * covered by the path tests alone.
 */
#include "ui/image_view/user_level.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_dirs.h"
#include "platform/base/string_util.h"
#include "platform/ui/core/image.h"

namespace {

std::wstring Badge(const wchar_t* name) { return GetModuleDir() + L"res/diamondicons/" + name + L".png"; }

TEST(UserLevelTest, LevelsMapToTheirBadgeFiles) {
  struct Case {
    int level;
    const wchar_t* name;  // nullptr: no badge
  } cases[] = {
      {0, nullptr},          {-1, nullptr},           {231, nullptr},
      {1, L"qishi-1"},       {6, L"nanjue-6"},        {31, L"diwang-31"},
      {32, L"xuanxian-32"},  {103, L"shenhuang-103"}, {104, L"tianzun-104"},
      {115, L"tianzun-115"}, {116, L"chuanshuo-116"}, {230, L"chuanshuo-230"},
  };
  for (const Case& c : cases) {
    // The rows sit on the edges where the name changes: 31 to 32, 103 to 104, 115 to 116, and 230
    // to 231, where badges end.
    EXPECT_EQ(GetDiamondLevelIconPath(c.level), c.name ? Badge(c.name) : L"") << c.level;
  }
}

TEST(UserLevelTest, BadgesAreShippedNextToTheProgramAsImages) {
  for (int level : {1, 31, 115, 116, 230}) {
    const std::wstring path = GetDiamondLevelIconPath(level);
    ASSERT_TRUE(std::filesystem::is_regular_file(nbase::WideToUTF8(path))) << level;
    ui::Image image;
    EXPECT_TRUE(image.Load(path)) << level;
    EXPECT_GT(image.GetWidth(), 0) << level;
    EXPECT_GT(image.GetHeight(), 0) << level;
  }
  EXPECT_EQ(GetDiamondLevelIconPath(0), L"");
  EXPECT_EQ(GetDiamondLevelIconPath(231), L"");
}

TEST(UserLevelTest, LevelTextsAreReadAsTheServiceSendsThem) {
  for (const char* text : {"12", "+12", "12abc", "  12"}) {
    // Leading blanks, a plus sign and trailing letters are tolerated, so all four texts read as
    // 12.
    EXPECT_EQ(GetDiamondLevelIconPathByText(text), Badge(L"zijue-12")) << text;
  }
  for (const char* text : {"", "abc", "-3", "99999999999999"}) {
    EXPECT_EQ(GetDiamondLevelIconPathByText(text), L"") << text;
  }
}

TEST(UserLevelTest, TableHoldsTitlesAndNamesOfEveryGroup) {
  const auto& table = UserLevelTable();
  // Row 0 is a placeholder without an icon, which makes 115 levels plus one and lets the level
  // serve directly as the index.
  ASSERT_EQ(table.size(), 116u);
  EXPECT_TRUE(table[0].icon_name.empty());
  EXPECT_EQ(table[6].title, "男爵1");
  EXPECT_EQ(table[31].title, "帝王");
  EXPECT_EQ(table[40].title, "玄仙9");
  EXPECT_EQ(table[115].title, "天尊");
  for (int level = 1; level <= 115; ++level) {
    EXPECT_EQ(table[level].level, level);
    EXPECT_TRUE(table[level].icon_name.ends_with("-" + std::to_string(level)));
  }
}

}  // namespace
