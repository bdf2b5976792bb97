// What the lobby hosts of private chat and the social lists: the session list's unread total
// reaches its registrations until they end, the follow list shows 20 filed rows at a time and
// lets the UI only try its lock, the fans list starts again at page 0. (The lists themselves:
// tests/ui/im.)
#include <gtest/gtest.h>

#include <thread>

#include "im/session/session_list_manager.h"
#include "im/session/session_manager.h"
#include "im/social/fans_list_manager.h"
#include "im/social/friend_list_manager.h"
#include "platform/ui/controls/tree_view.h"
#include "ui/ui/shell_ui_test_support.h"

namespace {

TEST(ImSeams, SessionListStartsEmptyAndResettingAllKeepsTheTotalAtZero) {
  ui::ListBox box;
  auto* manager = session::SessionListManager::GetInstance();
  manager->AttachListBox(&box);
  ASSERT_NE(manager->GetSessionList(), nullptr);
  std::vector<int> totals;
  auto unregister = manager->RegUnreadCountChange([&](int total) { totals.push_back(total); });
  nim::SessionData change;
  change.command_ = 9;
  session::SessionManager::ResetSessionUnread(change);
  EXPECT_EQ(manager->GetSessionList()->total_unread(), 0);
  EXPECT_TRUE(totals.empty()) << "the total did not change";
  EXPECT_EQ(manager->GetSessionList()->GetUnreadCount("peer"), -1);
  unregister();
  unregister();  // harmless twice
  manager->AttachListBox(nullptr);
  EXPECT_EQ(manager->GetSessionList(), nullptr);
  manager->RegUnreadCountChange([](int) {})();  // without a list: nothing to end
  session::SessionManager::ResetSessionUnread(change);
}

TEST(ImSeams, FollowListShowsTwentyFiledRowsPerAskAndItsLockIsOnlyTried) {
  ui::TreeView tree;
  auto* manager = FriendListManager::GetInstance();
  manager->AttachListBox(&tree);
  FollowList* list = manager->GetFollowList();
  ASSERT_NE(list, nullptr);
  manager->RefreshFollowList();
  EXPECT_EQ(tree.GetCount(), 28u) << "the add-follows row and the group titles, hidden";

  std::vector<FollowUserInfo> rows(45);
  for (int i = 0; i < 45; ++i) rows[static_cast<size_t>(i)].nickname = "关注" + std::to_string(i);
  list->SetFollowList(rows);
  // The tree holds the 27 group titles, then the rows shown (all under "G").
  ASSERT_TRUE(shell_ui_test::RunUntil([&] { return tree.GetCount() == 28u + 20u; }));
  for (size_t expected : {40u, 45u, 45u}) {
    list->ShowMoreItems();
    ASSERT_TRUE(shell_ui_test::RunUntil([&] { return tree.GetCount() == 28u + expected; })) << expected;
  }

  // While another thread fills the list, the UI's try fails instead of waiting.
  list->lock().Lock();
  bool tried = true;
  std::thread([&] { tried = list->lock().Try(); }).join();
  EXPECT_FALSE(tried);
  list->lock().Unlock();
  manager->AttachListBox(nullptr);
}

TEST(ImSeams, FansListStartsAgainAtPageZero) {
  ui::ListBox box;
  box.Add(new ui::ListContainerElement());
  auto* manager = FansListManager::GetInstance();
  manager->AttachListBox(&box);
  manager->RefreshFansList();
  EXPECT_EQ(box.GetCount(), 0u);
  EXPECT_EQ(manager->page(), -1) << "page 0 is on its way";
  manager->AttachListBox(nullptr);
  EXPECT_EQ(manager->GetFansList(), nullptr);
}

}  // namespace
