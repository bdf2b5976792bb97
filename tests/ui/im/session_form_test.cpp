// The conversation window on the real toolkit (offscreen), with no one logged in: conversations
// as pages and merge rows (the list and the wider window from two on), Ctrl+Tab round the
// rows, Escape closing the active one or asking about unsent text, the window's close asking
// once for several, a closed active page never left as the active one; history pages with
// their time labels and load-more cell (more, all shown, retry); the send states of the
// acknowledgements and the refused send's local notice; the send button sending texts and
// keeping a picture; a new message with no window opening one minimised asking attention; the
// wheel over a text bubble or an avatar scrolling the conversation; a message coming in at the
// end painting only the band it uncovers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QRegion>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <map>
#include <string>
#include <vector>

#include "app/app_dirs.h"
#include "im/im_account.h"
#include "im/session/bubbles/msg_bubble_item.h"
#include "im/session/bubbles/msg_bubble_text.h"
#include "im/session/merge_item.h"
#include "im/session/session_box.h"
#include "im/session/session_form.h"
#include "im/session/session_list.h"
#include "im/session/session_manager.h"
#include "platform/nim/c_api/nim_session_def.h"
#include "platform/nim/wrapper/nim_client.h"
#include "im/richtext/image_object.h"
#include "im/richtext/message_text.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/testing/ui_test_input.h"
#include "source_dir.h"
#include "tests/ui/platform/ui/painted_area.h"
#include "ui/msgbox/msgbox.h"
#include "ui/toast/toast.h"
#include "ui/ui/shell_ui_test_support.h"

namespace {

using session::SessionBox;
using session::SessionForm;
using shell_ui_test::FindNewestWindow;
using shell_ui_test::RunUntil;

constexpr char kMe[] = "form_me";
constexpr int64_t kT0 = 1765000000000;
constexpr int64_t kMin = 60000;

nim::IMMessage Received(const std::string& peer, const std::string& id, int64_t time, const std::string& body = "hi") {
  nim::IMMessage msg;
  msg.client_msg_id_ = id;
  msg.sender_accid_ = peer;
  msg.receiver_accid_ = kMe;
  msg.timetag_ = time;
  msg.content_ = body;
  msg.status_ = nim::kNIMMsgLogStatusRead;
  Json::Value ext(Json::objectValue);
  ext["name"] = "name of " + peer;
  ext["avatar"] = "";
  msg.msg_setting_.server_ext_ = ext;
  return msg;
}

class SessionFormTest : public testing::Test {
 protected:
  void SetUp() override { nim_comp::SetImAccountSource([] { return std::string(kMe); }); }

  void TearDown() override {
    if (SessionForm* form = Form()) {
      const ui::WindowHandle handle = form->GetHWND();
      form->Close(1);
      EXPECT_TRUE(RunUntil([&] { return !ui::IsWindow(handle); }));
    }
    while (MsgBox* box = FindNewestWindow<MsgBox>()) box->DestroyWindow();
    EXPECT_TRUE(session::SessionManager::GetInstance()->IsEmpty());
    nim_comp::SetImAccountSource(nullptr);
  }

  // The boxes' name cards and the mute list ask the SDK, whose thread would still be
  // answering while the process's statics go.
  static void TearDownTestSuite() { nim::Client::Cleanup(); }

  static SessionBox* Open(const std::string& peer, const std::string& name = "") {
    auto* box = dynamic_cast<SessionBox*>(session::SessionManager::GetInstance()->CreateSessionBox(
        nim::kNIMSessionTypeP2P, SessionPeerInfo{peer, name.empty() ? "name of " + peer : name, ""}));
    EXPECT_NE(box, nullptr) << peer;
    return box;
  }
  static SessionForm* Form() { return FindNewestWindow<SessionForm>(); }
  static int Width(SessionForm* form) { return form->GetWindowRect().GetWidth(); }
  static ui::ListBox* List(SessionBox* box) { return dynamic_cast<ui::ListBox*>(box->FindSubControl(L"msg_list")); }
  static ui::Button* LoadMore(SessionBox* box) {
    return dynamic_cast<ui::Button*>(box->FindSubControl(L"CELL_BTN_LOAD_MORE_MSG"));
  }
  static const session::MessageRows& Messages(SessionBox* box) { return box->messages(); }
  // The bubble of the `index`th message (oldest first), its row scrolled into view, where the
  // list makes it.
  static nim_comp::MsgBubbleItem* Bubble(SessionBox* box, size_t index) {
    ui::ListBox* list = List(box);
    list->EnsureRowVisible(index);
    return dynamic_cast<nim_comp::MsgBubbleItem*>(list->GetRowControl(index));
  }
  static nim_comp::MsgBubbleItem* Newest(SessionBox* box) { return Bubble(box, Messages(box).size() - 1); }
  static bool TimeShown(nim_comp::MsgBubbleItem* bubble) {
    ui::Control* label = bubble->FindSubControl(L"msg_time");
    return label && label->IsOwnVisible();
  }
  static bool MarkShown(nim_comp::MsgBubbleItem* bubble, const wchar_t* mark) {
    ui::Control* control = bubble->FindSubControl(mark);
    return control && control->IsOwnVisible();
  }
};

TEST_F(SessionFormTest, ConversationsShareOneWindowWithTheMergeListCtrlTabAndEscape) {
  SessionBox* a = Open("peer_a");
  ASSERT_NE(a, nullptr);
  SessionForm* form = a->form();
  ASSERT_NE(form, nullptr);
  form->ShowWindow(true, true);
  auto* merge = dynamic_cast<ui::ListBox*>(form->FindControl(L"merge_list"));
  ASSERT_NE(merge, nullptr);
  EXPECT_FALSE(merge->IsOwnVisible()) << "one conversation: no list";
  const int one_width = Width(form);
  EXPECT_EQ(one_width, ui::DpiManager::GetInstance()->ScaleInt(550));

  SessionBox* b = Open("peer_b");
  SessionBox* c = Open("peer_c");
  ASSERT_TRUE(b && c);
  EXPECT_EQ(b->form(), form) << "one window for all";
  EXPECT_EQ(session::SessionManager::GetInstance()->CreateSessionBox(nim::kNIMSessionTypeP2P, {"peer_b", "x", ""}),
            nullptr) << "one page per peer";
  EXPECT_TRUE(merge->IsOwnVisible());
  EXPECT_EQ(Width(form), one_width + ui::DpiManager::GetInstance()->ScaleInt(merge->GetFixedWidth()));
  EXPECT_EQ(form->active_box(), c) << "the newest is on show";
  EXPECT_EQ(form->GetWindowText(), L"name of peer_c");

  // Ctrl+Tab goes round the rows: from the last to the first.
  form->HandleMessage(ui::WM_KEYDOWN, ui::VK_TAB, ui::KF_CTRLHELD);
  EXPECT_EQ(form->active_box(), a);
  form->HandleMessage(ui::WM_KEYDOWN, ui::VK_TAB, ui::KF_CTRLHELD);
  EXPECT_EQ(form->active_box(), b);
  EXPECT_EQ(form->GetWindowText(), L"name of peer_b");

  // Escape with unsent text asks and closes nothing; "取消" keeps it.
  ui::testing::TypeText(b->input(), L"not yet sent");
  form->HandleMessage(ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() != nullptr; }));
  FindNewestWindow<MsgBox>()->EndMsgBox(MB_NO);
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() == nullptr; }));
  shell_ui_test::Flush();
  EXPECT_EQ(form->SessionCount(), 3);

  // Escape on an empty input closes the active one; the page shown then is the active one.
  b->input()->SetText(L"");
  form->HandleMessage(ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
  EXPECT_EQ(form->SessionCount(), 2);
  EXPECT_EQ(session::SessionManager::GetInstance()->FindSessionBox("peer_b"), nullptr);
  ASSERT_NE(form->active_box(), nullptr);
  EXPECT_NE(form->FindSessionBox(form->active_box()->GetName()), nullptr) << "never the closed page";
  // A second Escape reaches a live page (it would have reached the freed one).
  form->HandleMessage(ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
  EXPECT_EQ(form->SessionCount(), 1);
  EXPECT_FALSE(merge->IsOwnVisible());
  EXPECT_EQ(Width(form), one_width);
}

TEST_F(SessionFormTest, OpeningANewPeerShowsHisBoxAndOpeningAgainBringsTheSameOne) {
  auto* manager = session::SessionManager::GetInstance();
  EXPECT_EQ(manager->OpenSessionBox(nim::kNIMSessionTypeP2P, false, {}), nullptr);
  session::ISessionBox* opened = manager->OpenSessionBox(nim::kNIMSessionTypeP2P, false, {"open_peer", "Open", ""});
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(manager->FindSessionBox("open_peer"), opened);
  SessionForm* form = Form();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->IsWindowVisible()) << "brought to the front";
  EXPECT_FALSE(form->IsMinimized());
  // The first page is asked for: an empty log shows all.
  auto* box = dynamic_cast<SessionBox*>(opened);
  ASSERT_TRUE(RunUntil([&] { return LoadMore(box) != nullptr; }));
  EXPECT_EQ(LoadMore(box)->GetText(), L"已显示全部消息");
  EXPECT_EQ(manager->OpenSessionBox(nim::kNIMSessionTypeP2P, false, {"open_peer", "Open", ""}), opened);
  EXPECT_EQ(form->SessionCount(), 1);
}

TEST_F(SessionFormTest, AMergeRowsCloseButtonClosesItsConversationOnly) {
  SessionBox* a = Open("row_a");
  SessionBox* b = Open("row_b");
  ASSERT_TRUE(a && b);
  SessionForm* form = Form();
  session::MergeItem* row = form->FindMergeItem(L"row_a");
  ASSERT_NE(row, nullptr);
  ui::Control* close = row->FindSubControl(L"merge_item_close");
  ASSERT_NE(close, nullptr);
  close->SendEvent(ui::kEventClick);  // the row goes inside its own button's click
  EXPECT_EQ(form->FindMergeItem(L"row_a"), nullptr);
  EXPECT_EQ(session::SessionManager::GetInstance()->FindSessionBox("row_a"), nullptr);
  EXPECT_EQ(form->active_box(), b);
  EXPECT_EQ(form->SessionCount(), 1);
}

TEST_F(SessionFormTest, ClosingTheWindowWithSeveralAsksOnceAndConfirmingClosesAll) {
  for (const char* peer : {"close_a", "close_b", "close_c"}) ASSERT_NE(Open(peer), nullptr);
  SessionForm* form = Form();
  const ui::WindowHandle handle = form->GetHWND();
  form->Close();
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() != nullptr; }));
  shell_ui_test::Flush();
  EXPECT_TRUE(ui::IsWindow(handle)) << "held back while it asks";
  int boxes = 0;
  for (ui::WindowHandle h : ui::GetAllWindowHandles()) boxes += dynamic_cast<MsgBox*>(ui::Window::FromHandle(h)) ? 1 : 0;
  EXPECT_EQ(boxes, 1);
  FindNewestWindow<MsgBox>()->EndMsgBox(MB_YES);
  ASSERT_TRUE(RunUntil([&] { return !ui::IsWindow(handle); }));
  EXPECT_TRUE(session::SessionManager::GetInstance()->IsEmpty());
}

TEST_F(SessionFormTest, HistoryPagesTakeLabelsAndTheCellSaysMoreAllShownOrRetry) {
  SessionBox* box = Open("history_peer");
  ASSERT_NE(box, nullptr);
  // The first page, newest first: 20 messages; the newest two 4:59 apart, then 5:00.
  std::vector<nim::IMMessage> page;
  page.push_back(Received("history_peer", "p0", kT0 + 10 * kMin - 1000));
  page.push_back(Received("history_peer", "p1", kT0 + 5 * kMin));
  for (int i = 2; i < 20; ++i) page.push_back(Received("history_peer", "p" + std::to_string(i), kT0 - i * 1000));
  box->ShowMsgs(page, 200);
  ASSERT_EQ(Messages(box).size(), 20u);
  EXPECT_EQ(Messages(box).back().msg.client_msg_id_, "p0") << "oldest first";
  EXPECT_FALSE(TimeShown(Bubble(box, 19))) << "4:59 after p1";
  EXPECT_TRUE(TimeShown(Bubble(box, 18))) << "5:00 after p2";
  EXPECT_TRUE(TimeShown(Bubble(box, 0))) << "the oldest";
  EXPECT_EQ(Bubble(box, 0)->GetBoundMessage().client_msg_id_, "p19");
  ASSERT_NE(LoadMore(box), nullptr);
  EXPECT_TRUE(LoadMore(box)->IsEnabled());
  EXPECT_EQ(List(box)->GetItemAt(0)->GetName(), L"CELL_LOAD_MORE_MSG");

  // A failed page offers a retry and shows nothing.
  box->ShowMsgs({}, 408);
  EXPECT_EQ(Messages(box).size(), 20u);
  EXPECT_TRUE(LoadMore(box)->IsEnabled());
  EXPECT_EQ(LoadMore(box)->GetText(), L"加载失败，点击重试");

  // A short page: all shown, disabled, above the older messages.
  box->ShowMsgs({Received("history_peer", "old", kT0 - 3600000)}, 200);
  EXPECT_EQ(Messages(box).front().msg.client_msg_id_, "old");
  EXPECT_EQ(LoadMore(box)->GetText(), L"已显示全部消息");
  EXPECT_FALSE(LoadMore(box)->IsEnabled());
  EXPECT_EQ(List(box)->GetItemAt(0)->GetName(), L"CELL_LOAD_MORE_MSG");
  // The same message twice is shown once.
  box->AddNewMsg(Received("history_peer", "p0", kT0), false);
  EXPECT_EQ(Messages(box).size(), 21u);
}

TEST_F(SessionFormTest, AcknowledgementsSetTheStatesAndARefusalAddsOneLocalNotice) {
  SessionBox* box = Open("ack_peer");
  ASSERT_NE(box, nullptr);
  struct Case {
    int code;
    const wchar_t* mark;  // shown afterwards, or null for none
    int status;
  };
  const Case cases[] = {{200, nullptr, 6}, {10404, L"status_resend", 5}, {10200, L"status_resend", 9},
                        {408, L"status_resend", 5}, {7101, nullptr, 10}};
  for (const Case& c : cases) {
    box->SendText("text " + std::to_string(c.code));
    const size_t index = Messages(box).size() - 1;
    nim_comp::MsgBubbleItem* bubble = Bubble(box, index);
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(MarkShown(bubble, L"status_sending")) << c.code;
    const nim::IMMessage sent = bubble->GetBoundMessage();
    EXPECT_EQ(sent.msg_setting_.server_ext_["nameTo"].asString(), "name of ack_peer");
    box->OnSendMsgCallback(sent.client_msg_id_, c.code, kT0);
    bubble = Bubble(box, index);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(static_cast<int>(bubble->GetBoundMessage().status_), c.status) << c.code;
    EXPECT_FALSE(MarkShown(bubble, L"status_sending")) << c.code;
    if (c.mark) EXPECT_TRUE(MarkShown(bubble, c.mark)) << c.code;
  }
  ASSERT_EQ(Messages(box).size(), 6u) << "five texts and one notice";
  const nim::IMMessage tip = Newest(box)->GetBoundMessage();
  EXPECT_EQ(tip.type_, nim::kNIMMessageTypeTips);
  EXPECT_EQ(tip.status_, nim::kNIMMsgLogStatusRefused);
  EXPECT_EQ(tip.content_, "消息已发出，但被对方拒收了");
  // An acknowledgement of nothing shown changes nothing.
  box->OnSendMsgCallback("nobody", 200, kT0);
  EXPECT_EQ(Messages(box).size(), 6u);
}

TEST_F(SessionFormTest, ASuccessfulAcknowledgementGivesTheBubbleTheServicesTime) {
  SessionBox* box = Open("clock_peer");
  ASSERT_NE(box, nullptr);
  // The first send carries a label, the next ones (within 5 minutes) none; the service's
  // clock is a year behind this machine's, so a label showing the local time would differ.
  struct Case {
    int code;
    int64_t server_time;
    bool takes_it;  // the bubble's time becomes the server time
  };
  const Case cases[] = {{200, kT0, true}, {200, kT0 + kMin, true}, {200, 0, false}, {10404, kT0 + 2 * kMin, false},
                        {7101, kT0 + 3 * kMin, false}};
  for (const Case& c : cases) {
    box->SendText("clock " + std::to_string(c.code) + " " + std::to_string(c.server_time));
    size_t index = 0;
    for (size_t i = 0; i < Messages(box).size(); ++i) {
      if (Messages(box).at(i).msg.type_ == nim::kNIMMessageTypeText) index = i;
    }
    nim_comp::MsgBubbleItem* bubble = Bubble(box, index);
    ASSERT_NE(bubble, nullptr);
    const int64_t local = bubble->GetBoundMessage().timetag_;
    ASSERT_GT(local, kT0 + 300 * kMin) << "sent on this machine's clock";
    box->OnSendMsgCallback(bubble->GetBoundMessage().client_msg_id_, c.code, c.server_time);
    EXPECT_EQ(Bubble(box, index)->GetBoundMessage().timetag_, c.takes_it ? c.server_time : local)
        << c.code << " " << c.server_time;
  }
  ASSERT_TRUE(TimeShown(Bubble(box, 0)));
  auto* label = dynamic_cast<ui::Label*>(Bubble(box, 0)->FindSubControl(L"msg_time"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetText(), nim_comp::FormatMessageTime(kT0, false)) << "the label says the service's time";
  EXPECT_FALSE(TimeShown(Bubble(box, 1))) << "an acknowledgement shows no label that was not shown";
}

TEST_F(SessionFormTest, AnOpenConversationsMergeRowCountsWhatTheRecentSessionsCount) {
  SessionBox* a = Open("unread_a");
  SessionBox* b = Open("unread_b");
  ASSERT_TRUE(a && b);
  SessionForm* form = Form();
  // The recent sessions, their last messages found in a log of the test's own.
  ui::ListBox rows;
  session::SessionList list(&rows, [](const std::vector<std::string>& ids, const nim::MsgLog::QueryMsgsByIDsCallback& answer) {
    std::map<std::string, nim::IMMessage> found;
    for (const std::string& id : ids) found[id] = Received(id.substr(0, id.find('#')), id, kT0);
    answer(200, found);
  });
  const auto change = [&](const std::string& peer, int n, int unread) {
    nim::SessionData data;
    data.id_ = peer;
    data.msg_id_ = peer + "#" + std::to_string(n);
    data.msg_timetag_ = kT0 + n;
    data.unread_count_ = unread;
    data.command_ = kNIMSessionCommandAdd;
    data.msg_type_ = 0;
    data.msg_content_ = "hi";
    data.last_updated_msg_ = true;
    list.OnChangeCallback(200, data, unread);
  };
  const auto badge = [&](const wchar_t* peer) -> std::wstring {
    session::MergeItem* item = form->FindMergeItem(peer);
    if (!item) return L"<no row>";
    auto* label = dynamic_cast<ui::Label*>(item->FindSubControl(L"merge_item_unread"));
    if (!label) return L"<no badge>";
    return label->IsOwnVisible() ? label->GetText() : L"";
  };
  struct Step {
    const char* peer;
    int unread;
    const wchar_t* a;  // the badges afterwards ("" hidden)
    const wchar_t* b;
  };
  const Step steps[] = {
      {"unread_a", 1, L"1", L""},   {"unread_a", 3, L"3", L""},     {"unread_b", 2, L"3", L"2"},
      {"unread_a", 120, L"99+", L"2"}, {"unread_c", 5, L"99+", L"2"},  // no conversation of c: no row
  };
  int n = 0;
  for (const Step& step : steps) {
    change(step.peer, ++n, step.unread);
    EXPECT_EQ(badge(L"unread_a"), step.a) << step.peer << " " << step.unread;
    EXPECT_EQ(badge(L"unread_b"), step.b) << step.peer << " " << step.unread;
  }
  EXPECT_EQ(form->FindMergeItem(L"unread_c"), nullptr);
  // Read (the conversation seen): the row and the badge go back to none.
  list.ResetUnreadCount("unread_a");
  EXPECT_EQ(badge(L"unread_a"), L"");
  EXPECT_EQ(form->FindMergeItem(L"unread_a")->GetUnread(), 0);
  EXPECT_EQ(badge(L"unread_b"), L"2");

  // With the window in front, a message of the conversation on show is read as it comes;
  // the other one's still counts.
  form->ActivateWindow();
  ASSERT_TRUE(RunUntil([&] { return session::SessionManager::GetInstance()->IsSessionWindowActive("unread_b"); }));
  change("unread_b", ++n, 3);
  EXPECT_EQ(list.GetUnreadCount("unread_b"), 0);
  EXPECT_EQ(badge(L"unread_b"), L"");
  change("unread_a", ++n, 1);
  EXPECT_EQ(list.GetUnreadCount("unread_a"), 1);
  EXPECT_EQ(badge(L"unread_a"), L"1");
}

TEST_F(SessionFormTest, TheBoxFindsTheOnlineStateLabelAndTheMessagesFrameAndLeavesThemAsTheSkinHasThem) {
  SessionBox* box = Open("frame_peer");
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->online_state_label(), nullptr);
  EXPECT_EQ(box->online_state_label()->GetText(), L"") << "no online state is subscribed to";
  EXPECT_TRUE(box->online_state_label()->IsOwnVisible());
  ASSERT_NE(box->msg_content(), nullptr);
  EXPECT_EQ(List(box)->GetParent(), box->msg_content()) << "the frame around the messages";
  EXPECT_TRUE(box->msg_content()->IsOwnVisible());
}

TEST_F(SessionFormTest, AFailedMessageIsResentWithItsClientIdAndTheResendFlag) {
  SessionBox* box = Open("resend_peer");
  ASSERT_NE(box, nullptr);
  box->SendText("again");
  nim_comp::MsgBubbleItem* bubble = Newest(box);
  ASSERT_NE(bubble, nullptr);
  const std::string id = bubble->GetBoundMessage().client_msg_id_;
  box->OnSendMsgCallback(id, 10404, 0);
  bubble = Newest(box);
  ASSERT_TRUE(MarkShown(bubble, L"status_resend"));
  EXPECT_FALSE(bubble->GetBoundMessage().msg_setting_.resend_flag_.value_or(true));
  // The bubble's resend action, as its mark's click raises it.
  bubble->SendEvent(ui::kEventNotify, nim_comp::kBubbleActionResend, 0);
  ASSERT_EQ(Messages(box).size(), 1u) << "the same bubble, no new message";
  bubble = Newest(box);
  const nim::IMMessage resent = bubble->GetBoundMessage();
  EXPECT_EQ(resent.client_msg_id_, id);
  EXPECT_EQ(resent.status_, nim::kNIMMsgLogStatusSending);
  EXPECT_TRUE(MarkShown(bubble, L"status_sending"));
}

TEST_F(SessionFormTest, ANamelessPeerIsNamedByHisAccountInWhatIsSent) {
  SessionBox* box = dynamic_cast<SessionBox*>(session::SessionManager::GetInstance()->CreateSessionBox(
      nim::kNIMSessionTypeP2P, SessionPeerInfo{"nameless_peer", "", ""}));
  ASSERT_NE(box, nullptr);
  box->SendText("hello");
  const Json::Value ext = Messages(box).back().msg.msg_setting_.server_ext_;
  EXPECT_FALSE(ext["nameTo"].asString().empty());
  EXPECT_EQ(box->title(), L"nameless_peer");
}

TEST_F(SessionFormTest, SendingSendsTheTextsAndKeepsAPictureWithANotice) {
  SessionBox* box = Open("send_peer");
  ASSERT_NE(box, nullptr);
  ui::RichEdit* input = box->input();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->GetLimitText(), 5000);

  // Blank: nothing sent, the empty-input box.
  ui::testing::TypeText(input, L"  \r\n ");
  box->DoBtnSend();
  EXPECT_TRUE(Messages(box).empty());
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() != nullptr; }));
  FindNewestWindow<MsgBox>()->EndMsgBox(MB_NO);
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() == nullptr; }));

  // A text and a picture: the text goes, the picture stays with the notice.
  input->SetText(L"");
  ui::testing::TypeText(input, L"first ");
  const std::wstring picture =
      nbase::UTF8ToWide(talvo_test::SourceDir() + "/resources/themes/default/public/app_icon.png");
  ASSERT_TRUE(nim_comp::InsertImage(input, picture, nullptr));
  box->DoBtnSend();
  ASSERT_EQ(Messages(box).size(), 1u);
  EXPECT_EQ(Messages(box).back().msg.content_, "first ") << "sent untrimmed";
  EXPECT_EQ(input->GetObjectPositions(0, -1).size(), 1u) << "the picture stays";
  EXPECT_EQ(input->GetTextLength(), 1) << "only the picture is left";
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<nim_comp::Toast>() != nullptr; }));
  bool unsent = false;
  box->CheckUnsentContent(unsent);
  EXPECT_TRUE(unsent) << "the picture counts as unsent";
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() != nullptr; }));
  FindNewestWindow<MsgBox>()->EndMsgBox(MB_NO);
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() == nullptr; }));
  if (auto* toast = FindNewestWindow<nim_comp::Toast>()) toast->DestroyWindow();
}

TEST_F(SessionFormTest, AMessageWithNoWindowOpensItMinimisedAskingAttention) {
  ASSERT_EQ(Form(), nullptr);
  session::SessionManager::GetInstance()->AddNewMsg(Received("new_peer", "n1", kT0));
  SessionForm* form = Form();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->IsMinimized());
  EXPECT_TRUE(form->IsAskingAttention());
  auto* box = dynamic_cast<SessionBox*>(session::SessionManager::GetInstance()->FindSessionBox("new_peer"));
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(Messages(box).size(), 1u);
  EXPECT_EQ(box->title(), L"name of new_peer");
  EXPECT_EQ(List(box)->GetItemAt(0)->GetName(), L"CELL_LOAD_MORE_MSG") << "history only when asked";
  // A second peer's message joins the same window.
  session::SessionManager::GetInstance()->AddNewMsg(Received("other_peer", "n2", kT0));
  EXPECT_EQ(Form(), form);
  EXPECT_EQ(form->SessionCount(), 2);
}

// A wheel turn up over the middle of the control, to the widget there, as Qt hands it on.
void WheelUpOver(ui::Control* control) {
  QWidget* top = ui::internal::WindowClientWidget(control->GetWindow());
  const ui::UiRect& rc = control->GetPos();
  const QPoint client((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  QWidget* target = top->childAt(client);
  if (!target) target = top;
  const QPointF local(target->mapFrom(top, client));
  QWheelEvent event(local, top->mapToGlobal(QPointF(client)), QPoint(), QPoint(0, QWheelEvent::DefaultDeltasPerStep),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

TEST_F(SessionFormTest, TheWheelOverATextBubbleOrAnAvatarScrollsTheConversation) {
  SessionBox* box = Open("wheel_peer");
  ASSERT_NE(box, nullptr);
  std::vector<nim::IMMessage> page;
  for (int i = 0; i < 20; ++i) {
    page.push_back(Received("wheel_peer", "w" + std::to_string(i), kT0 - i * 1000,
                            "第" + std::to_string(i) + "条：今天过得怎么样？一起去看看新开的那家店吧"));
  }
  box->ShowMsgs(page, 200);
  ui::ListBox* list = List(box);
  const char* targets[] = {"text", "avatar"};
  for (const char* target : targets) {
    SCOPED_TRACE(target);
    Form()->ArrangeNow();
    list->ScrollToEnd();
    Form()->ArrangeNow();
    ASSERT_GT(list->GetScrollRange().cy, 0);
    const int before = list->GetScrollPos().cy;
    ASSERT_GT(before, 0);
    // The newest bubble, at the bottom of the list and so in view.
    nim_comp::MsgBubbleItem* bubble = Newest(box);
    ui::Control* over = std::string(target) == "text" ? static_cast<ui::Control*>(
                                                             dynamic_cast<nim_comp::MsgBubbleText*>(bubble)->text_edit())
                                                       : bubble->FindSubControl(L"msg_header_button");
    ASSERT_NE(over, nullptr);
    ASSERT_TRUE(over->IsVisible());
    WheelUpOver(over);
    shell_ui_test::Flush();
    EXPECT_LT(list->GetScrollPos().cy, before) << "the wheel scrolls the conversation up";
  }
}

}  // namespace

namespace {

// The topmost made bubble standing wholly below the list's top.
nim_comp::MsgBubbleItem* TopBubble(ui::ListBox* list) {
  nim_comp::MsgBubbleItem* found = nullptr;
  for (size_t i = 0; i < list->GetCount(); ++i) {
    auto* bubble = dynamic_cast<nim_comp::MsgBubbleItem*>(list->GetItemAt(i));
    if (!bubble || list->GetRowIndex(bubble) < 0 || bubble->IsParked() || bubble->GetPos().top < list->GetPos().top) continue;
    if (!found || bubble->GetPos().top < found->GetPos().top) found = bubble;
  }
  return found;
}

size_t MadeBubbles(ui::ListBox* list) {
  size_t made = 0;
  for (size_t i = 0; i < list->GetCount(); ++i) made += dynamic_cast<nim_comp::MsgBubbleItem*>(list->GetItemAt(i)) ? 1 : 0;
  return made;
}

}  // namespace

TEST_F(SessionFormTest, ALongHistoryMakesBubblesOnlyInViewAndEachPageKeepsTheViewOnItsMessages) {
  SessionBox* box = Open("long_peer");
  ASSERT_NE(box, nullptr);
  Form()->ShowWindow(true, true);
  ui::ListBox* list = List(box);
  const auto page_of = [](int page) {
    std::vector<nim::IMMessage> msgs;  // newest first, a label every fifth
    for (int i = 0; i < 20; ++i) {
      const int n = page * 20 + i;
      msgs.push_back(Received("long_peer", "m" + std::to_string(n), kT0 - n * 2 * kMin,
                              n % 3 ? "短" : "一条长一些的消息，写到要换行为止：今天过得怎么样？一起去看看新开的那家店吧"));
    }
    return msgs;
  };
  box->ShowMsgs(page_of(0), 200);
  Form()->ArrangeNow();
  EXPECT_TRUE(list->IsAtEnd());
  ASSERT_NE(box->MadeBubble("m0"), nullptr) << "the newest in view";
  for (int page = 1; page <= 15; ++page) {
    SCOPED_TRACE(page);
    nim_comp::MsgBubbleItem* top = TopBubble(list);
    ASSERT_NE(top, nullptr);
    const std::string id = top->GetBoundMessage().client_msg_id_;
    const int at = top->GetPos().top;
    box->ShowMsgs(page_of(page), 200);
    Form()->ArrangeNow();
    nim_comp::MsgBubbleItem* after = box->MadeBubble(id);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetPos().top, at + ui::DpiManager::GetInstance()->ScaleInt(50))
        << "the page goes in above; its newest peeks in at the top";
  }
  EXPECT_EQ(Messages(box).size(), 320u);
  EXPECT_LT(MadeBubbles(list), 30u) << "bubbles only for the rows in view and a margin";
  // Every row shows its own message, made as it comes into view, scrolled anywhere.
  for (const size_t index : {size_t{0}, size_t{160}, size_t{319}}) {
    nim_comp::MsgBubbleItem* bubble = Bubble(box, index);
    ASSERT_NE(bubble, nullptr) << index;
    EXPECT_EQ(bubble->GetBoundMessage().client_msg_id_, Messages(box).at(index).msg.client_msg_id_);
    EXPECT_EQ(TimeShown(bubble), Messages(box).at(index).show_time) << index;
  }
  // Deleted from its bubble's menu: the row goes, its bubble shows another message.
  nim_comp::MsgBubbleItem* doomed = Bubble(box, 160);
  const std::string doomed_id = doomed->GetBoundMessage().client_msg_id_;
  doomed->RequestDelete();
  EXPECT_EQ(Messages(box).size(), 319u);
  EXPECT_FALSE(Messages(box).Find(doomed_id).has_value());
  Form()->ArrangeNow();
  EXPECT_EQ(box->MadeBubble(doomed_id), nullptr);
  EXPECT_EQ(Bubble(box, 160)->GetBoundMessage().client_msg_id_, Messages(box).at(160).msg.client_msg_id_);
}

// A message coming in while the conversation is at its end moves what the list painted: only
// the band it uncovers (the new bubble's row and the gap above it) is painted, and the window
// shows what painting it all again shows.
TEST_F(SessionFormTest, AMessageComingInAtTheEndPaintsOnlyTheBandItUncovers) {
  constexpr int kBarRoom = 16;  // the list's scroll bar and then some
  SessionBox* box = Open("band_peer");
  ASSERT_NE(box, nullptr);
  SessionForm* form = Form();
  form->ShowWindow(true, true);
  std::vector<nim::IMMessage> page;
  for (int i = 0; i < 20; ++i) {
    page.push_back(Received("band_peer", "b" + std::to_string(i), kT0 - i * 1000,
                            i % 3 ? "短" : "一条长一些的消息，写到要换行为止：今天过得怎么样？一起去看看新开的那家店吧"));
  }
  box->ShowMsgs(page, 200);
  ui::ListBox* list = List(box);
  list->ScrollToEnd();
  ui_test::SettlePaint(form);
  ASSERT_TRUE(list->IsAtEnd());
  const ui::UiRect pos = list->GetPos();
  const QRect rows(pos.left, pos.top, pos.GetWidth() - kBarRoom, pos.GetHeight());
  const char* texts[] = {"在吗", "一条长一些的回复，也要换行才放得下：好呀，那就明天下午三点在门口见吧，不见不散", "好"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(texts[i]);
    ui_test::PaintedArea painted(form);
    session::SessionManager::GetInstance()->AddNewMsg(
        Received("band_peer", "n" + std::to_string(i), kT0 + (i + 1) * 1000, texts[i]));
    ASSERT_TRUE(ui::testing::WaitFor([&] { return painted.Touches(pos); }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(list->IsAtEnd());
    const size_t newest = Messages(box).size() - 1;
    const ui::Control* bubble = list->GetRowControl(newest);
    ASSERT_NE(bubble, nullptr);
    const int band_height = list->GetRowHeightAt(newest) + ui::DpiManager::GetInstance()->ScaleInt(6);  // childmargin
    const QRegion band = QRegion(rows.left(), rows.bottom() - band_height + 1, rows.width(), band_height) +
                         (ui::internal::ToQRect(bubble->GetPos()) & rows);
    const QRegion in_rows = painted.region() & rows;
    EXPECT_TRUE((band - in_rows).isEmpty()) << "the band painted";
    EXPECT_TRUE((in_rows - band).isEmpty())
        << "painted beyond the band: " << (in_rows - band).boundingRect().height() << " px high, the band "
        << band_height;
    EXPECT_EQ(ui_test::ShownPicture(form), ui_test::RepaintedPicture(form));
  }
}
