// The lobby's recent sessions as rows on the real toolkit: newest last message first (equal
// times in arrival order, a row moving down lands below the rows it passes), the peer's name,
// the last text, its time and the unread badge ("99+" from 100), resets, and a system account's
// row, whose double click shows the unknown-message box and resets its count; a peer whose
// messages name him with an empty or no name, listed under his account; the row menu's delete.
// The login's answer placed at once, newest first; rows are made for the view only, each showing
// one session at a time and hearing its own picture only.
#include <gtest/gtest.h>

#include <json/json.h>

#include <list>
#include <map>
#include <string>
#include <vector>

#include "app/text_util.h"
#include "im/im_account.h"
#include "im/richtext/message_text.h"
#include "im/session/session_item.h"
#include "im/session/session_list.h"
#include "platform/nim/c_api/nim_session_def.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/testing/ui_test_input.h"
#include "ui/http/http_service.h"
#include "ui/msgbox/msgbox.h"
#include "ui/ui/shell_ui_test_support.h"
#include "unit/im/session_test_accounts.h"

namespace {

using im_session_test::kSelf;

class SessionRowsTest : public testing::Test {
 protected:
  void SetUp() override {
    nim_comp::SetImAccountSource([] { return std::string(kSelf); });
    // The list in a shown window, as the lobby has it: its rows are made by layout passes.
    window_ = shell_ui_test::OpenTestWindow(L"SessionRowsWindow", L"SessionRowsWindow");
    ASSERT_NE(window_, nullptr);
    box_ = new ui::ListBox;
    window_->GetRoot()->Add(box_);
  }
  void TearDown() override {
    if (window_) window_->DestroyWindow();
    nim_comp::SetImAccountSource(nullptr);
  }

  // A message from the peer naming him `name` (none when null).
  void Log(const std::string& id, const std::string& peer, const char* name) {
    nim::IMMessage msg;
    msg.client_msg_id_ = id;
    msg.sender_accid_ = peer;
    msg.receiver_accid_ = kSelf;
    Json::Value ext(Json::objectValue);
    if (name) ext["name"] = name;
    ext["avatar"] = "";
    msg.msg_setting_.server_ext_ = ext;
    log_[id] = msg;
  }
  // The log's answer: the messages it holds of those asked.
  std::map<std::string, nim::IMMessage> Found(const std::vector<std::string>& ids) {
    std::map<std::string, nim::IMMessage> found;
    for (const std::string& id : ids) {
      if (log_.count(id)) found[id] = log_[id];
    }
    return found;
  }
  session::SessionList::MessageLookup Lookup() {
    return [this](const std::vector<std::string>& ids, const nim::MsgLog::QueryMsgsByIDsCallback& answer) {
      answer(200, Found(ids));
    };
  }
  static nim::SessionData Change(const std::string& peer, const std::string& msg_id, int64_t time, int unread,
                                 int command = kNIMSessionCommandAdd) {
    nim::SessionData data;
    data.id_ = peer;
    data.msg_id_ = msg_id;
    data.msg_timetag_ = time;
    data.unread_count_ = unread;
    data.command_ = command;
    data.msg_type_ = 0;
    data.msg_content_ = "text of " + msg_id;
    data.last_updated_msg_ = true;
    return data;
  }
  // The listed sessions' ids, top first; every made row shows the session of its place.
  std::vector<std::string> Order(const session::SessionList& list) {
    window_->ArrangeNow();
    std::vector<std::string> ids;
    for (const session::SessionRow& row : list.rows()) ids.push_back(row.data.id_);
    for (size_t i = 0; i < box_->GetCount(); ++i) {
      auto* row = dynamic_cast<session::SessionItem*>(box_->GetItemAt(i));
      const int index = row ? box_->GetRowIndex(row) : -1;
      EXPECT_TRUE(index >= 0 && static_cast<size_t>(index) < ids.size()) << i;
      if (index >= 0 && static_cast<size_t>(index) < ids.size()) EXPECT_EQ(row->data().id_, ids[static_cast<size_t>(index)]);
    }
    return ids;
  }
  // The row made for the session, brought into view; null when it is not listed.
  session::SessionItem* Row(const session::SessionList& list, const std::string& id) {
    const int index = list.IndexOf(id);
    if (index < 0) return nullptr;
    box_->EnsureRowVisible(static_cast<size_t>(index));
    window_->ArrangeNow();
    return dynamic_cast<session::SessionItem*>(box_->GetRowControl(static_cast<size_t>(index)));
  }
  static std::wstring Text(session::SessionItem* row, const wchar_t* name) {
    auto* label = row ? dynamic_cast<ui::Label*>(row->FindSubControl(name)) : nullptr;
    return label ? label->GetText() : L"<none>";
  }
  static bool BadgeShown(session::SessionItem* row) { return row->FindSubControl(L"box_unread")->IsVisible(); }

  std::map<std::string, nim::IMMessage> log_;
  shell_ui_test::TestWindowEx* window_ = nullptr;
  ui::ListBox* box_ = nullptr;  // the window's
};

TEST_F(SessionRowsTest, RowsGoNewestFirstWithNameTextTimeAndBadge) {
  Log("m-a", "peer-a", "Alice");
  Log("m-b", "peer-b", "Bob");
  Log("m-c", "peer-c", "Carol");
  Log("m-d", "peer-d", "Dave");
  session::SessionList list(box_, Lookup());
  const int64_t day = 86400000;
  const int64_t base = 1709251200000;  // 2024-03-01
  list.OnChangeCallback(200, Change("peer-c", "m-c", base + 4 * day, 0), 0);
  list.OnChangeCallback(200, Change("peer-a", "m-a", base + 6 * day, 2), 0);
  list.OnChangeCallback(200, Change("peer-b", "m-b", base + 5 * day, 100), 0);
  list.OnChangeCallback(200, Change("peer-d", "m-d", base + 5 * day, 99), 0);
  EXPECT_EQ(Order(list), (std::vector<std::string>{"peer-a", "peer-b", "peer-d", "peer-c"})) << "equal times: arrival order";
  EXPECT_EQ(Text(Row(list, "peer-a"), L"label_name"), L"Alice");
  EXPECT_EQ(Text(Row(list, "peer-a"), L"label_msg"), L"text of m-a");
  EXPECT_EQ(Text(Row(list, "peer-a"), L"label_time"), nim_comp::FormatMessageTime(base + 6 * day, true));
  EXPECT_TRUE(Row(list, "peer-a")->FindSubControl(L"label_time")->IsVisible());
  EXPECT_EQ(Text(Row(list, "peer-a"), L"label_unread"), L"2");
  EXPECT_EQ(Text(Row(list, "peer-b"), L"label_unread"), L"99+");
  EXPECT_EQ(Text(Row(list, "peer-d"), L"label_unread"), L"99");
  EXPECT_FALSE(BadgeShown(Row(list, "peer-c")));
  EXPECT_EQ(list.total_unread(), 201);

  // A deleted last message moves a down past b and d: it lands below them, above c.
  Log("m-a0", "peer-a", "Alice");
  list.OnChangeCallback(200, Change("peer-a", "m-a0", base + 4 * day + 1, 2, kNIMSessionCommandMsgDeleted), 0);
  EXPECT_EQ(Order(list), (std::vector<std::string>{"peer-b", "peer-d", "peer-a", "peer-c"}));
  EXPECT_EQ(Text(Row(list, "peer-a"), L"label_msg"), L"text of m-a0");

  // A newer message moves c to the top; a reset clears b's badge.
  Log("m-c2", "peer-c", "Carol");
  list.OnChangeCallback(200, Change("peer-c", "m-c2", base + 9 * day, 1), 0);
  EXPECT_EQ(Order(list), (std::vector<std::string>{"peer-c", "peer-b", "peer-d", "peer-a"}));
  EXPECT_TRUE(BadgeShown(Row(list, "peer-c")));
  list.ResetUnreadCount("peer-b");
  EXPECT_FALSE(BadgeShown(Row(list, "peer-b")));
  list.ResetUnreadCount("");
  for (const std::string& id : Order(list)) EXPECT_FALSE(BadgeShown(Row(list, id))) << id;
  EXPECT_EQ(list.size(), 4u) << "one row a session";
  EXPECT_EQ(box_->GetCount(), 4u) << "four rows fit the rows made";
}

TEST_F(SessionRowsTest, ASystemAccountsRowShowsTheUnknownMessageBoxAndResetsItsCount) {
  const std::string system(kSpecialAccounts[0]);
  Log("m-s", system, "系统通知");
  session::SessionList list(box_, Lookup());
  list.OnChangeCallback(200, Change(system, "m-s", 1709251200000, 3), 0);
  ASSERT_NE(Row(list, system), nullptr);
  EXPECT_TRUE(BadgeShown(Row(list, system)));
  Row(list, system)->SendEvent(ui::kEventMouseDoubleClick);
  EXPECT_FALSE(BadgeShown(Row(list, system)));
  EXPECT_EQ(list.GetUnreadCount(system), 0);
  ASSERT_TRUE(shell_ui_test::RunUntil([] { return shell_ui_test::FindNewestWindow<MsgBox>() != nullptr; }));
  MsgBox* box = shell_ui_test::FindNewestWindow<MsgBox>();
  box->Close();
  ASSERT_TRUE(shell_ui_test::RunUntil([] { return shell_ui_test::FindNewestWindow<MsgBox>() == nullptr; }));
}

TEST_F(SessionRowsTest, ANamelessPeerIsListedUnderHisAccountAndTheMenuDeletesARow) {
  Log("m-e", "peer-empty", "");
  Log("m-n", "peer-none", nullptr);
  Log("m-a", "peer-a", "Alice");
  session::SessionList list(box_, Lookup());
  std::vector<int> totals;
  auto unregister = list.RegUnreadCountChange([&](int total) { totals.push_back(total); });
  const int64_t base = 1709251200000;
  list.OnChangeCallback(200, Change("peer-empty", "m-e", base + 3, 2), 0);
  list.OnChangeCallback(200, Change("peer-none", "m-n", base + 2, 3), 0);
  list.OnChangeCallback(200, Change("peer-a", "m-a", base + 1, 1), 0);
  ASSERT_EQ(Order(list), (std::vector<std::string>{"peer-empty", "peer-none", "peer-a"}));
  EXPECT_EQ(Text(Row(list, "peer-empty"), L"label_name"), L"peer-empty");
  EXPECT_EQ(Text(Row(list, "peer-none"), L"label_name"), L"peer-none");
  EXPECT_EQ(Text(Row(list, "peer-none"), L"label_msg"), L"text of m-n");
  ASSERT_FALSE(totals.empty());
  EXPECT_EQ(totals.back(), 6);

  Row(list, "peer-none")->SendEvent(ui::kEventMouseMenu);
  ui::CMenuWnd* menu = nullptr;
  ASSERT_TRUE(shell_ui_test::RunUntil([&] { return (menu = shell_ui_test::FindNewestWindow<ui::CMenuWnd>()); }));
  ASSERT_NE(menu->FindMenuItem(L"del_session_item"), nullptr);
  ui::testing::ClickControl(menu->FindMenuItem(L"del_session_item"));
  ASSERT_TRUE(shell_ui_test::RunUntil([&] { return Row(list, "peer-none") == nullptr; }));
  EXPECT_EQ(Order(list), (std::vector<std::string>{"peer-empty", "peer-a"}));
  EXPECT_EQ(list.GetUnreadCount("peer-none"), -1);
  EXPECT_EQ(list.total_unread(), 3);
  EXPECT_EQ(totals.back(), 3);
  // A later message lists him again, as new.
  Log("m-n2", "peer-none", nullptr);
  list.OnChangeCallback(200, Change("peer-none", "m-n2", base + 4, 1), 0);
  EXPECT_EQ(Order(list), (std::vector<std::string>{"peer-none", "peer-empty", "peer-a"}));
  EXPECT_EQ(totals.back(), 4);
  unregister();
}

// The login's answer: its last messages are looked up together, one not in the log among them, and
// its rows come together once the log answers, newest first with a session without a time on top.
TEST_F(SessionRowsTest, TheAnswersRowsArePlacedTogetherNewestFirstOnceTheLogAnswers) {
  Log("m-a", "peer-a", "Alice");
  Log("m-b", "peer-b", "Bob");
  Log("m-c", "peer-c", "Carol");
  Log("m-e", "peer-e", "Eve");
  std::vector<std::vector<std::string>> asked;
  nbase::StdClosure answer_now;
  session::SessionList list(box_, [&](const std::vector<std::string>& ids, const nim::MsgLog::QueryMsgsByIDsCallback& answer) {
    asked.push_back(ids);
    answer_now = [this, ids, answer] { answer(200, Found(ids)); };
  });
  list.AddSessionItems({Change("peer-a", "m-a", 100, 1), Change("peer-b", "m-b", 300, 2), Change("peer-c", "m-c", 200, 3),
                        Change("peer-d", "m-d", 400, 4), Change("peer-e", "m-e", 0, 5)});
  ASSERT_EQ(asked, (std::vector<std::vector<std::string>>{{"m-a", "m-b", "m-c", "m-d", "m-e"}})) << "one lookup";
  window_->ArrangeNow();
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(box_->GetCount(), 0u);
  answer_now();
  EXPECT_EQ(Order(list), (std::vector<std::string>{"peer-e", "peer-b", "peer-c", "peer-a"}));
  EXPECT_EQ(list.total_unread(), 11);
  EXPECT_EQ(Text(Row(list, "peer-b"), L"label_name"), L"Bob");
}

// Each made row listens for its own picture's download only (a row hearing every download made
// a list of N rows answer N x N arrivals); a row shown again, or showing another session after a
// scroll, keeps one registration, and a removed row ends it.
TEST_F(SessionRowsTest, EachRowHearsOnlyItsOwnPicturesDownload) {
  constexpr int kRows = 30;
  for (int i = 0; i < kRows; ++i) Log("m" + std::to_string(i), "peer-" + std::to_string(i), "Peer");
  const auto before = nim_comp::HttpService::GetInstance()->callback_counts();
  {
    session::SessionList list(box_, Lookup());
    for (int i = 0; i < kRows; ++i) {
      list.OnChangeCallback(200, Change("peer-" + std::to_string(i), "m" + std::to_string(i), 1000 + i, 1), 0);
    }
    list.OnChangeCallback(200, Change("peer-0", "m0", 1000, 2), 0);  // shown again in place
    ASSERT_EQ(list.size(), static_cast<size_t>(kRows));
    window_->ArrangeNow();
    const size_t made = box_->GetCount();
    EXPECT_GT(made, 0u);
    EXPECT_LT(made, static_cast<size_t>(kRows)) << "only the rows in view and a margin are made";
    const auto filled = nim_comp::HttpService::GetInstance()->callback_counts();
    EXPECT_EQ(filled.every_id, before.every_id);
    EXPECT_EQ(filled.one_id, before.one_id + made);
    ASSERT_NE(Row(list, "peer-0"), nullptr) << "the oldest, at the end";
    const auto scrolled = nim_comp::HttpService::GetInstance()->callback_counts();
    EXPECT_EQ(scrolled.one_id, before.one_id + box_->GetCount());
  }
  box_->SetRowFactory(nullptr);
  const auto emptied = nim_comp::HttpService::GetInstance()->callback_counts();
  EXPECT_EQ(emptied.every_id, before.every_id);
  EXPECT_EQ(emptied.one_id, before.one_id);
}

// Hundreds of sessions: the list makes rows for the view only, and a row made for one session
// then showing another (scrolled, or the sessions moved) shows that one's name, text, time and
// badge, nothing of the one before; a deleted last message keeps the text shown before.
TEST_F(SessionRowsTest, ARowShowingAnotherSessionShowsOnlyThatOne) {
  constexpr int kRows = 300;
  const int64_t base = 1709251200000;
  session::SessionList list(box_, Lookup());
  std::list<nim::SessionData> answer;
  for (int i = 0; i < kRows; ++i) {
    const std::string n = std::to_string(i);
    Log("m" + n, "peer-" + n, i % 2 ? ("Peer " + n).c_str() : "");
    nim::SessionData data = Change("peer-" + n, "m" + n, i % 5 ? base + i * 1000 : 0, i % 3);
    if (i % 7 == 0) data.msg_type_ = 1;  // not a text: no text shown
    answer.push_back(data);
  }
  list.AddSessionItems(answer);
  ASSERT_EQ(list.size(), static_cast<size_t>(kRows));
  window_->ArrangeNow();
  EXPECT_LT(box_->GetCount(), 30u);
  for (int i : {0, 1, 7, 150, 151, 298, 299}) {
    const std::string n = std::to_string(i);
    session::SessionItem* row = Row(list, "peer-" + n);
    ASSERT_NE(row, nullptr) << i;
    EXPECT_EQ(row->data().id_, "peer-" + n);
    EXPECT_EQ(Text(row, L"label_name"), i % 2 ? L"Peer " + nbase::UTF8ToWide(n) : L"peer-" + nbase::UTF8ToWide(n));
    EXPECT_EQ(Text(row, L"label_msg"), i % 7 ? L"text of m" + nbase::UTF8ToWide(n) : L"") << i;
    EXPECT_EQ(row->FindSubControl(L"label_time")->IsVisible(), i % 5 != 0) << i;
    EXPECT_EQ(BadgeShown(row), i % 3 != 0) << i;
    if (i % 3) EXPECT_EQ(Text(row, L"label_unread"), std::to_wstring(i % 3)) << i;
  }
  EXPECT_LT(box_->GetCount(), 30u) << "scrolling reuses the rows made";
  // A session low in the list gets a deleted last message, newer than all: it moves to the top
  // (a session without a time counts as earlier) with the text it showed, and no time.
  nim::SessionData deleted = Change("peer-1", "m1", base + kRows * 1000, 0, kNIMSessionCommandMsgDeleted);
  deleted.msg_status_ = nim::kNIMMsgLogStatusDeleted;
  deleted.msg_content_ = "gone";
  list.OnChangeCallback(200, deleted, 0);
  const std::vector<std::string> order = Order(list);
  ASSERT_EQ(order.size(), static_cast<size_t>(kRows));
  EXPECT_EQ(list.IndexOf("peer-1"), 0);
  session::SessionItem* row = Row(list, "peer-1");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(Text(row, L"label_msg"), L"text of m1");
  EXPECT_FALSE(row->FindSubControl(L"label_time")->IsVisible());
  EXPECT_FALSE(BadgeShown(row));
}

TEST_F(SessionRowsTest, TheBadgeShowsNinetyNinePlusFromOneHundred) {
  EXPECT_EQ(session::SessionItem::UnreadText(1), L"1");
  EXPECT_EQ(session::SessionItem::UnreadText(99), L"99");
  EXPECT_EQ(session::SessionItem::UnreadText(100), L"99+");
  EXPECT_EQ(session::SessionItem::UnreadText(100000), L"99+");
}

}  // namespace
