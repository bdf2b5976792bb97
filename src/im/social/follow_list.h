// FollowList: the people the user follows, shown in a tree control a page at a time. The
// follow-list reply fills its waiting rows on the HTTP transport's thread while holding the
// list's lock; the UI thread adds them to the tree 20 at a time when asked, and only tries the
// lock (it never waits for a filling reply). The social side does not request the list yet, so
// nothing waits to be shown.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "platform/base/callback.h"
#include "platform/base/lock.h"

namespace ui {
class TreeView;
}

class FollowList : public nbase::SupportWeakCallback {
 public:
  static constexpr size_t kMoreRows = 20;

  explicit FollowList(ui::TreeView* tree);
  ~FollowList() override;
  FollowList(const FollowList&) = delete;
  FollowList& operator=(const FollowList&) = delete;

  ui::TreeView* tree() const { return tree_; }
  // Held while a reply fills the list.
  nbase::NLock& lock() { return lock_; }

  // Any thread: the rows waiting to be shown become `names` (the follow-list reply's people,
  // in order). Takes the lock.
  void SetFollowList(std::vector<std::wstring> names);
  // Posts to the UI thread a task, bound weakly to the list, that adds at most kMoreRows of the
  // waiting rows to the tree.
  void ShowMoreItems();
  // UI thread: removes the tree's rows and the waiting ones.
  void Clear();

 private:
  void AddWaitingRows();

  ui::TreeView* const tree_;  // owned by its window
  nbase::NLock lock_;
  std::deque<std::wstring> waiting_;  // under lock_
};
