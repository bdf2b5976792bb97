// FriendListManager: the process-wide holder of the follow list, which the lobby attaches to
// its tree control. UI thread only.
#pragma once

#include <memory>

#include "im/social/follow_list.h"

class FriendListManager {
 public:
  static FriendListManager* GetInstance();

  // Makes a follow list on `tree` in place of the one before; null leaves none.
  void AttachListBox(ui::TreeView* tree);
  FollowList* GetFollowList() const { return follow_list_.get(); }

  // Clears the follow tree. The follow list is not requested yet, so it stays empty.
  void RefreshFollowList();

 private:
  FriendListManager() = default;

  std::unique_ptr<FollowList> follow_list_;
};
