// RuzeRazoManager without a service: the voice step's engine choice and its answers, engines
// replaced after they left, answers of a left road, the speaking reports, the window's seats,
// the room-state clock, and the lobby's box.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "room_session_test_env.h"
#include "ruzerazo/session/records/room_state_clock.h"
#include "test_audio_service.h"

namespace room_session_test {
namespace {

using talvo_test::RunOnUi;
using talvo_test::TestAudioServiceMaker;
using talvo_test::TestRoomBox;
using talvo_test::TestRoomWindow;
using talvo_test::VoiceAnswer;
using talvo_test::WaitUntil;

class RuzeRazoManagerTest : public RoomSessionTest {
 protected:
  static RuzeRazoManager* Manager() { return RuzeRazoManager::GetInstance(); }
  static void Leave() {
    RunOnUi([] { Manager()->LeaveRuzeRazo(); });
  }
  static void Flush() { RunOnUi([] {}); }
};

TEST_F(RuzeRazoManagerTest, MixedOtherThanOneOrTwoIsRefusedWithoutAnEngine) {
  TestAudioServiceMaker maker(VoiceAnswer::kSilent);
  for (const std::string mixed : {"0", "", "3", "abc", "-1", "12"}) {
    SCOPED_TRACE(mixed);
    TestRoomWindow window;
    Join(Room(kRoom, mixed));
    ASSERT_TRUE(window.WaitFor("error"));
    EXPECT_EQ(window.FirstText("error"), "暂不支持该混流方案");
    // The window still hears that the room opened (its lists are asked for).
    EXPECT_EQ(window.Events("opened").size(), 1u);
    Leave();
  }
  EXPECT_TRUE(maker.kinds().empty());
}

TEST_F(RuzeRazoManagerTest, MixedOneAndTwoMakeTheirEnginesAndTheOldOneGoesAfterItLeft) {
  TestAudioServiceMaker maker(VoiceAnswer::kSilent);
  TestRoomWindow window;
  Join(Room(kRoom, "1"));
  Leave();
  Join(Room(kRoom, "2"));
  Flush();
  EXPECT_EQ(maker.kinds(), (std::vector<int>{1, 2}));
  const std::vector<std::string> expected = {"Init", "Join:100007", "Leave", "Destroyed", "Init",
                                             "Join:100007"};
  EXPECT_EQ(maker.calls(), expected);
  EXPECT_EQ(Manager()->GetAudioService(), maker.last());
  EXPECT_TRUE(window.Events("error").empty());
}

TEST_F(RuzeRazoManagerTest, NoEngineForTheKindReportsTheVoiceFailure) {
  TestRoomWindow window;  // no maker registered
  Join(Room(kRoom, "1"));
  ASSERT_TRUE(window.WaitFor("error"));
  EXPECT_EQ(window.FirstText("error"), "语音服务器连接失败！");
}

TEST_F(RuzeRazoManagerTest, RefusedVoiceLoginReportsTheFailureOnce) {
  TestAudioServiceMaker maker(VoiceAnswer::kFailure);
  TestRoomWindow window;
  Join(Room(kRoom, "1"));
  ASSERT_TRUE(window.WaitFor("error"));
  maker.last()->Answer(false);  // a second answer of the same login is not acted on
  Flush();
  ASSERT_EQ(window.Events("error").size(), 1u);
  EXPECT_EQ(window.FirstText("error"), "语音服务器连接失败！");
  EXPECT_TRUE(window.Events("error")[0].on_ui);
}

TEST_F(RuzeRazoManagerTest, AnswersOfALeftRoadOrAnOldEngineAreDropped) {
  TestAudioServiceMaker maker(VoiceAnswer::kSilent);
  TestRoomWindow window;
  Join(Room(kRoom, "1"));
  talvo_test::TestAudioService* first = maker.last();
  Leave();
  // The engine of the left road answers: nothing happens (no entry, no report).
  first->Answer(false);
  Flush();
  EXPECT_TRUE(window.Events("error").empty());
  EXPECT_EQ(maker.calls().back(), "Leave");
}

TEST_F(RuzeRazoManagerTest, SpeakingReportsReachTheWindowOnTheUiThread) {
  TestRoomWindow window;
  std::thread engine_thread([] {
    Manager()->OnUserSpeakByUid(0);
    Manager()->OnUserSpeakByUid(42);
    Manager()->OnUserSpeakByToken("tok-2");
  });
  engine_thread.join();
  Flush();
  const auto uids = window.Events("speak_uid");
  ASSERT_EQ(uids.size(), 2u);
  EXPECT_EQ(uids[0].text, "8123");  // the local user's number
  EXPECT_EQ(uids[1].text, "42");
  EXPECT_TRUE(uids[0].on_ui && uids[1].on_ui);
  ASSERT_EQ(window.Events("speak_token").size(), 1u);
  EXPECT_TRUE(window.Events("speak_token")[0].on_ui);

  // A report that was posted while a window existed reaches no window destroyed meanwhile.
  window.Detach();
  Manager()->OnUserSpeakByToken("tok-3");
  Flush();
  EXPECT_EQ(window.Events("speak_token").size(), 1u);
}

TEST_F(RuzeRazoManagerTest, SpeakingReportsStillQueuedAtTheLeaveAreDropped) {
  TestRoomWindow window;
  // The engine's sound timer runs on the UI thread: its last report is queued behind the leave.
  RunOnUi([] {
    Manager()->OnUserSpeakByToken("tok-2");
    Manager()->OnUserSpeakByUid(42);
    Manager()->LeaveRuzeRazo();
  });
  Flush();
  EXPECT_TRUE(window.Events("speak_token").empty());
  EXPECT_TRUE(window.Events("speak_uid").empty());
}

TEST_F(RuzeRazoManagerTest, SeatsAndHostAreTheWindowsAndEmptyWithoutOne) {
  EXPECT_EQ(Manager()->GetHostToken(), "");
  EXPECT_FALSE(Manager()->IsSpeaker("tok-2"));
  EXPECT_FALSE(Manager()->IsSpeaker(""));
  {
    TestRoomWindow window;
    window.set_host_token("tok-me");
    window.set_seated("tok-2");
    EXPECT_EQ(Manager()->GetHostToken(), "tok-me");
    EXPECT_TRUE(Manager()->IsSelfHost());
    EXPECT_TRUE(Manager()->IsOnSeat("tok-2"));
    EXPECT_TRUE(Manager()->IsSpeaker("tok-2"));
    EXPECT_TRUE(Manager()->IsSpeaker("tok-me"));
    EXPECT_FALSE(Manager()->IsSpeaker("tok-3"));
    EXPECT_FALSE(Manager()->IsSpeaker(""));
    RunOnUi([] {
      Manager()->RefreshFormRoomInfo();
      Manager()->ShowWelcomeMessage("");
      Manager()->ShowWelcomeMessage("欢迎");
    });
    ASSERT_EQ(window.Events("fetch_room_info").size(), 1u);
    EXPECT_EQ(window.Events("fetch_room_info")[0].code, 0);
    ASSERT_EQ(window.Events("tip").size(), 1u);
    EXPECT_EQ(window.FirstText("tip"), "欢迎");
  }
  EXPECT_FALSE(Manager()->IsSelfHost());
  EXPECT_FALSE(Manager()->IsOnSeat("tok-2"));
}

TEST_F(RuzeRazoManagerTest, RoomStateIsDueEightSecondsAfterTheLast) {
  SetLastRoomStateTime(1000);
  EXPECT_FALSE(Manager()->IsRoomInfoRefreshDue(1007));
  EXPECT_FALSE(Manager()->IsRoomInfoRefreshDue(999));
  EXPECT_TRUE(Manager()->IsRoomInfoRefreshDue(1008));
  EXPECT_FALSE(Manager()->IsRoomInfoRefreshDue(1015));
  EXPECT_TRUE(Manager()->IsRoomInfoRefreshDue(1016));
  // Before any state the first question starts the clock from now.
  SetLastRoomStateTime(0);
  const int64_t now = RoomStateClockNow();
  EXPECT_FALSE(Manager()->IsRoomInfoRefreshDue(now));
  EXPECT_NE(GetLastRoomStateTime(), 0);
  EXPECT_TRUE(Manager()->IsRoomInfoRefreshDue(GetLastRoomStateTime() + 8));
}

TEST_F(RuzeRazoManagerTest, TheLobbysBoxShowsTheOpenedRoomAndHidesOnLeave) {
  TestAudioServiceMaker maker(VoiceAnswer::kSilent);
  TestRoomBox box;
  RunOnUi([&box] { Manager()->SetCurrentRoomBox(&box); });
  Join(Room(kRoom, "1"));
  EXPECT_TRUE(box.shown());
  EXPECT_EQ(box.title(), "音乐分享会");
  Leave();
  EXPECT_FALSE(box.shown());
  TestRoomBox other;
  RunOnUi([&] {
    Manager()->ClearCurrentRoomBox(&other);  // not the registered one: ignored
  });
  Join(Room(kRoom, "1"));
  EXPECT_TRUE(box.shown());
  RunOnUi([&box] { Manager()->ClearCurrentRoomBox(&box); });
  Leave();
  EXPECT_TRUE(box.shown());  // no longer registered: untouched
  EXPECT_TRUE(box.ui_only());
}

TEST_F(RuzeRazoManagerTest, MemberCacheAnswersCompleteRecordsOnly) {
  RoomMember complete;
  complete.token = "t1";
  complete.avatar = "a";
  complete.nickname = "n";
  complete.gender = "1";
  complete.birthday = "b";
  RoomMember incomplete = complete;
  incomplete.token = "t2";
  incomplete.birthday = "";
  Manager()->CacheMember(complete);
  Manager()->CacheMember(incomplete);
  Manager()->CacheMember(RoomMember());  // no token: not stored
  RoomMember out;
  EXPECT_TRUE(Manager()->GetMemberInfo("t1", out));
  EXPECT_EQ(out.nickname, "n");
  EXPECT_FALSE(Manager()->GetMemberInfo("t2", out));
  EXPECT_FALSE(Manager()->IsMemberCached("t2"));  // dropped to be fetched again
  EXPECT_FALSE(Manager()->IsMemberCached(""));
  Manager()->RemoveCachedMember("t1");
  EXPECT_FALSE(Manager()->IsMemberCached("t1"));
  Manager()->CacheMember(complete);
  RunOnUi([] { Manager()->ClearRoomLists(); });
  EXPECT_FALSE(Manager()->IsMemberCached("t1"));
}

// The 10 s voice time-out (these take about 11 s each).
TEST_F(RuzeRazoManagerTest, SilentVoiceLoginTimesOutOnceAfterTenSeconds) {
  TestAudioServiceMaker maker(VoiceAnswer::kSilent);
  TestRoomWindow window;
  const auto start = std::chrono::steady_clock::now();
  Join(Room(kRoom, "2"));
  ASSERT_TRUE(window.WaitFor("error", 1, std::chrono::seconds(20)));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::milliseconds(9900));
  EXPECT_EQ(window.FirstText("error"), "语音服务器连接超时！");
  EXPECT_FALSE(window.Events("error")[0].on_ui);  // from the misc thread
  // A later answer of that engine is not acted on twice.
  Flush();
  EXPECT_EQ(window.Events("error").size(), 1u);
}

TEST_F(RuzeRazoManagerTest, NoTimeOutAfterAnAnswerOrALeave) {
  TestAudioServiceMaker maker(VoiceAnswer::kSilent);
  TestRoomWindow window;
  Join(Room(kRoom, "1"));
  Leave();  // cancels the first road's time-out
  maker.set_answer(VoiceAnswer::kFailure);
  Join(Room(kRoom, "1"));
  ASSERT_TRUE(window.WaitFor("error"));
  EXPECT_FALSE(window.WaitFor("error", 2, std::chrono::milliseconds(11000)));
  EXPECT_EQ(window.FirstText("error"), "语音服务器连接失败！");
}

}  // namespace
}  // namespace room_session_test
