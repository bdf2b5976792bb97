/*
 * Files people by the first letter of their nickname's spelling and deals them out in batches. Add
 * fills a map ordered by group number and rewinds the cursor; NextBatch moves the cursor on until
 * it stands at kGroupCount, which HasMore reads as the end. Since Add rewinds, rows already dealt
 * out come again unless Clear was called first.
 */
#include "im/social/follow_groups.h"

#include "app/pinyin/pinyin_table.h"
#include "platform/base/string_util.h"

FollowGroups::FollowGroups(PinyinTable* table)
    : table_(table ? table : PinyinTable::GetInstance()) {}

int FollowGroups::GroupOf(const std::string& nickname) const {
  if (nickname.empty()) return kOtherGroup;
  const std::string& spelling = table_->GetFullSpelling(nbase::UTF8ToWide(nickname));
  if (spelling.empty()) return kOtherGroup;
  const char first = spelling.front();
  // Both cases share a group: 'C' and 'c' give 2. A spelling that starts with a digit or a sign
  // falls through to "#".
  if (first >= 'A' && first <= 'Z') return first - 'A';
  if (first >= 'a' && first <= 'z') return first - 'a';
  return kOtherGroup;
}

std::wstring FollowGroups::GroupName(int group) {
  if (group >= 0 && group < kOtherGroup) return std::wstring(1, static_cast<wchar_t>(L'A' + group));
  return L"#";
}

void FollowGroups::Add(std::vector<FollowUserInfo> rows) {
  for (auto& row : rows) {
    const int group = GroupOf(row.nickname);
    groups_[group].push_back(std::move(row));
  }
  Rewind();
}

void FollowGroups::Rewind() {
  cursor_row_ = 0;
  cursor_group_ = groups_.empty() ? kGroupCount : groups_.begin()->first;
}

// With 15 rows in "A", 10 in "C" and a max of 20, the first call gives all 15 and 5 of "C" and
// stops at row 5; the second gives the last 5 and moves the cursor to kGroupCount.
std::vector<FollowGroups::Placed> FollowGroups::NextBatch(size_t max) {
  std::vector<Placed> batch;
  while (batch.size() < max && cursor_group_ < kGroupCount) {
    // While the cursor is below kGroupCount it names a group that has an entry, so this lookup
    // adds none.
    const std::vector<FollowUserInfo>& rows = groups_[cursor_group_];
    while (batch.size() < max && cursor_row_ < rows.size()) {
      batch.push_back({cursor_group_, rows[cursor_row_++]});
    }
    // A batch that fills up exactly at a group's end still moves on, so HasMore does not promise
    // rows that are not there.
    if (cursor_row_ < rows.size()) break;
    const auto next = groups_.upper_bound(cursor_group_);
    cursor_group_ = next == groups_.end() ? kGroupCount : next->first;
    cursor_row_ = 0;
  }
  return batch;
}

bool FollowGroups::HasMore() const { return cursor_group_ < kGroupCount; }

void FollowGroups::Clear() {
  groups_.clear();
  Rewind();
}

size_t FollowGroups::RowCount(int group) const {
  const auto it = groups_.find(group);
  return it == groups_.end() ? 0 : it->second.size();
}
