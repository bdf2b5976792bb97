/*
 * Builds the follow tree once, with the add-follows row and all the titles, and then hangs people
 * under the titles in batches. SetFollowList files the rows in groups_ and posts AddBatch, which
 * takes the next rows from the cursor; later calls of ShowMoreItems continue from there. Clear
 * empties the groups and titles but keeps the title nodes for the next reply.
 */
#include "im/social/follow_list.h"

#include <utility>

#include "app/threads.h"
#include "im/social/add_follows_form.h"
#include "im/social/list_rows.h"
#include "im/social/social_constants.h"
#include "platform/ui/controls/tree_view.h"
#include "platform/ui/core/global_manager.h"
#include "ui/window/windows_manager.h"

FollowList::FollowList(ui::TreeView* tree) : tree_(tree) {
  if (!tree_) return;
  auto* add_follows = new ui::TreeNode();
  ui::GlobalManager::FillBox(add_follows, social::kAddFollowsItemSkin);
  add_follows->AttachClick([](ui::EventArgs*) {
    ShowAddFollowsForm();
    return true;
  });
  tree_->AddNode(add_follows);
  // Titles are made in group order, so a group's number is its index in titles_; AddBatch relies
  // on this.
  for (int group = 0; group < FollowGroups::kGroupCount; ++group) {
    GroupTitle* title = CreateGroupTitle(FollowGroups::GroupName(group));
    tree_->AddNode(title);
    title->SetVisible(false);
    title->SetEnabled(false);
    titles_.push_back(title);
  }
}

// The tree may be gone already (the window closed first): the titles are its to delete.
FollowList::~FollowList() = default;

void FollowList::SetFollowList(std::vector<FollowUserInfo> rows) {
  nbase::NAutoLock auto_lock(&lock_);
  groups_.Add(std::move(rows));
  // The batch is only posted here, so it runs after this call. An empty reply posts nothing and
  // leaves the titles hidden.
  if (groups_.HasMore()) ShowMoreItems();
}

void FollowList::ShowAddFollowsForm() { nim_comp::WindowsManager::ShowOrActivate<AddFollowsForm>(social::kAddFollowsForm); }

void FollowList::ShowMoreItems() {
  PostTask(kThreadUI, ToWeakCallback([this] { AddBatch(); }));
}

void FollowList::Clear() {
  nbase::NAutoLock auto_lock(&lock_);
  // A batch posted before this finds the cursor past the last group and adds nothing.
  groups_.Clear();
  for (GroupTitle* title : titles_) {
    title->RemoveAllChildNodes();
    title->SetVisible(false);
  }
}

void FollowList::AddBatch() {
  if (titles_.empty()) return;
  for (auto& placed : groups_.NextBatch(kBatchRows)) {
    GroupTitle* title = titles_[static_cast<size_t>(placed.group)];
    if (title->GetChildNodeCount() == 0) title->SetVisible(true);
    FriendListItem* item = FriendListItem::Create();
    item->InitInfo(placed.row);
    // A row the title did not take has no other owner, so it is deleted here.
    if (!title->AddChildNode(item)) delete item;
  }
}
