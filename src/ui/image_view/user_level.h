// The diamond levels (1 to 230) of users and the badge image of each.
#pragma once

#include <string>
#include <vector>

struct UserLevelInfo {
  int level = 0;
  std::string title;      // the rank's Chinese name (UTF-8), shown nowhere
  std::string icon_name;  // "qishi-1" ... "tianzun-115"
};

// Rows 0 to 115, indexed by level; row 0 is empty. Built before main() runs.
const std::vector<UserLevelInfo>& UserLevelTable();

// <program folder>res/diamondicons/<icon name>.png; levels 116 to 230 use "chuanshuo-<level>".
// "" for a level below 1 or above 230.
std::wstring GetDiamondLevelIconPath(int level);
// The same for a level as the service sends it: leading blanks and one sign allowed, reading
// stops at the first non-digit, no digit gives 0, beyond the int range gives 2147483647.
std::wstring GetDiamondLevelIconPathByText(const std::string& level);
