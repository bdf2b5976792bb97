// FollowList: the people the user follows, in a tree under the group titles "A".."Z" and "#"
// (by the pinyin spelling of the nickname), below a first row that opens the search for people
// to follow, shown 20 rows at a time: the first batch when the
// reply is filed, the next when the lobby asks (the list scrolled to its end). A title shows
// once it has a row. UI thread, but for the lock: the lobby only tries it before asking for
// more, so a filling reply is never waited for.
#pragma once

#include <cstddef>
#include <vector>

#include "im/social/follow_groups.h"
#include "platform/base/callback.h"
#include "platform/base/lock.h"

namespace ui {
class TreeView;
}
class GroupTitle;

class FollowList : public nbase::SupportWeakCallback {
 public:
  static constexpr size_t kBatchRows = 20;

  // Adds the add-follows row, then the group titles, hidden, to the tree's root (a null tree
  // shows nothing).
  explicit FollowList(ui::TreeView* tree);
  ~FollowList() override;
  FollowList(const FollowList&) = delete;
  FollowList& operator=(const FollowList&) = delete;

  ui::TreeView* tree() const { return tree_; }
  nbase::NLock& lock() { return lock_; }

  // Files the reply's rows under their groups (taking the lock) and shows the first batch.
  void SetFollowList(std::vector<FollowUserInfo> rows);
  // Posts to the UI thread, bound weakly to the list, the showing of the next batch.
  void ShowMoreItems();
  // Every row goes, from the tree and the groups; the titles hide.
  void Clear();

  bool HasMore() const { return groups_.HasMore(); }

  // The add-follows window: the open one to the front, else a new one, centred and shown.
  static void ShowAddFollowsForm();

 private:
  void AddBatch();

  ui::TreeView* const tree_;  // owned by its window
  std::vector<GroupTitle*> titles_;  // owned by the tree
  nbase::NLock lock_;
  FollowGroups groups_;
};
