/*
 * Checks how a tab's caption is turned into the two query values type and templet, using the tabs
 * that the shared RoomTabStore holds. Each test fills the store with SetRoomTabs and calls
 * LookupRoomTab, which writes its results through its two reference arguments. The last test
 * replaces the tabs on a second thread while this one reads them. As the store outlives a test,
 * the fixture empties it afterwards.
 */
#include "login/context/room_tab_store.h"

#include <gtest/gtest.h>

#include "unit/login/context/read_while_replacing.h"

namespace {

RoomTab Tab(const std::string& name, const std::string& template_id) {
  RoomTab tab;
  tab.templateName = name;
  tab.templateId = template_id;
  return tab;
}

// Emptying the store matters for the test without tabs, which sets none itself and expects none to
// be there.
class LookupRoomTabTest : public testing::Test {
 protected:
  void TearDown() override { RoomTabStore::GetInstance()->SetRoomTabs({}); }
};

TEST_F(LookupRoomTabTest, ListedTabsGiveTheirQuery) {
  RoomTabStore::GetInstance()->SetRoomTabs({Tab("热门", "9"), Tab("派单厅", "3")});
  std::string type = "before";
  std::string templet = "before";

  // An ordinary tab gives its template id and empties the type. 热门 does the reverse: it gives the
  // type hot and an empty templet, although its tab carries the id 9.
  LookupRoomTab(L"派单厅", type, templet);
  EXPECT_EQ(type, "");
  EXPECT_EQ(templet, "3");

  LookupRoomTab(L"热门", type, templet);
  EXPECT_EQ(type, "hot");
  EXPECT_EQ(templet, "");

  // Not listed: the type stays as the caller left it, the template id is emptied.
  type = "kept";
  templet = "x";
  LookupRoomTab(L"收藏", type, templet);
  EXPECT_EQ(type, "kept");
  EXPECT_EQ(templet, "");
}

TEST_F(LookupRoomTabTest, CollectTabAndFirstMatchWins) {
  // 收藏 is listed this time, so it gives the type collect and its own id 1 is not used. Of the two
  // tabs with one name the first gives its id, 4.
  RoomTabStore::GetInstance()->SetRoomTabs({Tab("收藏", "1"), Tab("同名", "4"), Tab("同名", "5")});
  std::string type;
  std::string templet;
  LookupRoomTab(L"收藏", type, templet);
  EXPECT_EQ(type, "collect");
  EXPECT_EQ(templet, "");
  LookupRoomTab(L"同名", type, templet);
  EXPECT_EQ(templet, "4");
  // Exact comparison: no prefix, no case folding.
  type = "kept";
  LookupRoomTab(L"同", type, templet);
  EXPECT_EQ(type, "kept");
  EXPECT_EQ(templet, "");
}

TEST_F(LookupRoomTabTest, WithoutTabsNothingMatches) {
  std::string type = "t";
  std::string templet = "x";
  LookupRoomTab(L"热门", type, templet);
  EXPECT_EQ(type, "t");
  EXPECT_EQ(templet, "");
}

TEST_F(LookupRoomTabTest, ReaderSeesWholeListsWhileTheTabReplyReplacesThem) {
  auto replace = [] {
    for (int i = 1; i <= 2000; ++i) {
      const std::string id = std::to_string(i);
      // Every tab of list i carries the id i, and there are i % 4 + 1 of them, so list 7 has 4
      // tabs. A mixed list shows by its length or by a differing id.
      RoomTabStore::GetInstance()->SetRoomTabs(std::vector<RoomTab>(i % 4 + 1, Tab("tab" + id, id)));
    }
  };
  auto read = [] {
    const auto tabs = RoomTabStore::GetInstance()->GetRoomTabs();
    if (!tabs.empty()) {
      const std::string& id = tabs.front().templateId;
      if (tabs.size() != static_cast<size_t>(std::stoi(id) % 4 + 1)) return false;
      for (const RoomTab& tab : tabs) {
        if (tab.templateId != id || tab.templateName != "tab" + id) return false;
      }
    }
    std::string type;
    std::string templet;
    // tab7 exists just while list 7 is in the store, so a lookup finds either nothing or the id 7.
    // It is not compared with the copy above, because the list may have been replaced since.
    LookupRoomTab(L"tab7", type, templet);
    return templet.empty() || templet == "7";
  };
  EXPECT_EQ(ReadWhileReplacing(replace, read), 0);
}

}  // namespace
