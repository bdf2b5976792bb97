#include "im/social/follow_list.h"

#include "app/threads.h"
#include "platform/ui/controls/tree_view.h"

FollowList::FollowList(ui::TreeView* tree) : tree_(tree) {}

FollowList::~FollowList() = default;

void FollowList::SetFollowList(std::vector<std::wstring> names) {
  nbase::NAutoLock auto_lock(&lock_);
  waiting_.assign(std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()));
}

void FollowList::ShowMoreItems() {
  PostTask(kThreadUI, ToWeakCallback([this] { AddWaitingRows(); }));
}

void FollowList::Clear() {
  {
    nbase::NAutoLock auto_lock(&lock_);
    waiting_.clear();
  }
  if (tree_) tree_->RemoveAll();
}

void FollowList::AddWaitingRows() {
  std::vector<std::wstring> rows;
  {
    nbase::NAutoLock auto_lock(&lock_);
    while (!waiting_.empty() && rows.size() < kMoreRows) {
      rows.push_back(std::move(waiting_.front()));
      waiting_.pop_front();
    }
  }
  if (!tree_) return;
  for (auto& name : rows) {
    auto* node = new ui::TreeNode();
    node->SetText(name);
    tree_->AddNode(node);
  }
}
