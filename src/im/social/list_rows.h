// The rows of the social lists: a person, the fans list's load-more row and the
// follow tree's group titles (controls, so weakly bindable). UI thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "im/social/follow_user_info.h"
#include "platform/ui/controls/tree_view.h"

class ImageView;

// A person of the follow, fans or search list: avatar, nickname, gender and age, up to six
// category icons, sign, time hint and the follows-back mark; a double click opens his homepage.
// Build it from its skin with Create.
class FriendListItem : public ui::TreeNode {
 public:
  static constexpr std::size_t kMaxIcons = 6;
  static FriendListItem* Create();
  ~FriendListItem() override;
  void InitInfo(const FollowUserInfo& info);
  const std::string& token() const { return token_; }

 private:
  bool OnDoubleClick(ui::EventArgs* args);
  void OnDownloaded(const std::string& id, const std::wstring& path);
  std::string DownloadId(const std::string& what) const;
  // Listens for the download asked for under `id` (once per id while the row shows it).
  void HearPicture(const std::string& id);
  void StopHearing();

  std::string token_;
  ImageView* head_image_ = nullptr;
  std::map<std::string, ui::Control*> icons_;  // download id -> icon waiting for it
  // The ids the row hears, each with the closure that ends it: its own pictures only, since a
  // row hearing every download made a list of N rows answer N x N arrivals.
  std::map<std::string, nbase::StdClosure> heard_;
  bool double_click_attached_ = false;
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
