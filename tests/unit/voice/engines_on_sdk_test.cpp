// Both engines on the stand-in SDKs themselves (their threads, answers, limits and debug fault
// hooks), each SDK on a scripted room instead of the service; the room session is a fake.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_voice_room_host.h"
#include "platform/zego/zego_liveroom.h"
#include "platform/zego/zego_sdk.h"
#include "scoped_env.h"
#include "scripted_agora_loader.h"
#include "scripted_voice_room.h"
#include "voice/agora/agora_audio_support.h"
#include "voice/voice_texts.h"
#include "voice/zego/zego_audio_support.h"
#include "voice_test_support.h"
#include "wait_until.h"

using namespace voice_test;
using talvo_test::WaitUntil;

namespace {

std::string StreamOf(const char* token, int n) { return std::string(token) + std::to_string(13000000000000000LL + n); }

// What every engine test on the SDKs shares: a tone as the microphone, no output, no sound
// server, a scripted room.
class EngineOnSdkTest : public testing::Test {
 protected:
  void SetUp() override {
    LogIn();
    probe_ = std::make_shared<talvo_test::RoomProbe>();
  }

  bool ProbeHas(const std::string& call) { return probe_->Count(call) > 0; }
  // The count is a total since the probe was made and more calls than asked for also pass, so a
  // call that was already seen satisfies the wait at once.
  bool WaitProbe(const std::string& call, int count = 1) {
    return WaitUntil([&] { return probe_->Count(call) >= count; }, std::chrono::seconds(8));
  }

  // As members, these variables are set before SetUp runs and therefore before any SDK engine
  // starts.
  ScopedEnv input_{"TALVO_VOICE_INPUT", "tone:1000"};
  ScopedEnv output_{"TALVO_VOICE_OUTPUT", "null"};
  ScopedEnv pulse_{"PULSE_SERVER", "unix:/nonexistent/talvo-test-no-server"};
  ScopedEnv service_{"TALVO_SERVICE_ADDR", nullptr};
  talvo_test::TestUiThread ui_;
  LogCapture log_;
  FakeVoiceRoomHost host_;
  RecordingSpeakListener listener_;
  std::shared_ptr<talvo_test::RoomProbe> probe_;
};

class ZegoOnSdkTest : public EngineOnSdkTest {
 protected:
  void TearDown() override {
    // The engine is destroyed on the thread that made it, and before the factory is taken away.
    // Clearing the factory keeps this case's probe out of the next one.
    RunOnUi([this] { engine_.reset(); });
    zego_sdk::SetRoomFactory(nullptr);
  }

  // Makes the engine, initialises it with `faults` as the SDK's debug hooks and joins "r1".
  bool Join(const char* faults = nullptr, std::vector<std::string> streams = {}) {
    talvo_test::RoomScript script;
    script.login_streams = std::move(streams);
    probe_->set_script(script);
    zego_sdk::SetRoomFactory(talvo_test::ScriptedRoomFactory(probe_));
    // The faults are in the environment only until Join returns, so the SDK has to pick them up
    // during Init or the join.
    ScopedEnv fault_env("TALVO_VOICE_FAULTS", faults);
    bool joined = false;
    // RunOnUi returns after the task has run; the lambda writes to a local variable by reference.
    // The result is the immediate answer of the join, while the login itself is reported later.
    RunOnUi([&] {
      engine_ = std::make_unique<ZegoAudioSupport>();
      engine_->SetUserSpeakCallback(&listener_);
      engine_->Init();
      joined = engine_->JoinChannel("r1", [](bool) {});
    });
    return joined;
  }
  bool WaitLogin() {
    // Looks at all logins of the case, so an earlier one would end the wait at once.
    return WaitUntil([this] { return !host_.logins().empty(); }, std::chrono::seconds(8));
  }

  std::unique_ptr<ZegoAudioSupport> engine_;
};

TEST_F(ZegoOnSdkTest, TheLoginReachesTheHostAndTheRoomsStreamsArePlayedAddedAndStopped) {
  // The first stream is already in the room at login, the second is added while the engine is in
  // it; the two reach the engine by different events.
  const std::string a = StreamOf(kOtherToken, 1), b = StreamOf(kOtherToken, 2);
  ASSERT_TRUE(Join(nullptr, {a}));
  ASSERT_TRUE(WaitLogin());
  EXPECT_EQ(host_.logins()[0].engine, engine_.get());
  EXPECT_EQ(host_.logins()[0].room_id, "r1");
  EXPECT_TRUE(host_.logins()[0].ok);
  EXPECT_EQ(probe_->Count(std::string("login ") + kToken + " r1"), 1);
  ASSERT_TRUE(WaitProbe("play " + a));
  // Plays the part of the service, which tells the SDK about a change in the room.
  probe_->WithRoom([&](talvo_test::Room& room) { room.StreamsAdded({b}); });
  ASSERT_TRUE(WaitProbe("play " + b));
  probe_->WithRoom([&](talvo_test::Room& room) { room.StreamsRemoved({a}); });
  ASSERT_TRUE(WaitUntil([&] { return log_.Has("ZegoAudioSupport::StopPlayingStream streamID = " + a + ", ret = 1 "); }));
}

TEST_F(ZegoOnSdkTest, RefusalsAndErrorsOfTheLoginReachTheRoom) {
  // A refusal is known at once: Join fails and the host gets the error text. With login_error
  // below, the join is accepted and the failure comes later with the login event.
  EXPECT_FALSE(Join("login_refused"));
  EXPECT_EQ(host_.answered(), 1);
  EXPECT_EQ(host_.errors(), std::vector<std::wstring>{voice_text::kVoiceConnectFailed});
  RunOnUi([this] { engine_->LeaveChannel(); });

  ASSERT_TRUE(Join("login_error=10003"));
  ASSERT_TRUE(WaitLogin());
  EXPECT_FALSE(host_.logins()[0].ok);
  EXPECT_TRUE(log_.Has("OnLoginRoom errorCode = 10003"));
}

TEST_F(ZegoOnSdkTest, PublishState7IsRetriedUntilTheStreamGoesOutAndItsLevelIsReported) {
  ASSERT_TRUE(Join("publish_state7=2"));
  ASSERT_TRUE(WaitLogin());
  RunOnUi([this] { engine_->StartPublishStream(); });
  // Allows for two retries, each after its own delay, before the third attempt goes out.
  ASSERT_TRUE(WaitUntil([this] { return engine_->IsPublishing(); }, std::chrono::seconds(10)));
  // The two attempts that ended in state 7 never got as far as the room, which sees a single
  // publication.
  EXPECT_EQ(probe_->Count("publish " + engine_->GetMyStreamId()), 1);
  int retries = 0;
  for (const std::string& line : log_.Lines()) retries += line == "ZegoAudioSupport::DelayStartPublishStream";
  EXPECT_EQ(retries, 2);
  // The tone is heard: the own seat is marked and the level sent.
  ASSERT_TRUE(WaitUntil([this] { return !host_.levels().empty(); }, std::chrono::seconds(5)));
  EXPECT_EQ(host_.levels()[0].token, kToken);
  EXPECT_GT(host_.levels()[0].level, 0.0f);
  EXPECT_EQ(listener_.tokens()[0], kToken);
}

TEST_F(ZegoOnSdkTest, LeavingTheSeatBeforeThePublicationStartedLeavesNothingSent) {
  ASSERT_TRUE(Join());
  ASSERT_TRUE(WaitLogin());
  // Start and stop run in one UI task, so nothing else on that thread can come between them.
  RunOnUi([this] {
    engine_->StartPublishStream();
    engine_->StopPublishStream();
  });
  // Waits longer than one level interval, so a level timer left running would have reported by
  // now.
  WaitPastDelay(ZegoAudioSupport::kSoundLevelIntervalUs);
  EXPECT_FALSE(engine_->IsPublishing());
  EXPECT_TRUE(host_.levels().empty());
  EXPECT_EQ(probe_->Count("publish " + engine_->GetMyStreamId()), 1);
  // Stopped at once; stopped again when the start was reported before the stop reached the SDK.
  EXPECT_GE(probe_->Count("stop publishing"), 1);
}

TEST_F(ZegoOnSdkTest, ARefusedPlayIsTriedAgainAndAFailedPlayRestarted) {
  const std::string a = StreamOf(kOtherToken, 1);
  ASSERT_TRUE(Join("play_refused=1", {a}));
  ASSERT_TRUE(WaitLogin());
  // The refused first attempt shows only in the log as ret = 0. The room sees the second attempt,
  // logged as ret = 1.
  ASSERT_TRUE(WaitUntil([&] { return log_.Has("ZegoAudioSupport::StartPlayStream streamID = " + a + ", ret = 0 "); }));
  ASSERT_TRUE(WaitProbe("play " + a));
  ASSERT_TRUE(WaitUntil([&] { return log_.Has("ZegoAudioSupport::StartPlayStream streamID = " + a + ", ret = 1 "); }));
  RunOnUi([this] { engine_->LeaveChannel(); });
  RunOnUi([this] { engine_.reset(); });

  // The old probe already counts a play of this stream, and a wait on it would pass without a
  // restart.
  auto probe = std::make_shared<talvo_test::RoomProbe>();
  probe_ = probe;
  ASSERT_TRUE(Join("play_state=6", {a}));
  ASSERT_TRUE(WaitUntil([&] { return log_.Has("ZegoAudioSupport::DelayStartPlayStream streamID = " + a + " "); }));
  // Two seconds later the stream is played anew and the SDK reports it playing.
  const std::string playing = "ZegoCallback::OnPlayStateUpdate stateCode = 0, StreamID = " + a;
  ASSERT_TRUE(WaitUntil([&] { return log_.Has(playing); }));
  ASSERT_TRUE(WaitProbe("play " + a));
}

TEST_F(ZegoOnSdkTest, AMicrophoneSwitchTheSdkRefusesLeavesTheStateAsItWas) {
  ASSERT_TRUE(Join("mic_refused"));
  // Starts as true so that the check fails if the call never sets it.
  bool ret = true;
  RunOnUi([&] { ret = engine_->MuteMic(true); });
  EXPECT_FALSE(ret);
  EXPECT_FALSE(engine_->IsMicMuted());
}

TEST_F(ZegoOnSdkTest, AfterLeavingNoCallbackReachesTheEngine) {
  ASSERT_TRUE(Join());
  ASSERT_TRUE(WaitLogin());
  // Leaving in the same task as the start means that the SDK's answers to the publication are
  // still due when the engine leaves.
  RunOnUi([this] {
    engine_->StartPublishStream();
    engine_->LeaveChannel();
  });
  // Checked without waiting: the room must be gone by the time LeaveChannel has returned.
  EXPECT_TRUE(ProbeHas("destroyed"));
  const size_t lines = log_.Lines().size();
  // Longer than the retry delay, so a late callback or a forgotten retry would add a log line.
  WaitPastDelay(ZegoAudioSupport::kRetryDelayUs);
  EXPECT_EQ(log_.Lines().size(), lines);
  EXPECT_FALSE(engine_->IsPublishing());
}

class AgoraOnSdkTest : public EngineOnSdkTest {
 protected:
  void TearDown() override {
    engine_.reset();
    ScriptedAgoraProbe().reset();
  }

  void Join(const char* faults = nullptr) {
    // The probe is handed over through a global that must be set before Init makes the SDK engine.
    ScriptedAgoraProbe() = probe_;
    ScopedEnv fault_env("TALVO_VOICE_FAULTS", faults);
    engine_ = std::make_unique<AgoraAudioSupport>();
    engine_->SetUserSpeakCallback(&listener_);
    engine_->Init();
    // The result is not kept; a join that goes wrong shows as a login that never arrives.
    engine_->JoinChannel("r2", [](bool) {});
  }

  std::unique_ptr<AgoraAudioSupport> engine_;
};

TEST_F(AgoraOnSdkTest, TheJoinCompletesTheVoiceLoginAndTheLocalSpeakerIsReportedWhileSending) {
  Join();
  ASSERT_TRUE(WaitUntil([this] { return !host_.logins().empty(); }, std::chrono::seconds(8)));
  EXPECT_EQ(host_.logins()[0].engine, engine_.get());
  EXPECT_EQ(host_.logins()[0].room_id, "r2");
  EXPECT_TRUE(host_.logins()[0].ok);
  EXPECT_EQ(probe_->Count(std::string("login ") + kWekNo + " r2"), 1);

  EXPECT_TRUE(engine_->MuteMic(false));
  engine_->StartPublishStream();
  ASSERT_TRUE(WaitUntil([this] { return !listener_.uids().empty(); }, std::chrono::seconds(8)));
  // In Agora's volume reports uid 0 stands for the local user, not for the number used to join.
  EXPECT_EQ(listener_.uids()[0], 0u);

  engine_->LeaveChannel();
  // Here the room may end after LeaveChannel has returned, so the case waits for it before taking
  // the counts to compare with.
  ASSERT_TRUE(WaitProbe("destroyed"));
  const size_t heard = listener_.uids().size();
  const size_t logins = host_.logins().size();
  // One and a half seconds is more than the 1000 ms volume interval that Init sets, so a handler
  // still connected would have been heard.
  WaitPastDelay(1'500'000);
  EXPECT_EQ(listener_.uids().size(), heard);
  EXPECT_EQ(host_.logins().size(), logins);
}

TEST_F(AgoraOnSdkTest, WithoutAParameterInterfaceMutingFailsAndChangesNothing) {
  Join("no_parameter");
  EXPECT_FALSE(engine_->MuteMic(true));
  EXPECT_FALSE(engine_->IsMicMuted());
}

TEST_F(AgoraOnSdkTest, AMicrophoneSwitchTheSdkRefusesLeavesTheStateAsItWas) {
  // The parameter interface exists this time and the SDK turns the change itself down; the muted
  // state must stay the same in both cases.
  Join("mic_refused");
  EXPECT_FALSE(engine_->MuteMic(true));
  EXPECT_FALSE(engine_->IsMicMuted());
}

TEST_F(AgoraOnSdkTest, AJoinThatNeverSucceedsLeavesTheLoginToTheRoomsTimeOut) {
  Join("join_never");
  // After a full second there is neither a login nor an error: the engine does not report a
  // missing answer by itself.
  WaitPastDelay(1'000'000);
  EXPECT_TRUE(host_.logins().empty());
  EXPECT_TRUE(host_.errors().empty());
}

}  // namespace
