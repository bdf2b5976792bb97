#include "im/social/friend_list_manager.h"

#include "app/log/log.h"

FriendListManager* FriendListManager::GetInstance() {
  static FriendListManager instance;
  return &instance;
}

void FriendListManager::AttachListBox(ui::TreeView* tree) {
  follow_list_.reset();
  if (tree) follow_list_ = std::make_unique<FollowList>(tree);
}

void FriendListManager::RefreshFollowList() {
  if (!follow_list_) return;
  follow_list_->Clear();
  QLOG_APP(L"FriendListManager::RefreshFollowList: the follow list is not requested yet");
}
