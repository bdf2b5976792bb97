// FriendListManager: the process-wide owner of the follow list, which the lobby attaches to its
// tree, and its one request. The reply is read on the transport's thread and filed on the UI
// thread into the list attached then; a refresh empties the list and drops the replies of the
// requests before it. UI thread, but for the reply's reading.
#pragma once

#include <memory>
#include <string>

#include "im/social/follow_list.h"
#include "platform/base/callback.h"

class FriendListManager : public nbase::SupportWeakCallback {
 public:
  static FriendListManager* GetInstance();

  // Makes a follow list on `tree` in place of the one before; null leaves none.
  void AttachListBox(ui::TreeView* tree);
  FollowList* GetFollowList() const { return follow_list_.get(); }

  // Empties the list and asks for the whole follow list.
  void RefreshFollowList();

 private:
  FriendListManager() = default;
  // Transport thread.
  void OnGetFollowList(int request, bool ok, int response_code, const std::string& reply);

  std::unique_ptr<FollowList> follow_list_;
  int request_ = 0;  // the latest request; earlier replies are dropped
};
