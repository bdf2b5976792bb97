// Private chat through the real program (the demo user in the lobby) with im_peer clients as
// the other people, against a real talvo-service: a message with no window open opens the
// conversation window minimised asking attention; the recent session's row, its unread badge
// showing, opens it and the badge goes; texts with
// face tags and a sticker from the picker reach the peer in order naming him; acknowledgements
// clear the sending marks; the peer's receipt marks only the newest own message; a peer who
// blacks the user refuses his text with one local notice and nothing reaches him; 45 messages
// come back 20, 20 and 5 a page, then "all shown"; a time label 5:00 after the message before,
// none at 4:59 (the service stamping given times); three conversations share the window with
// its merge list, Ctrl+Tab goes round them, Escape asks about unsent text, closing asks once; a
// send the service never answers fails, and sent again it reaches the peer once; a followed
// user's homepage opens the conversation in front, and what is sent names her as it showed.
#include <gtest/gtest.h>

#include <json/json.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/im/im_peer_client.h"
#include "e2e/lobby/lobby_e2e_support.h"
#include "platform/nim/protocol/im_link_protocol.h"

namespace lobby_e2e {
namespace {

using talvo_test::ImPeer;
using talvo_test::TalvoDriver;

constexpr char kForm[] = "SessionForm";
constexpr char kPeerMobile[] = "13800000003";
constexpr char kPeerName[] = "阿澈";

class LobbyChatE2eTest : public LobbyE2eTest {
 protected:
  void SetUp() override { service_->ExportClientEnvironment(); }
  void TearDown() override {
    service_->Resume();  // a test stopped while the service was paused leaves it answering
    service_->Ctl({"black", kPeerMobile, ServiceFixture::kDemoMobile, "0"});
    LobbyE2eTest::TearDown();
  }

  // The conversation shows the burst's texts "burst {oldest}" to "burst {newest}" and none
  // older: both ends found in the list (which makes bubbles only for the rows in view, so each
  // is revealed by the wheel), the one before the oldest found nowhere.
  ::testing::AssertionResult ShowsBurst(int oldest, int newest) {
    const talvo_test::ControlRef text{kForm, "text", -1, "msg_list"};
    for (const int n : {oldest, newest}) {
      const std::string wanted = "burst " + std::to_string(n);
      if (!talvo_test::WaitUntil([&] { return driver().RevealRow(text, wanted).has_value(); }, TalvoDriver::kDefaultWait))
        return ::testing::AssertionFailure() << "\"" << wanted << "\" not shown: " << driver().last_error();
    }
    if (oldest > 0 && driver().RevealRow(text, "burst " + std::to_string(oldest - 1)))
      return ::testing::AssertionFailure() << "\"burst " << oldest - 1 << "\" shown too";
    return ::testing::AssertionSuccess();
  }
  // A mark of the bubble of that message, shown or not.
  ::testing::AssertionResult Mark(const std::string& msg_id, const std::string& mark, bool shown) {
    return driver().WaitForVisible({kForm, mark, -1, msg_id}, shown);
  }
  // The place of the peer's row among the lobby's recent sessions, shown; -1 for none.
  int SessionRow(const std::string& name) {
    if (!Click("im_option") || !Click("btn_session_list")) return -1;
    int nth = -1;
    talvo_test::WaitUntil([&] {
      const auto names = driver().Controls({kLobby, "label_name", -1, "session_list"});
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].text == name && names[i].visible) nth = static_cast<int>(i);
      }
      return nth >= 0;
    }, TalvoDriver::kDefaultWait);
    return nth;
  }
  // The peer's recent-session row in the lobby, double-clicked.
  ::testing::AssertionResult OpenFromSessionRow(const std::string& name) {
    const int nth = SessionRow(name);
    if (nth < 0) return ::testing::AssertionFailure() << "no session row of " << name;
    return driver().DoubleClick({kLobby, "label_name", nth, "session_list"});
  }
  // Scrolls the messages to their top, where the load-more cell is, and clicks its button.
  ::testing::AssertionResult LoadMore() {
    if (auto enabled = driver().WaitForEnabled({kForm, "CELL_BTN_LOAD_MORE_MSG"}, true); !enabled) return enabled;
    if (auto wheeled = driver().Wheel({kForm, "msg_list"}, -60); !wheeled) return wheeled;
    return driver().Click({kForm, "CELL_BTN_LOAD_MORE_MSG"});
  }
  ::testing::AssertionResult SendFromInput(const std::string& text) {
    if (auto typed = driver().Type({kForm, "input_edit"}, text); !typed) return typed;
    return driver().PressKeys({kForm, "input_edit"}, {"Return"});
  }
  ::testing::AssertionResult WindowState(const std::function<bool(const talvo_test::WindowInfo&)>& wanted,
                                         const std::string& what) {
    if (talvo_test::WaitUntil([&] {
          const auto w = driver().Window(kForm);
          return w && wanted(*w);
        }, TalvoDriver::kDefaultWait)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the conversation window is not " << what;
  }
};

TEST_F(LobbyChatE2eTest, AMessageOpensTheWindowMinimisedAndTheyChatWithAcksReceiptsAndARefusal) {
  LogInToLobby();
  const std::string me = ProgramAccount();
  ASSERT_FALSE(me.empty());
  ImPeer peer;
  const std::string peer_id = peer.LogIn(kPeerMobile);
  ASSERT_FALSE(peer_id.empty()) << peer.Transcript();

  const std::string first = peer.Ask("send " + me + " text 在吗", "sent")["id"].asString();
  ASSERT_TRUE(driver().WaitForWindow(kForm));
  ASSERT_TRUE(WindowState([](const auto& w) { return w.minimized && w.attention; }, "minimised asking attention"));
  ASSERT_TRUE(driver().WaitForControl({kForm, "msg_header_button", -1, first}, [](const auto&) { return true; },
                                      "the peer's bubble"));

  // The session's row shows the unread message; opening it brings the window forward, ends
  // its attention and reads the session.
  const int row = SessionRow(kPeerName);
  ASSERT_GE(row, 0);
  ASSERT_TRUE(driver().WaitForText({kLobby, "label_unread", row, "session_list"}, "1"));
  ASSERT_TRUE(driver().WaitForVisible({kLobby, "box_unread", row, "session_list"}, true));
  ASSERT_TRUE(OpenFromSessionRow(kPeerName));
  ASSERT_TRUE(WindowState([](const auto& w) { return !w.minimized && !w.attention; }, "restored"));
  EXPECT_TRUE(driver().WaitForVisible({kLobby, "box_unread", SessionRow(kPeerName), "session_list"}, false));
  ASSERT_TRUE(driver().WaitForText({kForm, "label_title"}, kPeerName));

  // A text with a face tag, then a sticker from the picker: in order, naming the peer.
  ASSERT_TRUE(SendFromInput("你好[大笑]"));
  ASSERT_TRUE(driver().Click({kForm, "btn_face"}));
  ASSERT_TRUE(driver().WaitForWindow("EmojiForm"));
  ASSERT_TRUE(driver().Click({"EmojiForm", "sticker_op_ajmd"}));
  ASSERT_TRUE(driver().Click({"EmojiForm", "sticker", 0, "sticker_ajmd"}));
  const auto got = peer.Messages("receive", 2);
  ASSERT_EQ(got.size(), 2u) << peer.Transcript();
  EXPECT_EQ(got[0]["body"].asString(), "你好[大笑]");
  EXPECT_EQ(got[1]["type"].asInt(), 100);
  Json::Value attach;
  ASSERT_TRUE(Json::Reader().parse(got[1]["attach"].asString(), attach));
  EXPECT_EQ(attach["type"].asInt(), 3);
  EXPECT_EQ(attach["data"]["catalog"].asString(), "ajmd");
  for (const auto& m : got) {
    Json::Value ext;
    ASSERT_TRUE(Json::Reader().parse(m["ext"].isString() ? m["ext"].asString() : m["ext"].toStyledString(), ext));
    EXPECT_EQ(ext["nameTo"].asString(), kPeerName);
  }
  const std::string text_id = got[0]["id"].asString();
  const std::string sticker_id = got[1]["id"].asString();
  for (const std::string& id : {text_id, sticker_id}) ASSERT_TRUE(Mark(id, "status_sending", false)) << id;

  // The peer reads: only the newest own message shows the mark.
  EXPECT_EQ(peer.Ask("receipt " + me, "receipt_sent")["code"].asInt(), 200);
  ASSERT_TRUE(Mark(sticker_id, "status_receipt", true));
  EXPECT_TRUE(Mark(text_id, "status_receipt", false));

  // Blacked: the text is refused with one notice, and nothing reaches the peer.
  ASSERT_EQ(service_->Ctl({"black", kPeerMobile, ServiceFixture::kDemoMobile, "1"}), 0);
  ASSERT_TRUE(SendFromInput("还在吗"));
  ASSERT_TRUE(driver().WaitForText({kForm, "notice_text"}, "消息已发出，但被对方拒收了"));
  ASSERT_EQ(service_->Ctl({"black", kPeerMobile, ServiceFixture::kDemoMobile, "0"}), 0);
  ASSERT_TRUE(SendFromInput("好的"));
  const auto after = peer.Messages("receive", 1);
  ASSERT_EQ(after.size(), 1u) << peer.Transcript();
  EXPECT_EQ(after[0]["body"].asString(), "好的") << "the refused text never came";
  EXPECT_EQ(driver().Controls({kForm, "notice_text"}).size(), 1u) << "one notice";
}

TEST_F(LobbyChatE2eTest, AFollowedUsersHomepageOpensTheConversationInFrontAndHisNameTravels) {
  LogInToLobby();
  ASSERT_FALSE(ProgramAccount().empty());
  // A peer of this test's own: Alice, the first the demo user follows.
  ImPeer peer;
  const std::string alice = peer.LogIn("13700000101");
  ASSERT_FALSE(alice.empty()) << peer.Transcript();

  ASSERT_TRUE(Click("im_option"));
  ASSERT_TRUE(Click("btn_follow_list"));
  const talvo_test::ControlRef row{kLobby, "nickName", 0, "follow_list"};
  ASSERT_TRUE(driver().WaitForText(row, "Alice"));
  ASSERT_TRUE(driver().DoubleClick(row));
  ASSERT_TRUE(driver().WaitForWindow("UserHomepageForm"));
  ASSERT_TRUE(driver().WaitForText({"UserHomepageForm", "nickname"}, "Alice"));
  ASSERT_TRUE(driver().WaitForClickable({"UserHomepageForm", "chat"}));
  ASSERT_TRUE(driver().Click({"UserHomepageForm", "chat"}));

  // The conversation opens in front, with her history asked for (none: all shown).
  ASSERT_TRUE(driver().WaitForWindow(kForm));
  ASSERT_TRUE(WindowState([](const auto& w) { return !w.minimized && w.visible; }, "shown in front"));
  ASSERT_TRUE(driver().WaitForText({kForm, "label_title"}, "Alice"));
  ASSERT_TRUE(driver().WaitForText({kForm, "CELL_BTN_LOAD_MORE_MSG"}, "已显示全部消息"));
  ASSERT_TRUE(SendFromInput("你好 Alice"));
  const auto got = peer.Messages("receive", 1);
  ASSERT_EQ(got.size(), 1u) << peer.Transcript();
  EXPECT_EQ(got[0]["body"].asString(), "你好 Alice");
  Json::Value ext;
  ASSERT_TRUE(Json::Reader().parse(got[0]["ext"].isString() ? got[0]["ext"].asString() : got[0]["ext"].toStyledString(),
                                   ext));
  EXPECT_EQ(ext["nameTo"].asString(), "Alice") << "the name the homepage showed";
  EXPECT_TRUE(Mark(got[0]["id"].asString(), "status_sending", false)) << "acknowledged";
}

TEST_F(LobbyChatE2eTest, FortyFiveMessagesComeBackTwentyTwentyAndFiveThenAllShown) {
  LogInToLobby();
  const std::string me = ProgramAccount();
  ASSERT_FALSE(me.empty());
  // A peer of this test's own: the service keeps what other tests exchanged.
  ImPeer peer;
  const std::string account = peer.LogIn("13800000008");
  ASSERT_FALSE(account.empty()) << peer.Transcript();
  peer.Send("burst " + me + " 45");
  ASSERT_FALSE(peer.WaitFor("burst").isNull());
  ASSERT_TRUE(driver().WaitForWindow(kForm));
  ASSERT_TRUE(ShowsBurst(0, 44)) << "each live message shown as it came";
  // Closed and opened again from the row: the history, a page at a time.
  ASSERT_TRUE(driver().CloseWindow(kForm));
  ASSERT_TRUE(driver().WaitForWindowGone(kForm));
  ASSERT_TRUE(OpenFromSessionRow("晚安姐姐"));
  ASSERT_TRUE(driver().WaitForWindow(kForm));
  ASSERT_TRUE(ShowsBurst(25, 44));
  ASSERT_TRUE(LoadMore());
  ASSERT_TRUE(ShowsBurst(5, 44));
  ASSERT_TRUE(LoadMore());
  ASSERT_TRUE(ShowsBurst(0, 44));
  ASSERT_TRUE(driver().WaitForText({kForm, "CELL_BTN_LOAD_MORE_MSG"}, "已显示全部消息"));
  EXPECT_TRUE(driver().WaitForEnabled({kForm, "CELL_BTN_LOAD_MORE_MSG"}, false));
}

// Three messages the service stamps at given times: the first shows its time, the second,
// 4:59.999 later, none, the third, 5:00 after the second, its own.
TEST_F(LobbyChatE2eTest, ATimeLabelComesFiveMinutesAfterTheMessageBeforeNotAtFourFiftyNine) {
  LogInToLobby();
  const std::string me = ProgramAccount();
  ASSERT_FALSE(me.empty());
  constexpr char kFrom[] = "13800000012";  // no other test of this program writes as him
  const int64_t t0 = 1765000000000;
  const struct {
    const char* id;
    int64_t at;
    bool label;
  } messages[] = {{"label-first", t0, true}, {"label-4:59", t0 + 299999, false}, {"label-5:00", t0 + 599999, true}};
  for (const char* bad : {"0", "-5", "12x", ""}) {
    EXPECT_NE(service_->Ctl({"message-at", kFrom, bad, "{}"}), 0) << "time \"" << bad << "\" refused";
  }
  for (const auto& m : messages) {
    Json::Value ext(Json::objectValue);
    ext["name"] = "标签测试";
    ext["avatar"] = "";
    ext["nameTo"] = "me";
    ext["avatarTo"] = "";
    Json::Value msg(Json::objectValue);
    msg["to_accid"] = me;
    msg["msg_type"] = 0;
    msg["msg_body"] = std::string("时间 ") + m.id;
    msg["client_msg_id"] = m.id;
    msg["server_ext"] = Json::writeString(Json::StreamWriterBuilder(), ext);
    std::string output;
    ASSERT_EQ(service_->Ctl({"message-at", kFrom, std::to_string(m.at), Json::writeString(Json::StreamWriterBuilder(), msg)},
                            &output),
              0)
        << output;
  }
  ASSERT_TRUE(driver().WaitForWindow(kForm));
  for (const auto& m : messages) {
    SCOPED_TRACE(m.id);
    ASSERT_TRUE(driver().WaitForControl({kForm, "msg_header_button", -1, m.id}, [](const auto&) { return true; },
                                        "the message's bubble"));
    EXPECT_TRUE(driver().WaitForVisible({kForm, "msg_time", -1, m.id}, m.label));
  }
}

TEST_F(LobbyChatE2eTest, ThreeConversationsShareTheWindowWithItsMergeListKeysAndOneQuestionOnClose) {
  LogInToLobby();
  const std::string me = ProgramAccount();
  ASSERT_FALSE(me.empty());
  std::vector<std::unique_ptr<ImPeer>> peers;
  for (const char* mobile : {"13800000003", "13800000006", "13800000007"}) {
    peers.push_back(std::make_unique<ImPeer>());
    ASSERT_FALSE(peers.back()->LogIn(mobile).empty()) << peers.back()->Transcript();
    peers.back()->Ask("send " + me + " text 来自 " + mobile, "sent");
    if (peers.size() == 1) ASSERT_TRUE(driver().WaitForWindow(kForm));
  }
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return driver().Controls({kForm, "merge_item_name"}).size() == 3; },
                                    TalvoDriver::kDefaultWait));
  ASSERT_TRUE(driver().WaitForVisible({kForm, "merge_list"}, true));
  const auto list = driver().Control({kForm, "merge_list"});
  ASSERT_TRUE(WindowState([&](const auto& w) { return w.rect.width >= 550 + list->rect.width; }, "wider by the list"));

  ASSERT_TRUE(OpenFromSessionRow(kPeerName));
  ASSERT_TRUE(WindowState([](const auto& w) { return !w.minimized; }, "restored"));
  const std::string before = driver().Window(kForm)->title;
  ASSERT_TRUE(driver().PressKeys({kForm, ""}, {"Ctrl+Tab"}));
  ASSERT_TRUE(WindowState([&](const auto& w) { return w.title != before; }, "showing the next conversation"));

  // Escape with unsent text asks; "取消" keeps all three.
  ASSERT_TRUE(driver().Type({kForm, "input_edit"}, "没写完"));
  ASSERT_TRUE(driver().PressKeys({kForm, ""}, {"Escape"}));
  ASSERT_TRUE(driver().WaitForMsgBox("还有消息没有发送，确定要关闭吗？"));
  ASSERT_TRUE(driver().AnswerMsgBox(TalvoDriver::kMsgBoxNo));
  EXPECT_EQ(driver().Controls({kForm, "merge_item_name"}).size(), 3u);

  // Closing the window asks once; "确定" closes every conversation and the window.
  ASSERT_TRUE(driver().CloseWindow(kForm));
  ASSERT_TRUE(driver().WaitForMsgBox("确定要关闭全部会话吗？"));
  ASSERT_TRUE(driver().AnswerMsgBox(TalvoDriver::kMsgBoxYes));
  ASSERT_TRUE(driver().WaitForWindowGone(kForm));
}

TEST_F(LobbyChatE2eTest, ASendTheServiceNeverAnswersFailsAndItsResendArrivesOnce) {
  LogInToLobby();
  const std::string me = ProgramAccount();
  ASSERT_FALSE(me.empty());
  // A peer of this test's own.
  ImPeer peer;
  ASSERT_FALSE(peer.LogIn("13800000009").empty()) << peer.Transcript();
  peer.Ask("send " + me + " text 上线了吗", "sent");
  ASSERT_TRUE(driver().WaitForWindow(kForm));
  ASSERT_TRUE(OpenFromSessionRow("开黑队长"));
  ASSERT_TRUE(WindowState([](const auto& w) { return !w.minimized; }, "restored"));

  // The service answers nothing: no acknowledgement in time, the send failed.
  service_->Pause();
  ASSERT_TRUE(SendFromInput("听得到吗"));
  int failed = -1;
  const bool marked = talvo_test::WaitUntil([&] {
    const auto marks = driver().Controls({kForm, "status_resend"});
    for (std::size_t i = 0; i < marks.size(); ++i) {
      if (marks[i].visible) failed = static_cast<int>(i);
    }
    return failed >= 0;
  }, TalvoDriver::kDefaultWait);
  service_->Resume();
  ASSERT_TRUE(marked) << "no failed mark";

  // Sent again: it reaches the peer once, whatever became of the first try.
  ASSERT_TRUE(driver().Click({kForm, "status_resend", failed}));
  const auto got = peer.Messages("receive", 1, std::chrono::seconds(60));
  ASSERT_EQ(got.size(), 1u) << peer.Transcript();
  EXPECT_EQ(got[0]["body"].asString(), "听得到吗");
  ASSERT_TRUE(talvo_test::WaitUntil([&] {
    for (const auto& m : driver().Controls({kForm, "status_resend"})) {
      if (m.visible) return false;
    }
    return true;
  }, TalvoDriver::kDefaultWait)) << "acknowledged";
  ASSERT_TRUE(SendFromInput("收到"));
  const auto next = peer.Messages("receive", 1, std::chrono::seconds(60));
  ASSERT_EQ(next.size(), 1u) << peer.Transcript();
  EXPECT_EQ(next[0]["body"].asString(), "收到") << "the failed text came once";
}

}  // namespace
}  // namespace lobby_e2e
