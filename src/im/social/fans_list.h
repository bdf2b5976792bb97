// FansList: the user's fans in a list box, a page at a time, ended by a load-more row while the
// last page had people. UI thread only.
#pragma once

#include <functional>
#include <vector>

#include "im/social/follow_user_info.h"
#include "platform/base/callback.h"

namespace ui {
class ListBox;
}

class FansList : public nbase::SupportWeakCallback {
 public:
  explicit FansList(ui::ListBox* list_box);
  FansList(const FansList&) = delete;
  FansList& operator=(const FansList&) = delete;

  ui::ListBox* list_box() const { return list_box_; }
  // Run by the load-more row (may be empty).
  void SetLoadMoreCallback(std::function<void()> callback) { load_more_ = std::move(callback); }

  // The first page: the rows before go.
  void SetFansList(const std::vector<FollowUserInfo>& rows);
  // A later page: it takes the place of the load-more row.
  void AppendFansList(const std::vector<FollowUserInfo>& rows);
  // A page that failed: a load-more row, ready to ask for it again.
  void ShowLoadMoreAgain();
  void Clear();

 private:
  void AddRows(const std::vector<FollowUserInfo>& rows);
  void AddLoadMore();

  ui::ListBox* const list_box_;  // owned by its window
  std::function<void()> load_more_;
};
