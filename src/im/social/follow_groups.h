// FollowGroups: the follow list's rows filed under 27 groups by the first letter of the
// nickname's pinyin spelling ("A".."Z", then "#" for anything else, an empty nickname too),
// each group in arrival order, and a cursor that hands them out in batches, group by group.
// Plain data: the caller keeps it on one thread.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "im/social/follow_user_info.h"

class PinyinTable;

class FollowGroups {
 public:
  static constexpr int kGroupCount = 27;
  static constexpr int kOtherGroup = 26;  // "#"

  struct Placed {
    int group = 0;
    FollowUserInfo row;
  };

  // `table`: the spelling table (the program's own when null).
  explicit FollowGroups(PinyinTable* table = nullptr);

  // The group of a nickname (UTF-8): 0..25 for a spelling that begins with a Latin letter of
  // either case, kOtherGroup otherwise (a table that is not loaded spells nothing).
  int GroupOf(const std::string& nickname) const;
  // The title text of a group: "A".."Z", "#".
  static std::wstring GroupName(int group);

  // Files each row under its group and puts the cursor on the first row of the first group
  // that has rows.
  void Add(std::vector<FollowUserInfo> rows);
  // The next rows from the cursor, at most `max`, moving on through the groups in title order.
  std::vector<Placed> NextBatch(size_t max);
  bool HasMore() const;
  // No rows, no cursor.
  void Clear();
  size_t RowCount(int group) const;

 private:
  void Rewind();

  PinyinTable* table_;
  std::map<int, std::vector<FollowUserInfo>> groups_;  // a group without rows has no entry
  int cursor_group_ = kGroupCount;                     // kGroupCount: past the last
  size_t cursor_row_ = 0;
};
