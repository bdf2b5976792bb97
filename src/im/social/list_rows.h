// The rows of the social lists: a person (his nickname), the fans list's load-more row and the
// follow tree's group titles (controls, so weakly bindable). UI thread only.
#pragma once

#include <functional>
#include <string>

#include "im/social/follow_user_info.h"
#include "platform/ui/controls/tree_view.h"

// A person of the follow or fans list; build it from its skin with Create.
class FriendListItem : public ui::TreeNode {
 public:
  static FriendListItem* Create();
  void InitInfo(const FollowUserInfo& info);
  const std::string& token() const { return token_; }

 private:
  std::string token_;
};

// The fans list's last row: a click on it shows the loading picture and asks for more.
class LoadMoreItem : public ui::ListContainerElement {
 public:
  static LoadMoreItem* Create(std::function<void()> load);
  // Back to "加载更多", ready to be clicked again (a page that failed).
  void ShowReady();

 private:
  void DoInit();
  bool OnClicked(ui::EventArgs* args);

  ui::Control* load_ = nullptr;
  ui::Control* loading_pic_ = nullptr;
  std::function<void()> load_callback_;
};

// A title of the follow tree: one letter, or "#".
class GroupTitle : public ui::TreeNode {};

GroupTitle* CreateGroupTitle(const std::wstring& text);
