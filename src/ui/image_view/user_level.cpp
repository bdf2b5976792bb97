/*
 * Turns a diamond level into the path of its badge image. Levels up to 115 are answered from a
 * table that is filled once from the rank groups during static initialisation, and higher ones get
 * a name put together on the spot. The text variant parses its number first and then goes the same
 * way, so both share one range check.
 */
#include "ui/image_view/user_level.h"

#include "app/app_dirs.h"
#include "app/text_util.h"
#include "platform/base/string_util.h"

namespace {

constexpr int kMaxTableLevel = 115;
constexpr int kMaxLevel = 230;
constexpr wchar_t kBadgeFolder[] = L"res/diamondicons/";

struct LevelGroup {
  int first, last;
  const char* title;
  bool numbered;
  const char* stem;
};

// The ranges must join without gaps and stay within kMaxTableLevel: BuildTable uses them as
// indexes unchecked, and a skipped level would keep an empty icon name.
constexpr LevelGroup kGroups[] = {
    {1, 5, "骑士", true, "qishi"},         {6, 10, "男爵", true, "nanjue"},
    {11, 15, "子爵", true, "zijue"},       {16, 20, "伯爵", true, "bojue"},
    {21, 25, "侯爵", true, "houjue"},      {26, 30, "公爵", true, "gongjue"},
    {31, 31, "帝王", false, "diwang"},     {32, 40, "玄仙", true, "xuanxian"},
    {41, 49, "上仙", true, "shangxian"},   {50, 58, "金仙", true, "jinxian"},
    {59, 67, "仙帝", true, "xiandi"},      {68, 76, "主神", true, "zhushen"},
    {77, 85, "天神", true, "tianshen"},    {86, 94, "神王", true, "shenwang"},
    {95, 103, "神皇", true, "shenhuang"},  {104, 115, "天尊", false, "tianzun"},
};

std::vector<UserLevelInfo> BuildTable() {
  std::vector<UserLevelInfo> table(kMaxTableLevel + 1);
  for (const LevelGroup& g : kGroups) {
    for (int level = g.first; level <= g.last; ++level) {
      UserLevelInfo& row = table[level];
      row.level = level;
      row.title = g.title;
      // The title counts within the group, the icon name by the level itself: level 8 in the group
      // from 6 to 10 gets 8 - 6 + 1 = 3, but "nanjue-8".
      if (g.numbered) row.title += std::to_string(level - g.first + 1);
      row.icon_name = std::string(g.stem) + "-" + std::to_string(level);
    }
  }
  return table;
}

const std::vector<UserLevelInfo> g_level_table = BuildTable();

}  // namespace

const std::vector<UserLevelInfo>& UserLevelTable() { return g_level_table; }

std::wstring GetDiamondLevelIconPath(int level) {
  if (level < 1 || level > kMaxLevel) return L"";
  const std::string name = level <= kMaxTableLevel ? g_level_table[level].icon_name
                                                   : "chuanshuo-" + std::to_string(level);
  return GetModuleDir() + kBadgeFolder + nbase::UTF8ToWide(name) + L".png";
}

std::wstring GetDiamondLevelIconPathByText(const std::string& level) {
  return GetDiamondLevelIconPath(ParseLeadingInt(level));
}
