// The lobby window: its header, the tabs and lists it builds from replies (bad ones included),
// the keyword filter and the search, the unread badge, the message switch, Escape, the tray and
// its fallback, and the enter reply.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <set>
#include <thread>

#include "app/config/settings.h"
#include "im/social/friend_list_manager.h"
#include "im/social/list_rows.h"
#include "platform/base/string_util.h"
#include "lobby/lobby_constants.h"
#include "lobby/main_form.h"
#include "lobby/ruzerazo_list_item.h"
#include "login/context/room_tab_store.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/controls/tree_view.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/testing/fake_tray_area.h"
#include "platform/ui/testing/ui_test_input.h"
#include "platform/ui/window/window_messages.h"
#include "ui/lobby/lobby_test_support.h"
#include "ui/tray/tray_icon.h"
#include "ui/ui/shell_ui_test_support.h"

namespace {

namespace names = lobby_names;
using lobby_test::DeliverList;
using lobby_test::DeliverTabs;
using lobby_test::Find;
using lobby_test::OkReply;
using lobby_test::RoomJson;
using lobby_test::Rows;
using lobby_test::TabCount;
using lobby_test::TabJson;
using shell_ui_test::RunUntil;

using OptionControl = ui::OptionTemplate<ui::Control>;

// 热门 comes first on purpose: the tests below expect the first tab to be selected as soon as the
// reply is in, while 派单 and 交友 wait to be chosen.
Json::Value ThreeTabs() {
  Json::Value tabs(Json::arrayValue);
  tabs.append(TabJson("热门", ""));
  tabs.append(TabJson("派单", "1"));
  tabs.append(TabJson("交友", "3"));
  return tabs;
}

// Builds the "result" object of a room list reply. With no rooms "list" is still there as an empty
// array, so RoomList({}) is a valid empty list and differs from the reply with no "list" at all
// that is tested further down.
Json::Value RoomList(std::initializer_list<Json::Value> rooms) {
  Json::Value result(Json::objectValue);
  result["tip"] = "";
  result["list"] = Json::Value(Json::arrayValue);
  for (const auto& room : rooms) result["list"].append(room);
  return result;
}

// Every test gets a lobby of its own from SetUp. Tests whose subject is read while the lobby
// opens, such as the message switch or the tray, prepare that state first and then open a second
// lobby; form_ has already been opened by then.
class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = lobby_test::OpenLobby();
    // A fatal failure in SetUp keeps the test body from running, so the bodies use form_ without
    // checking it.
    ASSERT_NE(form_, nullptr);
  }

  // A tab's list carries the tab's name, which is how it is found here. The result is null until a
  // tab reply has built that list, so DeliverTabs has to come before any use of it.
  ui::ListBox* TabList(const std::wstring& name) {
    return dynamic_cast<ui::ListBox*>(Find<ui::TabBox>(form_, names::kListTab)->FindSubControl(name));
  }
  OptionControl* TabOption(const std::wstring& name) {
    return dynamic_cast<OptionControl*>(Find<ui::Box>(form_, names::kTitleTag)->FindSubControl(name));
  }
  // Gives the name of the page on show rather than its index, so checks do not depend on the order
  // of the tabs. At least one tab must have been built.
  std::wstring ShownTab() {
    auto* tabs = Find<ui::TabBox>(form_, names::kListTab);
    return tabs->GetItemAt(tabs->GetCurSel())->GetName();
  }
  // Reads the rows that exist as controls, from top to bottom. In a long list these are only the
  // rows near the view, and in the search results the caption is left out because it is no room
  // row.
  std::vector<std::string> RoomIds(ui::ListBox* list) {
    std::vector<std::string> ids;
    for (auto* row : Rows(list)) ids.push_back(row->room_id());
    return ids;
  }
  bool Visible(const wchar_t* name) { return Find(form_, name)->IsVisible(); }

  MainForm* form_ = nullptr;
};

TEST_F(MainFormTest, HeaderShowsTheUserAndTheRoomsPage) {
  EXPECT_EQ(Find<ui::Label>(form_, names::kUserName)->GetText(), L"小鹿主持");
  EXPECT_EQ(Find<ui::Label>(form_, names::kWekNo)->GetText(), L"ID: 66001");
  const std::wstring badge = Find(form_, names::kVipImage)->GetBkImage();
  // Only the path is looked for, so the image string may hold more than the bare file name.
  EXPECT_NE(badge.find(L"res/diamondicons/qishi-1.png"), std::wstring::npos) << badge;
  EXPECT_EQ(Find<ui::TabBox>(form_, names::kMainTab)->GetCurSel(), names::kRoomsPage);
  EXPECT_TRUE(Find<OptionControl>(form_, names::kBtnSessionList)->IsSelected());
  EXPECT_EQ(Find<ui::TabBox>(form_, names::kMsgListTab)->GetCurSel(), 0);
  EXPECT_FALSE(Visible(names::kCurrentRoomBox));
  EXPECT_FALSE(Visible(names::kBoxUnread));

  // The second argument makes the selection raise its event, and the page change hangs on that
  // event. Selecting without it would test only the look of the option.
  Find<OptionControl>(form_, names::kImOption)->Selected(true, true);
  EXPECT_EQ(Find<ui::TabBox>(form_, names::kMainTab)->GetCurSel(), names::kMessagesPage);
  // The message lists have a tab box of their own inside the messages page: this changes its index
  // from 0 to 2 and leaves the main page as it is.
  Find<OptionControl>(form_, names::kBtnFansList)->Selected(true, true);
  EXPECT_EQ(Find<ui::TabBox>(form_, names::kMsgListTab)->GetCurSel(), 2);
  Find<OptionControl>(form_, names::kRuzeRazoOption)->Selected(true, true);
  EXPECT_EQ(Find<ui::TabBox>(form_, names::kMainTab)->GetCurSel(), names::kRoomsPage);
}

TEST_F(MainFormTest, TabsAreBuiltFromWhatATabReplyHoldsOnceAndOnlyTheFirstIsLoaded) {
  Json::Value object_tabs(Json::objectValue);
  // The members go in as "b" then "a", but Json::Value keeps object members sorted by key. The
  // expected order is therefore 派单 ("a") before 交友 ("b"), not the order of insertion.
  object_tabs["b"] = TabJson("交友", "3");
  object_tabs["a"] = TabJson("派单", "1");
  // Six elements go in: a number, a text, a null, 电台, an object with an empty name, and 电台 again
  // with another id. One tab comes out, since the name identifies the tab and the different id
  // does not make a second one.
  Json::Value mixed(Json::arrayValue);
  mixed.append(1);
  mixed.append("x");
  mixed.append(Json::Value());
  mixed.append(TabJson("电台", "4"));
  Json::Value unnamed = TabJson("", "2");
  mixed.append(unnamed);
  mixed.append(TabJson("电台", "5"));
  Json::Value wrong_types(Json::arrayValue);
  Json::Value numeric(Json::objectValue);
  // A numeric name is not dropped like the elements above; it is turned into its text, so 7
  // becomes the tab "7".
  numeric["templateName"] = 7;
  numeric["templateId"] = 3;
  wrong_types.append(numeric);

  const struct {
    const char* what;
    bool ok;
    std::string reply;
    std::vector<std::wstring> tabs;
  } cases[] = {
      {"three tabs", true, OkReply(ThreeTabs()), {L"热门", L"派单", L"交友"}},
      {"an empty list", true, OkReply(Json::Value(Json::arrayValue)), {}},
      {"a failed request", false, "", {}},
      {"a refused reply", true, R"({"code":"4002","msg":"登录已失效，请重新登录"})", {}},
      {"no JSON", true, "<html>", {}},
      {"result not a list", true, OkReply("tabs"), {}},
      {"a list as an object", true, OkReply(object_tabs), {L"派单", L"交友"}},
      {"non-objects, no name, a name twice", true, OkReply(mixed), {L"电台"}},
      {"a number for a name", true, OkReply(wrong_types), {L"7"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh lobby, because once tabs exist a further reply builds none and the
    // next case would see those of the case before.
    MainForm* form = lobby_test::OpenLobby();
    form->OnGetRuzeRazoTabReply(c.ok, c.ok ? 200 : 0, c.reply);
    shell_ui_test::Flush();
    auto* title_tag = Find<ui::Box>(form, names::kTitleTag);
    auto* list_tab = Find<ui::TabBox>(form, names::kListTab);
    // The options in the header and the pages below them are two parallel sets. Both counts are
    // asserted before the loop, which takes the pages by index.
    ASSERT_EQ(title_tag->GetCount(), c.tabs.size());
    ASSERT_EQ(list_tab->GetCount(), c.tabs.size());
    for (size_t i = 0; i < c.tabs.size(); ++i) {
      // The option is looked up by name and the page by position, so together the checks tie name,
      // caption and order: entry i of the reply is page i and has an option of the same name.
      auto* option = dynamic_cast<OptionControl*>(title_tag->FindSubControl(c.tabs[i]));
      ASSERT_NE(option, nullptr);
      EXPECT_EQ(option->GetText(), c.tabs[i]);
      EXPECT_EQ(option->GetUTF8DataID(), names::kTabDataId);
      EXPECT_EQ(option->IsSelected(), i == 0);
      EXPECT_EQ(list_tab->GetItemAt(i)->GetName(), c.tabs[i]);
    }
    // Only cases that built tabs go on to the second reply. It holds three tabs, so for the cases
    // with one or two tabs an append or a rebuild would change the count.
    if (!c.tabs.empty()) {
      // A second reply builds nothing more.
      form->OnGetRuzeRazoTabReply(true, 200, OkReply(ThreeTabs()));
      shell_ui_test::Flush();
      EXPECT_EQ(title_tag->GetCount(), c.tabs.size());
    }
  }
  // Takes the toasts this test caused, so that a later test reading them does not find these among
  // its own.
  lobby_test::TakeToasts();
}

TEST_F(MainFormTest, ASelectedTabLoadsAgainAndALateReplyLeavesThePageAlone) {
  DeliverTabs(form_, OkReply(ThreeTabs()));
  ASSERT_EQ(TabCount(form_), 3u);
  DeliverList(form_, L"热门", OkReply(RoomList({RoomJson("100001", "小鹿的派单厅", 1, "5000000001")})));
  EXPECT_EQ(RoomIds(TabList(L"热门")), std::vector<std::string>{"100001"});
  EXPECT_TRUE(RoomIds(TabList(L"派单")).empty()) << "other tabs load when they are selected";

  // Selecting the option does two things at once: the page changes and a request for its list
  // starts, which the busy mark shows before any reply is there.
  TabOption(L"派单")->Selected(true, true);
  EXPECT_EQ(ShownTab(), L"派单");
  EXPECT_TRUE(Visible(names::kLoadingPic));
  // Its own request fails (no service): the busy mark goes, the list stays empty.
  EXPECT_TRUE(RunUntil([&] { return !Visible(names::kLoadingPic); }));

  // The reply of the first tab arrives late: its list fills, the page stays on the chosen tab.
  DeliverList(form_, L"热门", OkReply(RoomList({RoomJson("100004", "晚安电台", 4, "5000000004")})));
  // The new reply replaces the list instead of adding to it: 100001 is gone and only 100004 is
  // left, even though the tab is not on show.
  EXPECT_EQ(RoomIds(TabList(L"热门")), std::vector<std::string>{"100004"});
  EXPECT_EQ(ShownTab(), L"派单");
  // The reply for the tab on show fills its list and likewise causes no change of page.
  DeliverList(form_, L"派单", OkReply(RoomList({RoomJson("100005", "王者开黑派单", 1, "5000000005")})));
  EXPECT_EQ(ShownTab(), L"派单");

  // Selecting the first tab again shows the rooms it has while it asks again.
  TabOption(L"热门")->Selected(true, true);
  EXPECT_EQ(ShownTab(), L"热门");
  // Checked before the request ends: the old rooms must not be cleared when the tab is chosen, or
  // the user would look at an empty list until the reply came.
  EXPECT_EQ(RoomIds(TabList(L"热门")), std::vector<std::string>{"100004"});
  EXPECT_TRUE(RunUntil([&] { return !Visible(names::kLoadingPic); }));
  EXPECT_EQ(RoomIds(TabList(L"热门")), std::vector<std::string>{"100004"}) << "a failed request keeps them";
  lobby_test::TakeToasts();
}

TEST_F(MainFormTest, ALongTabMakesTheRowsInViewOnlyAndANewReplyChangesOnlyWhatChanged) {
  DeliverTabs(form_, OkReply(ThreeTabs()));
  std::vector<Json::Value> rooms;
  for (int i = 0; i < 200; ++i) {
    // Ids run from 200000 to 200199 and chat-room ids from 6000010000 to 6000010199. Room 150, for
    // example, is 200150 with the title 房间150, so the row at place i can be checked by arithmetic.
    const std::string id = std::to_string(200000 + i);
    rooms.push_back(RoomJson(id, "房间" + std::to_string(i), 1, "60000" + std::to_string(10000 + i)));
  }
  // Takes a vector because the rooms are made in a loop and changed between replies, while
  // RoomList accepts only a list written out in the code.
  auto reply = [](const std::vector<Json::Value>& list) {
    Json::Value result = RoomList({});
    for (const auto& room : list) result["list"].append(room);
    return OkReply(result);
  };
  DeliverList(form_, L"热门", reply(rooms));
  // Which rows are needed follows from the size of the view, so the layout has to run before the
  // rows are read. The same holds after each reply below.
  form_->ArrangeNow();
  ui::ListBox* list = TabList(L"热门");
  const auto made = Rows(list);
  // Stops here if there are no rows, since made[0] is used right after.
  ASSERT_FALSE(made.empty());
  EXPECT_LT(made.size(), 40u) << "rows in view and a margin, not 200";
  // The factory knows all 200 rooms although fewer than 40 rows exist. Code that needs every room
  // must ask the data and not the rows.
  EXPECT_EQ(list->GetRowFactory()->GetRowCount(), 200u);
  for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i]->room_id(), std::to_string(200000 + i));

  // The same reply again: the same rows, nothing filled again; one room's count changes: only its row.
  auto* first_title = dynamic_cast<ui::Label*>(made[0]->FindSubControl(names::kRowTitle));
  // The mark is a text no reply contains. Filling the row again would write 房间0 over it, so
  // finding it later proves that the row was left alone.
  first_title->SetText(L"marked");
  rooms[1]["online_user_count"] = "99";
  DeliverList(form_, L"热门", reply(rooms));
  form_->ArrangeNow();
  // Compares pointers: the row objects themselves must be the same, not just rows showing the same
  // ids.
  EXPECT_EQ(Rows(list), made);
  EXPECT_EQ(first_title->GetText(), L"marked") << "an unchanged room's row is left alone";
  EXPECT_EQ(dynamic_cast<ui::Label*>(made[1]->FindSubControl(names::kRowOnline))->GetText(), L"99");

  // A room added at the top: every row shows the room now at its place; a password shows its
  // lock, and the row that shows a room without one next hides it.
  rooms.insert(rooms.begin(), RoomJson("199999", "新房间", 1, "6000009999", "secret"));
  DeliverList(form_, L"热门", reply(rooms));
  form_->ArrangeNow();
  const auto moved = Rows(list);
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(moved[0]->room_id(), "199999");
  EXPECT_EQ(moved[1]->room_id(), "200000");
  EXPECT_TRUE(moved[0]->FindSubControl(names::kRowLock)->IsVisible());
  // Room 200000 went from place 0 to place 1 and took its row object along. Rows follow their
  // room, not their place, which is what saves the refill checked next.
  EXPECT_EQ(moved[1], made[0]) << "a room moved down keeps its row";
  EXPECT_EQ(first_title->GetText(), L"marked") << "which is not filled again";
  // The locked room replaced by one without a password: the row it had shows the new room.
  rooms[0] = RoomJson("199998", "另一个房间", 1, "6000009998");
  DeliverList(form_, L"热门", reply(rooms));
  form_->ArrangeNow();
  ASSERT_FALSE(Rows(list).empty());
  // Room 199999 has gone, so its row is free and is given to 199998. Since a row can be reused
  // like this, filling it must set every part, including hiding the lock that the former room
  // needed.
  EXPECT_EQ(Rows(list)[0], moved[0]);
  EXPECT_EQ(Rows(list)[0]->room_id(), "199998");
  EXPECT_FALSE(Rows(list)[0]->FindSubControl(names::kRowLock)->IsVisible());
  EXPECT_EQ(Rows(list)[1], made[0]);
  // Now the added room goes without a successor. Room 200000 is first again, and no lock may be
  // left showing at the top.
  rooms.erase(rooms.begin());
  DeliverList(form_, L"热门", reply(rooms));
  form_->ArrangeNow();
  EXPECT_FALSE(Rows(list)[0]->FindSubControl(names::kRowLock)->IsVisible());

  // The keyword filter finds a room no row shows.
  auto* edit = Find<ui::RichEdit>(form_, names::kSearchEdit);
  ui::testing::TypeText(edit, L"房间150");
  ASSERT_TRUE(RunUntil([&] { return edit->GetText() == L"房间150"; }));
  // Exactly one title among the 200 contains 房间150, hence one result.
  EXPECT_EQ(RoomIds(Find<ui::ListBox>(form_, names::kSearchResultList)), std::vector<std::string>{"200150"});
  lobby_test::TakeToasts();
}

TEST_F(MainFormTest, ARoomListShowsWhatItsReplyHoldsAndNeverFails) {
  DeliverTabs(form_, OkReply(ThreeTabs()));
  Json::Value as_object(Json::objectValue);
  // Written in the order "2", "1", but members are kept sorted by key, so 100001 is expected
  // first. Indexing with a text key makes "list" an object here instead of an array.
  as_object["list"]["2"] = RoomJson("100002", "心动相亲角", 2, "5000000002");
  as_object["list"]["1"] = RoomJson("100001", "小鹿的派单厅", 1, "5000000001");
  Json::Value mixed = RoomList({RoomJson("100003", "深夜树洞", 3, "5000000003")});
  mixed["list"].append(5);
  mixed["list"].append("room");
  mixed["list"].append(Json::Value(Json::arrayValue));
  // A room with the wrong type in each of its three fields: numbers for id and title, a text for
  // the user. It still counts as a room, because it is an object and its id can be read as
  // "100010".
  Json::Value sparse(Json::objectValue);
  sparse["room_id"] = 100010;
  sparse["room_title"] = 42;
  sparse["user_model"] = "nobody";
  mixed["list"].append(sparse);
  Json::Value broken_avatar = RoomJson("100007", "音乐分享会", 3, "5000000007");
  // The damaged address may cost the row its picture but must not cost the list its row.
  broken_avatar["user_model"]["avatar"] = "ftp:/\\broken";
  Json::Value no_list(Json::objectValue);
  no_list["tip"] = "nothing";

  const struct {
    const char* what;
    std::string reply;
    std::vector<std::string> rooms;
  } cases[] = {
      {"a list", OkReply(RoomList({RoomJson("100001", "a", 1, "1"), RoomJson("100002", "b", 2, "2")})),
       {"100001", "100002"}},
      {"an empty list", OkReply(RoomList({})), {}},
      {"a list as an object", OkReply(as_object), {"100001", "100002"}},
      {"no list", OkReply(no_list), {}},
      {"a list that is a text", OkReply(Json::Value("list")), {}},
      {"elements that are no rooms", OkReply(mixed), {"100003", "100010"}},
      {"a broken avatar URL", OkReply(RoomList({broken_avatar})), {"100007"}},
  };
  // All cases go to the same list one after another, so each also checks that the former rooms are
  // replaced. The empty list follows one of two rooms, and the reply without "list" follows
  // another two; both must leave nothing behind.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DeliverList(form_, L"热门", c.reply);
    EXPECT_EQ(RoomIds(TabList(L"热门")), c.rooms);
    // The busy mark must go after unusable replies too, or the page would seem to load forever.
    EXPECT_FALSE(Visible(names::kLoadingPic));
  }
  // Delivered again to look at the contents of a row. The sparse room was appended last, so it is
  // the last row, after 100003.
  DeliverList(form_, L"热门", OkReply(mixed));
  const auto sparse_row = Rows(TabList(L"热门")).back();
  EXPECT_EQ(dynamic_cast<ui::Label*>(sparse_row->FindSubControl(names::kRowTitle))->GetText(), L"42");
  DeliverList(form_, L"热门", OkReply(RoomList({broken_avatar})));
  EXPECT_EQ(Rows(TabList(L"热门")).front()->FindSubControl(names::kRowHeadImage)->GetBkImage(), L"");
  lobby_test::TakeToasts();
}

TEST_F(MainFormTest, KeywordFilterReadsEveryLoadedListAndShowsEachRoomOnce) {
  DeliverTabs(form_, OkReply(ThreeTabs()));
  DeliverList(form_, L"热门", OkReply(RoomList({RoomJson("100001", "xAbX 派单厅", 1, "5000000001"),
                                                RoomJson("100003", "深夜树洞", 3, "5000099123")})));
  // The second list is filled so that the filter has two loaded lists to read; 交友 stays unloaded.
  // Room 100001 is in both lists and must appear once in the results.
  TabOption(L"派单")->Selected(true, true);
  DeliverList(form_, L"派单", OkReply(RoomList({RoomJson("100001", "xAbX 派单厅", 1, "5000000001"),
                                                RoomJson("100005", "XABX 开黑", 1, "5000000005")})));
  auto* edit = Find<ui::RichEdit>(form_, names::kSearchEdit);
  auto* results = Find<ui::ListBox>(form_, names::kSearchResultList);
  auto* tip = Find<ui::Label>(form_, names::kNoSearchResultTip);

  // "ab" is found in both xAbX and XABX because the case of letters is ignored. The rooms come in
  // tab order: 100001 from 热门, then 100005 from 派单, whose own copy of 100001 is skipped.
  ui::testing::TypeText(edit, L"ab");
  ASSERT_TRUE(RunUntil([&] { return edit->GetText() == L"ab"; }));
  EXPECT_TRUE(Visible(names::kClearInput));
  EXPECT_TRUE(results->IsVisible());
  EXPECT_EQ(tip->GetText(), names::kTipPressSearch);
  EXPECT_EQ(RoomIds(results), (std::vector<std::string>{"100001", "100005"}));

  edit->SetText(L"");
  // 99123 is the end of the chat-room id 5000099123. It is in no title and in neither of the other
  // two ids, so only 100003 can match.
  ui::testing::TypeText(edit, L"99123");
  ASSERT_TRUE(RunUntil([&] { return edit->GetText() == L"99123"; }));
  EXPECT_EQ(RoomIds(results), std::vector<std::string>{"100003"}) << "by the chat-room id's digits";
  EXPECT_FALSE(tip->IsVisible()) << "the list held rows when the text changed";

  // Emptying the text hides all three and empties the list.
  edit->SetSelAll();
  edit->ReplaceSel(L"");
  ASSERT_TRUE(RunUntil([&] { return edit->GetText().empty(); })) << nbase::WideToUTF8(edit->GetText());
  EXPECT_FALSE(Visible(names::kClearInput));
  EXPECT_FALSE(results->IsVisible());
  EXPECT_FALSE(tip->IsVisible());
  // The list must be emptied and not merely hidden, or old rows would still be there when it is
  // shown again.
  EXPECT_EQ(results->GetCount(), 0u);

  ui::testing::TypeText(edit, L"树洞");
  // Waits for the result instead of the text, since the clear button is of use only once the
  // filter has run.
  ASSERT_TRUE(RunUntil([&] { return results->GetCount() == 1; }));
  // The clear button has only just become visible, and the layout must give it its place before a
  // click can land on it.
  form_->ArrangeNow();
  ui::testing::ClickControl(Find(form_, names::kClearInput));
  ASSERT_TRUE(RunUntil([&] { return edit->GetText().empty(); }));
  EXPECT_FALSE(results->IsVisible());
  EXPECT_EQ(results->GetCount(), 0u);
  EXPECT_FALSE(Visible(names::kClearInput));
  lobby_test::TakeToasts();
}

TEST_F(MainFormTest, TheServerSearchShowsACaptionAndItsRoomsOrTheNoResultTip) {
  auto* results = Find<ui::ListBox>(form_, names::kSearchResultList);
  auto* tip = Find<ui::Label>(form_, names::kNoSearchResultTip);
  Json::Value found(Json::arrayValue);
  for (const char* id : {"100003", "100008"}) {
    Json::Value summary(Json::objectValue);
    summary["room_id"] = id;
    summary["room_title"] = "房间";
    // The pointer plus 3 skips the leading "100" of the id: "100003" gives "003" and so the room
    // number "8003", and "100008" gives "8008".
    summary["room_no"] = std::string("8") + (id + 3);
    found.append(summary);
  }
  found.append("not a room");
  form_->OnSearchReply(true, 200, OkReply(found));
  shell_ui_test::Flush();
  // Three elements: the caption and two rooms. The text appended to the reply is dropped without
  // spoiling the others.
  ASSERT_EQ(results->GetCount(), 3u);
  auto* caption = dynamic_cast<ui::ListContainerElement*>(results->GetItemAt(0));
  ASSERT_NE(caption, nullptr);
  // The caption is a list element but no room row. Code walking the results has to test the type
  // before it treats an element as a room.
  EXPECT_EQ(dynamic_cast<RuzeRazoListItem*>(caption), nullptr);
  EXPECT_EQ(caption->GetText(), names::kSearchCaption);
  EXPECT_EQ(RoomIds(results), (std::vector<std::string>{"100003", "100008"}));
  EXPECT_FALSE(tip->IsVisible());

  form_->OnSearchReply(true, 200, OkReply(Json::Value(Json::arrayValue)));
  shell_ui_test::Flush();
  // With no rooms the caption goes as well, and the tip alone tells the user that the search is
  // over.
  EXPECT_EQ(results->GetCount(), 0u);
  EXPECT_TRUE(tip->IsVisible());
  EXPECT_EQ(tip->GetText(), names::kTipNoResult);

  // No search is running here, so the mark is shown by hand; otherwise the check that a failed
  // reply hides it would pass without proving anything.
  Find(form_, names::kLoadingPic)->SetVisible(true);
  form_->OnSearchReply(false, 415, "");
  shell_ui_test::Flush();
  EXPECT_FALSE(Visible(names::kLoadingPic));
  EXPECT_TRUE(lobby_test::Contains(lobby_test::TakeToasts(), {L"服务器连接失败"}));

  // Return in an empty edit sends nothing: no busy mark.
  Find(form_, names::kSearchEdit)->SetFocus();
  // The key goes to the form and not to the edit, which is why the edit takes the focus first.
  ui::testing::SendKey(form_, ui::VK_RETURN);
  shell_ui_test::Flush();
  EXPECT_FALSE(Visible(names::kLoadingPic));
  // "search_edit" takes 30 characters at most.
  auto* edit = Find<ui::RichEdit>(form_, names::kSearchEdit);
  // 35 characters are sent and the last five are dropped, leaving 30.
  ui::testing::TypeText(edit, std::wstring(35, L'8'));
  EXPECT_TRUE(RunUntil([&] { return edit->GetText().size() == 30; })) << edit->GetText().size();
  ui::testing::SendKey(form_, ui::VK_RETURN);
  // The same key with text in the edit shows the mark at once, which gives the earlier check its
  // meaning: Return does arrive, and only the empty text held the search back.
  EXPECT_TRUE(Visible(names::kLoadingPic)) << "a search by number starts";
  EXPECT_TRUE(RunUntil([&] { return !Visible(names::kLoadingPic); }));
  lobby_test::TakeToasts();
}

TEST_F(MainFormTest, TheBadgeShowsAPositiveTotalAndMarkingAllReadIsQuiet) {
  // A negative total counts as nothing unread, the same as zero.
  for (int total : {0, -1}) {
    form_->OnUnreadCountChanged(total);
    EXPECT_FALSE(Visible(names::kBoxUnread)) << total;
  }
  form_->OnUnreadCountChanged(12);
  EXPECT_TRUE(Visible(names::kBoxUnread));
  EXPECT_EQ(Find<ui::Label>(form_, names::kLabelUnread)->GetText(), L"12");
  // Zero is tried again after a positive total, because hiding a visible badge is a different step
  // from never having shown it.
  form_->OnUnreadCountChanged(0);
  EXPECT_FALSE(Visible(names::kBoxUnread));
  nim::SessionData change;
  change.command_ = 9;
  // Neither a failed result that carries 3 nor a successful one with 0 may bring the badge up. It
  // follows OnUnreadCountChanged, whose last total was 0.
  form_->OnReadAllResult(500, change, 3);
  form_->OnReadAllResult(200, change, 0);
  EXPECT_FALSE(Visible(names::kBoxUnread));
}

TEST_F(MainFormTest, TheMessageSwitchShowsOffForAnyValueButOne) {
  // Selected is off: only "1" rings.
  for (const auto& [value, off] : std::vector<std::pair<std::wstring, bool>>{
           {L"", true}, {L"0", true}, {L"2", true}, {L"01", true}, {L"on", true}, {L"1", false}}) {
    // The value must be written before the lobby opens, as the switch takes its state from it
    // then. "01" has to count as off, so the value is compared as text and not as a number.
    WriteGlobalConfig(names::kMsgSwitchKey, value);
    MainForm* form = lobby_test::OpenLobby();
    EXPECT_EQ(Find<OptionControl>(form, names::kMsgSwitch)->IsSelected(), off) << value;
  }
}

TEST_F(MainFormTest, TheMessageSwitchWritesZeroWhenSelectedAndOneWhenNot) {
  WriteGlobalConfig(names::kMsgSwitchKey, L"1");
  MainForm* form = lobby_test::OpenLobby();
  auto* msg_switch = Find<OptionControl>(form, names::kMsgSwitch);
  EXPECT_FALSE(msg_switch->IsSelected()) << "on";
  // The sense is inverted: selected means off, so selecting writes "0" and deselecting writes "1".
  msg_switch->Selected(true, true);
  EXPECT_EQ(ReadGlobalConfig(names::kMsgSwitchKey), L"0");
  msg_switch->Selected(false, true);
  EXPECT_EQ(ReadGlobalConfig(names::kMsgSwitchKey), L"1");
  msg_switch->Selected(true, true);
  EXPECT_TRUE(lobby_test::OpenLobby() != nullptr);
  // Three lobbies are open by now: the fixture's, the one this test used and the new one. The
  // newest is asked for, as only it has read the "0" written last.
  MainForm* next = shell_ui_test::FindNewestWindow<MainForm>();
  EXPECT_TRUE(Find<OptionControl>(next, names::kMsgSwitch)->IsSelected()) << "read back at start";
}

TEST_F(MainFormTest, EscapeDoesNotCloseTheLobby) {
  ui::testing::SendKey(form_, ui::VK_ESCAPE);
  shell_ui_test::Flush();
  EXPECT_TRUE(ui::IsWindow(form_->GetHWND()));
  // Closing is not the only way to lose the window: Escape must not hide it either.
  EXPECT_TRUE(form_->IsWindowVisible());
}

TEST_F(MainFormTest, WithANotificationAreaCloseHidesAndTheIconBringsTheLobbyBack) {
  // The area has to exist before the lobby opens, so this test works with a second lobby and not
  // with form_, which was opened without one.
  ui::testing::FakeTrayArea area(true);
  MainForm* form = lobby_test::OpenLobby();
  ASSERT_EQ(area.Icons().size(), 1u);
  EXPECT_EQ(area.Icons()[0].tooltip, names::kTrayTooltip);
  EXPECT_NE(area.Icons()[0].image.find(L"public/app_icon.png"), std::wstring::npos);
  // With an icon to offer the menu, the header does not need a button for it.
  EXPECT_FALSE(Find(form, names::kBtnMenu)->IsVisible());

  for (auto click : {ui::testing::FakeTrayArea::Click::kLeft, ui::testing::FakeTrayArea::Click::kDouble}) {
    ui::testing::ClickControl(Find(form, names::kBtnClose));
    // Waiting until the window is really hidden matters: without it the check after the click
    // would pass on a window that had never gone away.
    ASSERT_TRUE(RunUntil([&] { return !form->IsWindowVisible(); }));
    ASSERT_TRUE(area.ClickIcon(0, click));
    EXPECT_TRUE(RunUntil([&] { return form->IsWindowVisible() && !form->IsMinimized(); }));
  }
  ASSERT_TRUE(area.ClickIcon(0, ui::testing::FakeTrayArea::Click::kContext));
  ui::CMenuWnd* menu = nullptr;
  // The menu is a window of its own that may appear a little later, so the search is repeated, and
  // the condition keeps the pointer it finds.
  ASSERT_TRUE(RunUntil([&] { return (menu = shell_ui_test::FindNewestWindow<ui::CMenuWnd>()) != nullptr; }));
  EXPECT_NE(menu->FindMenuItem(names::kMenuQuit), nullptr);
  EXPECT_NE(menu->FindMenuItem(names::kMenuLogoff), nullptr);
  menu->Close(0);
  // The menu has to be gone before the test ends, or a later search for the newest menu could find
  // this one.
  EXPECT_TRUE(RunUntil([] { return shell_ui_test::FindNewestWindow<ui::CMenuWnd>() == nullptr; }));
}

TEST_F(MainFormTest, WithoutANotificationAreaCloseOnlyMinimisesAndTheHeaderOffersTheMenu) {
  EXPECT_FALSE(TrayIcon::GetInstance()->IsTrayAvailable());
  ASSERT_TRUE(Visible(names::kBtnMenu));
  ui::testing::ClickControl(Find(form_, names::kBtnClose));
  ASSERT_TRUE(RunUntil([&] { return form_->IsMinimized(); }));
  shell_ui_test::Flush();
  EXPECT_TRUE(form_->IsWindowVisible()) << "never hidden out of reach";
  // The window must be restored before the next click, since a minimised one offers no button to
  // press.
  form_->ActivateWindow();
  ASSERT_TRUE(RunUntil([&] { return !form_->IsMinimized(); }));
  ui::testing::ClickControl(Find(form_, names::kBtnMenu));
  ui::CMenuWnd* menu = nullptr;
  ASSERT_TRUE(RunUntil([&] { return (menu = shell_ui_test::FindNewestWindow<ui::CMenuWnd>()) != nullptr; }));
  EXPECT_NE(menu->FindMenuItem(names::kMenuLogoff), nullptr);
  menu->Close(0);
  EXPECT_TRUE(RunUntil([] { return shell_ui_test::FindNewestWindow<ui::CMenuWnd>() == nullptr; }));
}

TEST_F(MainFormTest, ARefusedEnterShowsTheServersTextThenTheRoomIsNotOpen) {
  lobby_test::TakeToasts();
  form_->OnRoomItemClicked("");
  // The request itself succeeds with status 200; the refusal is in the "code" of the body. Both
  // texts must appear, the server's own and the fixed one.
  form_->OnEnterRuzeRazoReply(true, 200, R"({"code":"8001","msg":"房间未开启"})");
  EXPECT_TRUE(lobby_test::Contains(lobby_test::TakeToasts(), {L"房间未开启", names::kToastRoomNotOpen}));
  form_->OnEnterRuzeRazoReply(true, 200, OkReply(RoomJson("100001", "小鹿的派单厅", 1, "1")));
  EXPECT_FALSE(lobby_test::Contains(lobby_test::TakeToasts(), {names::kToastRoomNotOpen}));
}

}  // namespace

namespace {

// A wheel turn over the control, as the window system hands it to the window.
void WheelOver(ui::Control* control, int notches) {
  QWidget* host = control->host();
  QWidget* top = host->window();
  // The event is given to the top window, so the centre of the control is converted to that
  // window's coordinates.
  const QPointF pos = host->mapTo(top, host->rect().center());
  for (int i = 0; i < notches; ++i) {
    // A negative vertical angle turns the wheel towards the user, which scrolls down. One default
    // step is one notch.
    QWheelEvent event(pos, top->mapToGlobal(pos), QPoint(), QPoint(0, -QWheelEvent::DefaultDeltasPerStep),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent to the native window and not to the widget, so that Qt itself finds the control under
    // the pointer, as with a real wheel. sendEvent returns after the event is handled, so the
    // event can live on the stack.
    QApplication::sendEvent(top->windowHandle(), &event);
  }
}

// Counts only the rows that show a user; whatever else the tree holds is passed over, so the
// numbers can be compared with the steps of twenty.
size_t FollowRows(ui::TreeView* tree) {
  size_t rows = 0;
  for (size_t i = 0; i < tree->GetCount(); ++i) rows += dynamic_cast<FriendListItem*>(tree->GetItemAt(i)) ? 1 : 0;
  return rows;
}

TEST(LobbySocialLists, TheFollowTreeAsksForTwentyMoreRowsWhenScrolledToItsEnd) {
  MainForm* form = lobby_test::OpenLobby();
  ASSERT_NE(form, nullptr);
  Find<OptionControl>(form, names::kImOption)->Selected(true, true);
  Find<OptionControl>(form, names::kBtnFollowList)->Selected(true, true);
  auto* tree = Find<ui::TreeView>(form, names::kFollowList);
  ASSERT_NE(tree, nullptr);
  FollowList* list = FriendListManager::GetInstance()->GetFollowList();
  ASSERT_NE(list, nullptr);
  // The list comes from a manager shared by the process. It must be bound to the tree of this
  // lobby, or the wheel would turn over one tree while another one was filled.
  ASSERT_EQ(list->tree(), tree);
  // 50 rows make two full steps and a short one: 20, then 40, then 50. The last step shows that
  // the end of the data is respected.
  std::vector<FollowUserInfo> rows(50);
  for (size_t i = 0; i < rows.size(); ++i) rows[i].nickname = "f" + std::to_string(i);
  list->SetFollowList(rows);
  ASSERT_TRUE(RunUntil([&] { return FollowRows(tree) == 20; }));
  form->ArrangeNow();
  // Without something to scroll the wheel would have no effect, and the checks below would say
  // nothing about loading.
  ASSERT_GT(tree->GetScrollRange().cy, 0);
  WheelOver(tree, 1);
  shell_ui_test::Flush();
  EXPECT_GT(tree->GetScrollPos().cy, 0) << "the wheel scrolls the tree";
  EXPECT_EQ(FollowRows(tree), 20u) << "not at the end yet: nothing more";
  // Far more notches than the tree needs to reach its end, so the test does not depend on row
  // heights.
  WheelOver(tree, 100);
  ASSERT_TRUE(RunUntil([&] { return FollowRows(tree) == 40; }));
  // Scrolling while a reply fills the list (its lock held elsewhere) asks for nothing.
  form->ArrangeNow();
  list->lock().Lock();
  std::thread([&] { WheelOver(tree, 0); }).join();
  list->lock().Unlock();
  WheelOver(tree, 100);
  // Only ten rows were left, so the third step adds ten and not twenty.
  ASSERT_TRUE(RunUntil([&] { return FollowRows(tree) == 50; }));
}

}  // namespace
