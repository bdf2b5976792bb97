// The bridge from the chat-room callbacks to the room window: which events reach it, on which
// thread, with which texts; what belongs to another room or to no window; and a window's detach
// against a delivery in progress on the SDK thread.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "room_session_test_env.h"
#include "ruzerazo/session/room_window_link.h"
#include "ruzerazo/session/ruzerazo_sdk_callback.h"

namespace room_session_test {
namespace {

using talvo_test::RunOnUi;
using talvo_test::TestRoomWindow;
using talvo_test::WaitUntil;

// Calls the static functions of RuzeRazoSdkCallback as the SDK would and checks what a recording
// test window receives. SetUp creates the window and joins kRoom; events for kOtherRoom must be
// filtered out. Enter, exit, notification and link events reach the window on the UI thread, so
// tests call Flush before reading them, while messages and acks arrive on the calling thread
// before the call returns. The attached window and the in-room flag are state that the callbacks
// and the tests share.
constexpr int64_t kOtherRoom = 5000000001;

class RoomBridgeTest : public RoomSessionTest {
 protected:
  void SetUp() override {
    RoomSessionTest::SetUp();
    // Created before the join, so that the window is there to record the error the join ends with.
    window_ = std::make_unique<TestRoomWindow>();
    Join(Room(kRoom, "0"));  // the current room, stopped at the voice step
    // Waiting here keeps the join's own events from arriving in the middle of a test.
    ASSERT_TRUE(window_->WaitFor("error"));
  }
  void TearDown() override {
    // The window goes before the session environment it was created in, the reverse of SetUp.
    window_.reset();
    RoomSessionTest::TearDown();
  }
  // Waits until everything posted to the UI thread so far has run.
  static void Flush() { RunOnUi([] {}); }

  static nim_ruzerazo::RuzeRazoNotification Notification(int id) {
    nim_ruzerazo::RuzeRazoNotification n;
    n.id_ = id;
    n.operator_id_ = "op";
    n.operator_nick_ = "opnick";
    n.target_ids_ = {"target"};
    n.ext_ = R"({"cmd":"01"})";
    return n;
  }

  std::unique_ptr<TestRoomWindow> window_;
};

TEST_F(RoomBridgeTest, ExitReasonsHaveTheirTexts) {
  const auto text = [](int reason) { return nbase::WideToUTF8(RuzeRazoSdkCallback::ExitReasonText(reason)); };
  EXPECT_EQ(text(0), "您已自行退出当前聊天室");
  EXPECT_EQ(text(1), "房间已关闭");
  EXPECT_EQ(text(2), "您已被主持人请出房间");
  EXPECT_EQ(text(3), "你的帐号已在其他设备上进入了房间");
  EXPECT_EQ(text(5), "你已被加入该房间的黑名单，无法进入");
  for (int reason : {4, 6, -1, 99}) EXPECT_EQ(text(reason), "您已退出当前聊天室，可能是网络出现问题，请稍后重新进入");
}

TEST_F(RoomBridgeTest, OnlyTheResultStepOfTheCurrentRoomReachesTheWindowOnTheUiThread) {
  nim_ruzerazo::RuzeRazoInfo info;
  nim_ruzerazo::RuzeRazoMemberInfo me;
  me.account_id_ = "tok-me";
  // These four steps come before the result step. With the two calls below, six are made and only
  // the last may arrive.
  for (int step = 1; step <= 4; ++step) {
    RuzeRazoSdkCallback::OnEnterCallback(kRoom, static_cast<NIMRuzeRazoEnterStep>(step), 200, info, me);
  }
  RuzeRazoSdkCallback::OnEnterCallback(kOtherRoom, kNIMRuzeRazoEnterStepResult, 200, info, me);
  RuzeRazoSdkCallback::OnEnterCallback(kRoom, kNIMRuzeRazoEnterStepResult, 200, info, me);
  Flush();
  const auto enters = window_->Events("enter");
  ASSERT_EQ(enters.size(), 1u);
  EXPECT_EQ(enters[0].code, 200);
  EXPECT_EQ(enters[0].text, "tok-me");
  EXPECT_TRUE(enters[0].on_ui);
  EXPECT_TRUE(InRoomFlag());
}

TEST_F(RoomBridgeTest, ExitReachesTheWindowAndClearsTheInRoomFlagOnlyForTheCurrentRoom) {
  // Set by hand, since no enter callback ran in this test; otherwise a flag that was never set
  // would look like one that was cleared.
  SetInRoomFlag(true);
  RuzeRazoSdkCallback::OnExitCallback(kOtherRoom, 0, kNIMRuzeRazoExitReasonRoomInvalid);
  Flush();
  EXPECT_TRUE(window_->Events("exit").empty());
  EXPECT_TRUE(InRoomFlag());

  RuzeRazoSdkCallback::OnExitCallback(kRoom, 0, kNIMRuzeRazoExitReasonKickByManager);
  Flush();
  const auto exits = window_->Events("exit");
  ASSERT_EQ(exits.size(), 1u);
  // The code given to the window is the exit reason, 2 for a kick by the manager, and not the
  // error argument, which is 0 here.
  EXPECT_EQ(exits[0].code, 2);
  EXPECT_EQ(exits[0].text, "您已被主持人请出房间");
  EXPECT_TRUE(exits[0].on_ui);
  EXPECT_FALSE(InRoomFlag());

  // Without a window the flag is still cleared.
  SetInRoomFlag(true);
  window_->Detach();
  RuzeRazoSdkCallback::OnExitCallback(kRoom, 0, kNIMRuzeRazoExitReasonIllegalState);
  Flush();
  EXPECT_FALSE(InRoomFlag());
  // Still the one exit from before the detach.
  EXPECT_EQ(window_->Events("exit").size(), 1u);
}

TEST_F(RoomBridgeTest, NotificationsReachTheirOperationsForTheCurrentRoomOnly) {
  // Of the seven ids 311, 0 and 999 produce nothing, and every call for the other room is dropped.
  // Together with the extra 313 below, 15 calls lead to five events.
  for (int id : {301, 302, 313, 312, 311, 0, 999}) {
    RuzeRazoSdkCallback::OnNotificationCallback(kRoom, Notification(id));
    RuzeRazoSdkCallback::OnNotificationCallback(kOtherRoom, Notification(id));
  }
  nim_ruzerazo::RuzeRazoNotification no_targets = Notification(313);
  // A 313 without targets must still arrive as "out".
  no_targets.target_ids_.clear();
  RuzeRazoSdkCallback::OnNotificationCallback(kRoom, no_targets);
  Flush();
  const auto events = window_->Events();
  std::vector<std::pair<std::string, int>> seen;
  for (const auto& e : events) {
    // These come from the join in SetUp, not from the notifications sent here.
    if (e.kind == "error" || e.kind == "opened") continue;
    EXPECT_TRUE(e.on_ui) << e.kind;
    seen.emplace_back(e.kind, e.code);
  }
  const std::vector<std::pair<std::string, int>> expected = {
      {"in", 301}, {"out", 302}, {"out", 313}, {"command", 312}, {"out", 313}};
  EXPECT_EQ(seen, expected);
  // Index 1 is the first 313, after the 302; the 313 without targets is the third "out".
  EXPECT_EQ(window_->Events("out")[1].text, "target");
  EXPECT_EQ(window_->FirstText("command"), R"({"cmd":"01"})");
}

TEST_F(RoomBridgeTest, LinkConditionsOneAndTwoReachTheWindowWithTheirTexts) {
  RuzeRazoSdkCallback::OnLinkConditionCallback(kRoom, kNIMRuzeRazoLinkConditionAlive);
  RuzeRazoSdkCallback::OnLinkConditionCallback(kRoom, kNIMRuzeRazoLinkConditionDeadAndRetry);
  RuzeRazoSdkCallback::OnLinkConditionCallback(kRoom, kNIMRuzeRazoLinkConditionDead);
  RuzeRazoSdkCallback::OnLinkConditionCallback(kRoom, static_cast<NIMRuzeRazoLinkCondition>(7));
  RuzeRazoSdkCallback::OnLinkConditionCallback(kOtherRoom, kNIMRuzeRazoLinkConditionDead);
  Flush();
  const auto links = window_->Events("link");
  // Five calls, two events: the alive state, the unknown value 7 and the other room's state give
  // none.
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].text, "本地网络差， 已掉线 . . .");
  EXPECT_EQ(links[1].text, "聊天室链接已断开，请退出重新进入。");
  EXPECT_TRUE(links[0].on_ui && links[1].on_ui);
}

TEST_F(RoomBridgeTest, MessagesAndAcksReachTheWindowOnTheCallingThreadAndNothingAfterDetach) {
  nim_ruzerazo::RuzeRazoMessage custom;
  custom.msg_type_ = nim_ruzerazo::kMsgTypeCustom;
  custom.msg_attach_ = R"({"type":303,"data":{}})";
  nim_ruzerazo::RuzeRazoMessage text;
  text.msg_body_ = "hi";
  // A thread of its own stands in for the SDK. There is no Flush before the checks, so the events
  // must already be recorded when the calls return.
  std::thread sdk([&] {
    RuzeRazoSdkCallback::OnReceiveMsgCallback(kRoom, custom);
    RuzeRazoSdkCallback::OnReceiveMsgCallback(kRoom, text);
    RuzeRazoSdkCallback::OnSendMsgCallback(kRoom, 13004, text);
  });
  sdk.join();
  ASSERT_EQ(window_->Events("msg").size(), 2u);
  EXPECT_FALSE(window_->Events("msg")[0].on_ui);
  ASSERT_EQ(window_->Events("ack").size(), 1u);
  // The send result is handed over as it came, an error code included.
  EXPECT_EQ(window_->Events("ack")[0].code, 13004);

  window_->Detach();
  RuzeRazoSdkCallback::OnReceiveMsgCallback(kRoom, custom);
  RuzeRazoSdkCallback::OnSendMsgCallback(kRoom, 200, custom);
  RuzeRazoSdkCallback::OnNotificationCallback(kRoom, Notification(301));
  RuzeRazoSdkCallback::OnLinkConditionCallback(kRoom, kNIMRuzeRazoLinkConditionDead);
  // Gives anything wrongly posted to the UI thread the chance to arrive before the counts are
  // compared.
  Flush();
  EXPECT_EQ(window_->Events("msg").size(), 2u);
  EXPECT_EQ(window_->Events("ack").size(), 1u);
  EXPECT_TRUE(window_->Events("in").empty());
  EXPECT_TRUE(window_->Events("link").empty());
}

// A received or sent custom message, a room command and a system notice are logged with the
// secrets in them masked: a 503's new room password, the users' tokens, inside nested data.
TEST_F(RoomBridgeTest, MessageAndCommandLinesShowNoSecret) {
  const std::string token = "ca23061af1ca6c94be7d18e3f7a2b06f";
  nim_ruzerazo::RuzeRazoMessage changed;
  changed.msg_type_ = nim_ruzerazo::kMsgTypeCustom;
  changed.msg_attach_ = R"({"type":503,"data":{"password":"4711x","userId":"u","token":")" + token + R"("}})";
  nim_ruzerazo::RuzeRazoNotification command = Notification(312);
  command.ext_ = R"({"cmd":"04","token":")" + token + R"(","relationToken":"fedcba9876543210fedcba9876543210"})";
  nim::SysMessage notice;
  notice.attach_ = R"({"fromUser":")" + token + R"("})";
  // The log lines are read from standard output. Flush comes before the capture ends, so lines
  // written by UI tasks are included in the search.
  testing::internal::CaptureStdout();
  RuzeRazoSdkCallback::OnReceiveMsgCallback(kRoom, changed);
  RuzeRazoSdkCallback::OnSendMsgCallback(kRoom, 200, changed);
  RuzeRazoSdkCallback::OnNotificationCallback(kRoom, command);
  RuzeRazoSdkCallback::OnSysMsgCallback(notice);
  Flush();
  const std::string out = testing::internal::GetCapturedStdout();
  for (const char* secret : {"4711x", "ca23061af1ca6c94be7d18e3f7a2b06f", "fedcba9876543210fedcba9876543210"}) {
    EXPECT_EQ(out.find(secret), std::string::npos) << secret << "\n" << out;
  }
  // Shows that the message was logged and masked; without it an empty log would pass the searches
  // above. The text is written anew from the parsed JSON, which is why "data" comes before "type".
  EXPECT_NE(out.find(R"(MSG: recv type 100 {"data":{"password":"******")"), std::string::npos) << out;
}

TEST_F(RoomBridgeTest, DetachWaitsForTheDeliveryInProgress) {
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The hook blocks the delivering thread inside the window until the test lets it go. It may run
  // only once, because a promise can be set a single time, so the test sends just one message.
  window_->set_on_receive([&entered, released] {
    entered.set_value();
    released.wait();
  });
  nim_ruzerazo::RuzeRazoMessage msg;
  std::thread sdk([&] { RuzeRazoSdkCallback::OnReceiveMsgCallback(kRoom, msg); });
  // The closer must start only when the delivery is inside the window; otherwise the detach could
  // come first and have nothing to wait for.
  entered.get_future().wait();

  std::atomic<bool> detached{false};
  std::thread closer([&] {
    window_->Detach();
    detached = true;
  });
  // The delivery holds the link: the detach cannot finish while it runs.
  EXPECT_FALSE(WaitUntil([&] { return detached.load(); }, std::chrono::milliseconds(200)));
  // Has to come before the joins: the SDK thread waits for it, and the closer waits for the SDK
  // thread.
  release.set_value();
  EXPECT_TRUE(WaitUntil([&] { return detached.load(); }));
  sdk.join();
  closer.join();
  // The message whose delivery had begun is still recorded, although the detach was already
  // waiting.
  EXPECT_EQ(window_->Events("msg").size(), 1u);
  EXPECT_FALSE(HasRoomWindow());
}

TEST_F(RoomBridgeTest, AnOlderWindowsDetachLeavesTheNewerWindowAttached) {
  // Creating the second window attaches it in place of the first, so the detach below comes from a
  // window that no longer holds the link.
  auto newer = std::make_unique<TestRoomWindow>();
  window_->Detach();  // the old window's destructor runs after the new one attached
  EXPECT_TRUE(HasRoomWindow());
  RuzeRazoSdkCallback::OnLinkConditionCallback(kRoom, kNIMRuzeRazoLinkConditionDead);
  Flush();
  EXPECT_EQ(newer->Events("link").size(), 1u);
  // The newer window is the attached one, so its end does clear the link.
  newer.reset();
  EXPECT_FALSE(HasRoomWindow());
}

}  // namespace
}  // namespace room_session_test
