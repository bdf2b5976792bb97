/*
 * Fills a list box with one FriendListItem per fan and closes it with a LoadMoreItem. Both page
 * methods go through AddRows, which adds that closing row only after a page with people, so an
 * empty page ends the list. A click on it runs load_more_; the page asked for comes back through
 * AppendFansList or, if it failed, ShowLoadMoreAgain.
 */
#include "im/social/fans_list.h"

#include "im/social/list_rows.h"
#include "platform/ui/controls/list_box.h"

FansList::FansList(ui::ListBox* list_box) : list_box_(list_box) {}

void FansList::Clear() {
  if (list_box_) list_box_->RemoveAll();
}

void FansList::SetFansList(const std::vector<FollowUserInfo>& rows) {
  Clear();
  AddRows(rows);
}

void FansList::AppendFansList(const std::vector<FollowUserInfo>& rows) {
  if (!list_box_) return;
  const size_t count = list_box_->GetCount();
  // The last row is taken to be the load-more row without a check, so call this only on a list
  // that ends with one.
  if (count > 0) list_box_->RemoveAt(count - 1);
  AddRows(rows);
}

void FansList::AddRows(const std::vector<FollowUserInfo>& rows) {
  if (!list_box_) return;
  for (const FollowUserInfo& row : rows) {
    FriendListItem* item = FriendListItem::Create();
    item->InitInfo(row);
    list_box_->Add(item);
  }
  if (!rows.empty()) AddLoadMore();
}

void FansList::AddLoadMore() {
  list_box_->Add(LoadMoreItem::Create(ToWeakCallback([this] {
    if (load_more_) load_more_();
  })));
}

void FansList::ShowLoadMoreAgain() {
  if (!list_box_) return;
  const size_t count = list_box_->GetCount();
  // A clicked load-more row is still here, showing its loading picture, and is reset in place; an
  // emptied list gets a new one.
  auto* last = count > 0 ? dynamic_cast<LoadMoreItem*>(list_box_->GetItemAt(count - 1)) : nullptr;
  if (last) {
    last->ShowReady();
  } else {
    AddLoadMore();
  }
}
