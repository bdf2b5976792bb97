// The Zego SDK's promise that no callback runs once UnInitSDK has returned, from any thread,
// with the room and the audio thread busy; and its debug fault hooks.
#include <gtest/gtest.h>

#include <cstring>

#include "zego_test_sink.h"

namespace zego_test {
namespace {

using talvo_test::WaitUntil;

// Keeps the room sending stream updates from its own thread until stopped.
class EventStorm {
 public:
  // The first Step runs on the constructing thread, the later ones on thread_. Two never overlap,
  // because a step posts the next one only as its last act.
  explicit EventStorm(std::shared_ptr<talvo_test::RoomProbe> probe) : probe_(std::move(probe)), thread_("storm") {
    thread_.Start();
    Step();
  }
  // stop_ is raised before the thread is stopped, so a step still queued returns at once and posts
  // no successor. The posted steps hold a bare `this`, so the thread has to end before the members
  // do.
  ~EventStorm() {
    stop_ = true;
    thread_.Stop();
  }
  int sent() const { return sent_; }

 private:
  void Step() {
    if (stop_) return;
    // WithRoom answers false when no session is there to send to, and such a step is not counted.
    // Adding and then removing the same stream leaves the room's list as it was; the ids cycle
    // through seven, so with sent_ at 9 the step uses StreamOf(2).
    const bool sent = probe_->WithRoom([this](talvo_test::Room& room) {
      room.StreamsAdded({StreamOf(sent_ % 7)});
      room.StreamsRemoved({StreamOf(sent_ % 7)});
    });
    if (sent) ++sent_;
    // Posted even when nothing was sent, so the storm goes on polling until it is stopped, whether
    // or not a room exists.
    thread_.message_loop()->PostDelayedTask([this] { Step(); }, std::chrono::microseconds(200));
  }

  std::shared_ptr<talvo_test::RoomProbe> probe_;
  nbase::FrameworkThread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> sent_{0};
};

// Each round starts the SDK anew and shuts it down from the test's own thread while both sources
// of callbacks are active. The fence flag goes down before Init, since the new round's callbacks
// are legitimate.
TEST_F(ZegoSdkTest, NoCallbackRunsAfterUnInitSdkReturns) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    sink_.after_fence = false;
    sink_.Clear();
    Init();
    LoginOk();
    ASSERT_TRUE(LIVEROOM::StartPublishing("", StreamOf(0).c_str(), 2, ""));
    ASSERT_TRUE(sink_.WaitFor("publish 0 " + StreamOf(0)));
    ASSERT_TRUE(LIVEROOM::EnableAux(true));
    {
      // The storm lives in a block of its own so that it is still running when the fence goes up;
      // it ends before the counts below are read.
      EventStorm storm(probe_);
      const int aux = sink_.aux_calls;
      // The threshold grows with the round, from 6 updates sent in round 0 to 25 in round 19,
      // which moves the moment of the shutdown. The aux count is compared with a snapshot because
      // it may carry over from earlier rounds.
      ASSERT_TRUE(WaitUntil([&] { return storm.sent() > 5 + round && sink_.aux_calls > aux; }));
      ASSERT_TRUE(LIVEROOM::UnInitSDK());
      sink_.after_fence = true;
      // The room's session is gone with the SDK: the storm has nobody left to send to.
      EXPECT_TRUE(probe_->WithRoom([](talvo_test::Room&) {}) == false);
    }
    EXPECT_EQ(sink_.violations, 0);
    // The probe's record runs on through all rounds, hence round + 1. It is read without waiting:
    // here the session must already be gone when UnInitSDK returns.
    EXPECT_EQ(probe_->Count("destroyed"), round + 1);
  }
}

TEST_F(ZegoSdkTest, UnInitSdkFromInsideACallback) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    sink_.after_fence = false;
    sink_.Clear();
    // -1 means the callback has not called UnInitSDK yet; after that it holds the call's answer, 1
    // for true and 0 for false.
    std::atomic<int> uninit_result{-1};
    sink_.on_event = [this, &uninit_result](const std::string& text) {
      // Login events pass through untouched; the first stream update does the shutdown, and later
      // ones must not call UnInitSDK a second time.
      if (text.rfind("streams", 0) != 0 || uninit_result != -1) return;
      uninit_result = LIVEROOM::UnInitSDK();
      sink_.after_fence = true;
    };
    Init();
    LoginOk();
    {
      EventStorm storm(probe_);
      ASSERT_TRUE(WaitUntil([&] { return uninit_result != -1; }));
      // The session ends on the reaper once that callback has returned.
      ASSERT_TRUE(WaitUntil([&] { return probe_->Count("destroyed") == round + 1; }));
    }
    // The handler refers to this round's uninit_result, so it is taken out before that local goes.
    // The wait for the session's end above means the callback has returned by now.
    sink_.on_event = nullptr;
    EXPECT_EQ(uninit_result, 1);
    // The event that ran UnInitSDK was counted before the fence; nothing after it.
    EXPECT_EQ(sink_.violations, 0);
  }
}

// Each debug fault hook, set through TALVO_VOICE_FAULTS.
TEST_F(ZegoSdkTest, FaultLoginRefused) {
  // The refusal is LoginRoom's own return value, and the empty call record shows that the service
  // was not contacted at all.
  Init("login_refused");
  EXPECT_FALSE(LIVEROOM::LoginRoom("r1", 1, ""));
  EXPECT_EQ(probe_->calls(), std::vector<std::string>{});
}

TEST_F(ZegoSdkTest, FaultLoginErrorCode) {
  // Unlike a refused login, this one is accepted by the call and fails later through the login
  // callback, with the code given in the setting.
  Init("login_error=1234");
  ASSERT_TRUE(LIVEROOM::LoginRoom("r1", 1, ""));
  EXPECT_TRUE(sink_.WaitFor("login 1234 r1"));
  EXPECT_EQ(probe_->Count("login " + std::string(kToken) + " r1"), 0);
}

TEST_F(ZegoSdkTest, FaultPublishState7Twice) {
  Init("publish_state7=2");
  LoginOk();
  // As the engine does: publish again after each state 7.
  for (int i = 1; i <= 2; ++i) {
    ASSERT_TRUE(LIVEROOM::StartPublishing("", StreamOf(1).c_str(), 2, ""));
    // Waiting for the i-th answer before publishing again keeps the attempts apart, so each uses
    // up one of the two faults and the third goes through.
    ASSERT_TRUE(WaitUntil([&] { return sink_.Count("publish 7 " + StreamOf(1)) == i; }));
  }
  ASSERT_TRUE(LIVEROOM::StartPublishing("", StreamOf(1).c_str(), 2, ""));
  ASSERT_TRUE(sink_.WaitFor("publish 0 " + StreamOf(1)));
  EXPECT_EQ(sink_.Count("publish 7 " + StreamOf(1)), 2);
  EXPECT_EQ(probe_->Count("publish " + StreamOf(1)), 1) << "the faulted ones never reach the service";
}

TEST_F(ZegoSdkTest, FaultPlayStates) {
  for (const char* faults : {"play_state=6", "play_state=7:2"}) {
    SCOPED_TRACE(faults);
    sink_.Clear();
    Init(faults);
    LoginOk();
    // "play_state=" is 11 characters long, so index 11 is the state's digit. A colon brings a
    // repeat count: "play_state=7:2" fails twice with state 7, while "play_state=6" fails once.
    const int state = faults[11] - '0';
    const int times = std::strchr(faults, ':') ? 2 : 1;
    const std::string failed = "play " + std::to_string(state) + " " + StreamOf(1);
    for (int i = 1; i <= times; ++i) {
      ASSERT_TRUE(LIVEROOM::StartPlayingStream(StreamOf(1).c_str(), nullptr, nullptr));
      ASSERT_TRUE(WaitUntil([&] { return sink_.Count(failed) == i; }));
    }
    ASSERT_TRUE(LIVEROOM::StartPlayingStream(StreamOf(1).c_str(), nullptr, nullptr));
    ASSERT_TRUE(sink_.WaitFor("play 0 " + StreamOf(1)));
    EXPECT_EQ(sink_.Count("play " + std::to_string(state) + " " + StreamOf(1)), times);
    // The next setting needs a fresh start, and InitSDK is refused while the SDK is running.
    ASSERT_TRUE(LIVEROOM::UnInitSDK());
  }
}

TEST_F(ZegoSdkTest, FaultPlayRefused) {
  Init("play_refused=2");
  LoginOk();
  // This fault shows in the return value: two calls are refused on the spot and the third is
  // accepted.
  EXPECT_FALSE(LIVEROOM::StartPlayingStream(StreamOf(1).c_str(), nullptr, nullptr));
  EXPECT_FALSE(LIVEROOM::StartPlayingStream(StreamOf(1).c_str(), nullptr, nullptr));
  EXPECT_TRUE(LIVEROOM::StartPlayingStream(StreamOf(1).c_str(), nullptr, nullptr));
}

TEST_F(ZegoSdkTest, FaultMicAndDeviceRefused) {
  // Several faults go in one setting, parted by a comma, and the space after it is accepted. The
  // microphone fault refuses switching off as well as on.
  Init("mic_refused, device_refused");
  EXPECT_FALSE(LIVEROOM::EnableMic(true));
  EXPECT_FALSE(LIVEROOM::EnableMic(false));
  EXPECT_FALSE(LIVEROOM::SetAudioDevice(AV::AudioDevice_Input, ""));
}

TEST_F(ZegoSdkTest, FaultJoinDelayedOrNever) {
  Init("join_delay_ms=300");
  // Taken before the login call, so the measured time covers the whole delay. Only the lower bound
  // is checked; a slow machine may take longer.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(LIVEROOM::LoginRoom("r1", 1, ""));
  ASSERT_TRUE(sink_.WaitFor("login 0 r1"));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  ASSERT_TRUE(LIVEROOM::UnInitSDK());

  // A logout before the delay has run: the login never reaches the service.
  Init("join_delay_ms=5000");
  ASSERT_TRUE(LIVEROOM::LoginRoom("r1", 1, ""));
  ASSERT_TRUE(LIVEROOM::LogoutRoom());
  ASSERT_TRUE(LIVEROOM::UnInitSDK());
  // The one login counted is that of the 300 ms case above, as the probe keeps its record across
  // restarts.
  EXPECT_EQ(probe_->Count("login " + std::string(kToken) + " r1"), 1);

  sink_.Clear();
  Init("join_never");
  // The call itself succeeds, but no answer follows, so the client stays outside the room and
  // playing is refused.
  ASSERT_TRUE(LIVEROOM::LoginRoom("r1", 1, ""));
  EXPECT_EQ(probe_->Count("login " + std::string(kToken) + " r1"), 1) << "only the first test's";
  EXPECT_FALSE(LIVEROOM::StartPlayingStream(StreamOf(1).c_str(), nullptr, nullptr)) << "not in the room";
}

}  // namespace
}  // namespace zego_test
