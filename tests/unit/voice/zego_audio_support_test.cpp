// The Zego engine and its SDK sink against a recording SDK: the set-up order, the login and
// its result, publishing (with the cases where the room no longer wants the user heard),
// playing with the refusal sweep and its bounded retries, the speaking report, and leaving.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "fake_voice_room_host.h"
#include "fake_zego_sdk.h"
#include "app/app_dirs.h"
#include "platform/base/encoding_util.h"
#include "voice/voice_texts.h"
#include "voice/zego/audio_device_ids.h"
#include "platform/media/protocol/voice_control.h"
#include "voice/zego/zego_audio_support.h"
#include "voice_test_support.h"
#include "goertzel.h"
#include "scoped_env.h"
#include "wait_until.h"

using namespace voice_test;
using talvo_test::WaitUntil;
using ZEGO::LIVEROOM::ZegoStreamInfo;

namespace {

constexpr char kRoom[] = "100001";

// The fields not set here are zero, and an id longer than the SDK's array is cut and still
// terminated.
ZegoStreamInfo Stream(const std::string& id) {
  ZegoStreamInfo info{};
  std::snprintf(info.szStreamId, sizeof info.szStreamId, "%s", id.c_str());
  return info;
}

// The engine is made, used for room work and destroyed on the UI thread, while the test's own
// thread mostly plays the SDK's by calling the sinks. What a sink posts is seen after Drain, and
// what it posts with a delay after WaitPastDelay.
class ZegoEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    LogIn();
    // The device ids are shared by the whole process, so one test's choice would otherwise reach
    // the next test's Init.
    SetMicDeviceId("");
    SetSpeakerDeviceId("");
    // Clears the answers and calls of the previous test before the new engine can make any of its
    // own.
    sdk().Reset();
    RunOnUi([this] { engine_ = std::make_unique<ZegoAudioSupport>(); });
    engine_->SetUserSpeakCallback(&listener_);
  }
  void TearDown() override {
    // Dropped while the UI thread, host and listener still exist, and on the thread that runs the
    // engine's tasks.
    RunOnUi([this] { engine_.reset(); });
  }

  static FakeZegoSdk& sdk() { return FakeZegoSdk::Get(); }

  // Init and JoinChannel, as the room session does.
  void Join() {
    RunOnUi([this] {
      engine_->Init();
      engine_->JoinChannel(kRoom, [](bool) {});
    });
  }

  // Needs Join first, since Init registers the room sink. The sink runs on the caller's thread,
  // and the array lives just for the call, so work posted from it needs its own copy of the ids.
  // The tests pass 2002 for a removal.
  void AddStreams(const std::vector<std::string>& ids, int type = ZEGO::LIVEROOM::StreamAdded) {
    std::vector<ZegoStreamInfo> infos;
    for (const auto& id : ids) infos.push_back(Stream(id));
    sdk().room->OnStreamUpdated(static_cast<ZEGO::LIVEROOM::ZegoStreamUpdateType>(type), infos.data(),
                                static_cast<unsigned>(infos.size()), kRoom);
  }

  // Waits until the UI thread has run what the SDK's thread posted so far.
  void Drain() { RunOnUi([] {}); }

  // Members are destroyed in reverse order, so the UI thread, declared first, goes last.
  talvo_test::TestUiThread ui_;
  LogCapture log_;
  FakeVoiceRoomHost host_;
  RecordingSpeakListener listener_;
  std::unique_ptr<ZegoAudioSupport> engine_;
};

TEST_F(ZegoEngineTest, InitConfiguresTheSdkInOrderWithTheDevicesChosen) {
  SetMicDeviceId("mic-7");
  SetSpeakerDeviceId("spk-3");
  RunOnUi([this] { engine_->Init(); });
  // The whole list is compared, so an extra, missing or moved call fails. "1" after a callback
  // means a sink was given, all four of them before InitSDK. The microphone's volume is read and
  // the same 42 written back; the final (null) is the stream argument of SetPlayVolume.
  const std::vector<std::string> expected = {
      "SetLogDir " + nbase::WideToUTF8(GetAppDataDir()),
      "SetBusinessType 0",
      std::string("SetUser ") + kToken + " " + kNickname,
      "SetUseTestEnv 0",
      "SetLivePublisherCallback 1",
      "SetLivePlayerCallback 1",
      "SetRoomCallback 1",
      "SetDeviceStateCallback 1",
      "InitSDK " + std::to_string(voice_control::kZegoAppId) + " " +
          nbase::BinaryToHexString(std::string_view(reinterpret_cast<const char*>(voice_control::kZegoAppSign.data()), 32)) +
          " 32",
      "EnableCamera 0 0",
      "EnableAux 0",
      "MuteAux 1",
      "EnableMic 1",
      "EnableNoiseSuppress 0",
      "EnableLoopback 0",
      "SetAudioDevice 0 mic-7",
      "GetMicDeviceVolume mic-7",
      "SetMicDeviceVolume mic-7 42",
      "SetAudioDevice 1 spk-3",
      "SetPlayVolume 100 (null)",
  };
  EXPECT_EQ(sdk().Calls(), expected);
  EXPECT_TRUE(log_.Has("LIVEROOM::EnableMic enableMic = 1, ret = 1"));
}

TEST_F(ZegoEngineTest, AMicrophoneTheServerDoesNotListGetsNoVolumeWrittenBack) {
  SetMicDeviceId("gone");
  // A volume of -1 stands for a device without a usable volume, and writing it back would set a
  // meaningless value. The speaker id is empty here, so the microphone's line is the only
  // SetAudioDevice.
  sdk().mic_volume = -1;
  RunOnUi([this] { engine_->Init(); });
  EXPECT_EQ(sdk().CallsOf("SetAudioDevice"), std::vector<std::string>{"SetAudioDevice 0 gone"});
  EXPECT_EQ(sdk().Count("SetMicDeviceVolume"), 0);
}

TEST_F(ZegoEngineTest, InitWithoutDeviceIdsLeavesTheSdksOwnChoice) {
  RunOnUi([this] { engine_->Init(); });
  EXPECT_EQ(sdk().Count("SetAudioDevice"), 0);
  EXPECT_EQ(sdk().Count("SetMicDeviceVolume"), 0);
  // The play volume is set even when no device is chosen.
  EXPECT_EQ(sdk().Count("SetPlayVolume 100"), 1);
}

TEST_F(ZegoEngineTest, JoinLogsInWithAStreamIdOfTheTokenAndTheTime) {
  Join();
  EXPECT_EQ(sdk().CallsOf("LoginRoom"), std::vector<std::string>{"LoginRoom 100001 1 []"});
  const std::string id = engine_->GetMyStreamId();
  // Must hold before the substr and the search below: 32 characters of token, then at least one
  // more, all of them digits.
  ASSERT_GT(id.size(), 32u);
  EXPECT_EQ(id.substr(0, 32), kToken);
  EXPECT_EQ(id.find_first_not_of("0123456789", 32), std::string::npos) << id;
  EXPECT_TRUE(log_.Has("ZegoAudioSupport::JoinChannel roomId = 100001"));
  EXPECT_TRUE(host_.errors().empty());
  // An accepted LoginRoom answers nothing yet; that is left to the login result.
  EXPECT_EQ(host_.answered(), 0);
}

TEST_F(ZegoEngineTest, ALoginRefusedAtOnceAnswersTheLoginAndReportsTheFailure) {
  sdk().login_result = false;
  // Starts as true so that the false below can only come from JoinChannel.
  bool joined = true;
  RunOnUi([&] {
    engine_->Init();
    joined = engine_->JoinChannel(kRoom, [](bool) {});
  });
  EXPECT_FALSE(joined);
  EXPECT_EQ(host_.answered(), 1);
  EXPECT_EQ(host_.errors(), std::vector<std::wstring>{voice_text::kVoiceConnectFailed});
  // Compares the text itself, so that changing the constant does not go unnoticed.
  EXPECT_EQ(std::wstring(voice_text::kVoiceConnectFailed), L"语音服务器连接失败！");
}

TEST_F(ZegoEngineTest, TheLoginResultGoesToTheHostWithEngineAndRoomAndPlaysTheListedStreamsOnlyOnSuccess) {
  struct Case {
    int code;
    bool ok;
    int plays;
  };
  for (const Case& c : {Case{0, true, 2}, Case{10003, false, 0}}) {
    SCOPED_TRACE(c.code);
    // Forgets the plays of the case before, as the same engine joins again. The host's list is not
    // cleared, hence the comparison with before + 1.
    sdk().Reset();
    Join();
    const ZegoStreamInfo streams[] = {Stream(std::string(kOtherToken) + "1"), Stream(std::string(kOtherToken) + "2")};
    const size_t before = host_.logins().size();
    sdk().room->OnLoginRoom(c.code, kRoom, streams, 2);
    // The sink hands its work to the UI thread, so the host has its answer only after this.
    Drain();
    ASSERT_EQ(host_.logins().size(), before + 1);
    EXPECT_EQ(host_.logins().back().engine, engine_.get());
    EXPECT_EQ(host_.logins().back().room_id, kRoom);
    EXPECT_EQ(host_.logins().back().ok, c.ok);
    EXPECT_EQ(sdk().Count("StartPlayingStream"), c.plays);
    EXPECT_TRUE(log_.Has("OnLoginRoom errorCode = " + std::to_string(c.code)));
  }
}

TEST_F(ZegoEngineTest, AddedStreamsArePlayedAndAnyOtherUpdateStopsThem) {
  Join();
  const std::string a = std::string(kOtherToken) + "100";
  AddStreams({a});
  Drain();
  EXPECT_EQ(sdk().CallsOf("StartPlayingStream"), std::vector<std::string>{"StartPlayingStream " + a + " 0 (null)"});
  EXPECT_TRUE(log_.Has("ZegoAudioSupport::StartPlayStream streamID = " + a + ", ret = 1 "));
  // 2001 is the type of an added stream, as the log lines below show; 2002 is the other update
  // used here.
  AddStreams({a}, 2002);
  Drain();
  EXPECT_EQ(sdk().CallsOf("StopPlayingStream"), std::vector<std::string>{"StopPlayingStream " + a});
  EXPECT_TRUE(log_.Has("ZegoAudioSupport::StopPlayingStream streamID = " + a + ", ret = 1 "));
  EXPECT_TRUE(log_.Has("OnStreamUpdated type = 2001"));
  EXPECT_TRUE(log_.Has("OnStreamUpdated type = 2002"));
}

// The publication counts as running from the SDK's report of state 0, not from the StartPublishing
// call. Until then each start goes through all four steps again; afterwards a start does nothing.
TEST_F(ZegoEngineTest, PublishStepsFollowTheStereoChoiceAndPublishUntilTheSdkReportsTheStart) {
  Join();
  sdk().Reset();
  RunOnUi([this] { engine_->StartPublishStream(); });
  RunOnUi([this] { engine_->StartPublishStream(); });  // no report yet: publishes again
  const std::string id = engine_->GetMyStreamId();
  const std::vector<std::string> mono = {"EnableCaptureStereo 0", "SetLatencyMode 0", "SetAudioChannelCount 1",
                                         "StartPublishing [] " + id + " 2 []"};
  std::vector<std::string> twice = mono;
  twice.insert(twice.end(), mono.begin(), mono.end());
  EXPECT_EQ(sdk().Calls(), twice);
  EXPECT_TRUE(log_.Has("ZegoAudioSupport::StartPublishStream myStreamId_ = " + id));
  EXPECT_FALSE(engine_->IsPublishing());

  sdk().publisher->OnPublishStateUpdate(0, id.c_str());
  ASSERT_TRUE(WaitUntil([this] { return engine_->IsPublishing(); }));
  EXPECT_TRUE(log_.Has("OnPublishStateUpdate stateCode = 0\xEF\xBC\x8C streamID = " + id));
  // Drops the two earlier publications, so the count below covers only a start made while
  // publishing.
  sdk().Reset();
  RunOnUi([this] { engine_->StartPublishStream(); });
  EXPECT_EQ(sdk().Count("StartPublishing"), 0);

  // A stereo choice made while publishing waits for the next publication.
  RunOnUi([this] {
    engine_->SetCaptureStereo(true);
    engine_->StopPublishStream();
    engine_->StartPublishStream();
  });
  // One line each proves the choice had no effect at the moment it was made: stereo uses latency
  // mode 2 and two channels, where mono used 0 and 1.
  EXPECT_EQ(sdk().CallsOf("EnableCaptureStereo"), std::vector<std::string>{"EnableCaptureStereo 1"});
  EXPECT_EQ(sdk().CallsOf("SetLatencyMode"), std::vector<std::string>{"SetLatencyMode 2"});
  EXPECT_EQ(sdk().CallsOf("SetAudioChannelCount"), std::vector<std::string>{"SetAudioChannelCount 2"});
  RunOnUi([this] { engine_->LeaveChannel(); });
  // The stereo choice ends with the room and does not carry over to the next join.
  EXPECT_FALSE(engine_->IsCaptureStereo());
}

// The start report can cross the user's stop on its way. Accepting it would leave the user heard
// after leaving the seat, so the engine has to stop once more.
TEST_F(ZegoEngineTest, StopAlwaysStopsAndAStartReportArrivingAfterItStopsThePublicationAgain) {
  Join();
  RunOnUi([this] { engine_->StartPublishStream(); });
  sdk().Reset();
  RunOnUi([this] { engine_->StopPublishStream(); });  // before publish state 0
  EXPECT_EQ(sdk().CallsOf("StopPublishing"), std::vector<std::string>{"StopPublishing 0 (null) 0"});

  sdk().publisher->OnPublishStateUpdate(0, engine_->GetMyStreamId().c_str());
  // One stop from the user's call and one in answer to the late report.
  ASSERT_TRUE(WaitUntil([] { return FakeZegoSdk::Get().Count("StopPublishing") == 2; }));
  Drain();
  EXPECT_FALSE(engine_->IsPublishing());
  EXPECT_TRUE(log_.Has("ZegoAudioSupport: publication " + engine_->GetMyStreamId() +
                       " is no longer wanted, stopping it"));
  // Nor does the speaking report start.
  sdk().capture_level = 50.0f;
  WaitPastDelay(ZegoAudioSupport::kSoundLevelIntervalUs);
  EXPECT_EQ(sdk().Count("GetCaptureSoundLevel"), 0);
  EXPECT_TRUE(host_.levels().empty());
}

TEST_F(ZegoEngineTest, PublishState7PublishesAgainAfterTwoSecondsUnlessThePublicationIsNoLongerWanted) {
  Join();
  RunOnUi([this] { engine_->StartPublishStream(); });
  sdk().Reset();
  sdk().publisher->OnPublishStateUpdate(7, engine_->GetMyStreamId().c_str());
  // Checked without a Drain: the sink logs this line itself, and the publishing follows later.
  EXPECT_TRUE(log_.Has("ZegoAudioSupport::DelayStartPublishStream"));
  Drain();
  EXPECT_EQ(sdk().Count("StartPublishing"), 0);  // not at once
  WaitPastDelay(ZegoAudioSupport::kRetryDelayUs);
  EXPECT_EQ(sdk().Count("StartPublishing"), 1);

  // The user left the seat while the retry was pending: it stops instead of publishing.
  sdk().publisher->OnPublishStateUpdate(7, engine_->GetMyStreamId().c_str());
  Drain();
  RunOnUi([this] { engine_->StopPublishStream(); });
  // Drops the user's own stop from the record, so the single StopPublishing counted below comes
  // from the pending retry.
  sdk().Reset();
  WaitPastDelay(ZegoAudioSupport::kRetryDelayUs);
  EXPECT_EQ(sdk().Count("StartPublishing"), 0);
  EXPECT_EQ(sdk().Count("StopPublishing"), 1);
}

TEST_F(ZegoEngineTest, OtherPublishAndPlayStatesOnlyLog) {
  Join();
  RunOnUi([this] { engine_->StartPublishStream(); });
  sdk().Reset();
  sdk().publisher->OnPublishStateUpdate(3, "x");
  sdk().player->OnPlayStateUpdate(0, "y");
  sdk().player->OnPlayStateUpdate(5, "y");
  // Waits as long as a retry would take; a check made at once would miss one still pending.
  WaitPastDelay(ZegoAudioSupport::kRetryDelayUs);
  EXPECT_TRUE(sdk().Calls().empty());
  EXPECT_FALSE(engine_->IsPublishing());
  EXPECT_TRUE(log_.Has("ZegoCallback::OnPlayStateUpdate stateCode = 5, StreamID = y"));
}

// The two failed plays lead to different ends because b is removed while its retry is pending, and
// the retry looks at the room again before it plays.
TEST_F(ZegoEngineTest, PlayStates6And7PlayTheStreamAgainAfterTwoSecondsWhileItIsInTheRoom) {
  Join();
  const std::string a = std::string(kOtherToken) + "1";
  const std::string b = std::string(kOtherToken) + "2";
  AddStreams({a, b});
  Drain();
  sdk().Reset();
  sdk().player->OnPlayStateUpdate(6, a.c_str());
  sdk().player->OnPlayStateUpdate(7, b.c_str());
  AddStreams({b}, 2002);  // b leaves before its retry
  Drain();
  EXPECT_TRUE(log_.Has("ZegoAudioSupport::DelayStartPlayStream streamID = " + a + " "));
  EXPECT_EQ(sdk().Count("StartPlayingStream"), 0);
  WaitPastDelay(ZegoAudioSupport::kRetryDelayUs);
  // a is played anew (the failed play ended first, so the SDK takes it again); b is not.
  EXPECT_EQ(sdk().CallsOf("StartPlayingStream"), std::vector<std::string>{"StartPlayingStream " + a + " 0 (null)"});
  // b is stopped at once by its removal, a only when its retry runs two seconds later, hence this
  // order.
  EXPECT_EQ(sdk().CallsOf("StopPlayingStream"),
            (std::vector<std::string>{"StopPlayingStream " + b, "StopPlayingStream " + a}));
}

// An SDK that refuses a play may be short of free streams, so those of users who are not speakers
// are stopped first. The owner is found from the token at the start of the stream id: kToken is a
// speaker and keeps its stream, kOtherToken is not and loses it, and "short-id" is too short to
// hold a token and is left alone.
TEST_F(ZegoEngineTest, ARefusedPlayStopsStreamsOfUsersOffTheSeatsAndRetriesAfterTwoSeconds) {
  Join();
  const std::string seated = std::string(kToken) + "1";
  const std::string left_seat = std::string(kOtherToken) + "2";
  const std::string short_id = "short-id";
  host_.AddSpeaker(kToken);
  AddStreams({seated, left_seat, short_id});
  Drain();
  const std::string refused = std::string(kOtherToken) + "3";
  sdk().Reset();
  // Refused once, then played.
  sdk().start_playing_result = [refused, n = std::make_shared<int>(1)](const std::string& id) {
    return id != refused || (*n)-- <= 0;
  };
  AddStreams({refused});
  Drain();
  Drain();  // the sweep's stops were posted by the first
  EXPECT_EQ(sdk().CallsOf("StopPlayingStream"), std::vector<std::string>{"StopPlayingStream " + left_seat});
  EXPECT_TRUE(log_.Has("ZegoAudioSupport::OnStartPlayStreamFailed failedStreamId = " + refused));
  EXPECT_TRUE(log_.Has("ZegoAudioSupport::OnStartPlayStreamFailed invalidStreamId = " + left_seat));
  EXPECT_FALSE(log_.Has("ZegoAudioSupport::OnStartPlayStreamFailed invalidStreamId = " + short_id));
  EXPECT_TRUE(log_.Has("ZegoAudioSupport::StartPlayStream streamID = " + refused + ", ret = 0 "));
  EXPECT_EQ(sdk().Count("StartPlayingStream " + refused), 1);  // not again at once
  WaitPastDelay(ZegoAudioSupport::kRetryDelayUs);
  EXPECT_EQ(sdk().Count("StartPlayingStream " + refused), 2);
  EXPECT_TRUE(log_.Has("ZegoAudioSupport::StartPlayStream streamID = " + refused + ", ret = 1 "));
}

// The limit keeps a stream that can never be played from being tried for as long as the room is
// open.
TEST_F(ZegoEngineTest, AStreamRefusedForGoodIsRetriedFiveTimesThenLeftAlone) {
  Join();
  const std::string refused = std::string(kOtherToken) + "9";
  sdk().start_playing_result = [](const std::string&) { return false; };
  AddStreams({refused});
  for (int retry = 1; retry <= ZegoAudioSupport::kMaxPlayRetries; ++retry) {
    // The first play is not a retry, so retry n shows as play n + 1: five retries make six plays.
    // The timeout has to be longer than the two seconds between them.
    ASSERT_TRUE(WaitUntil([&] { return sdk().Count("StartPlayingStream") == retry + 1; },
                          std::chrono::seconds(5)))
        << retry;
  }
  // Leaves time for one more attempt, which must not come.
  WaitPastDelay(ZegoAudioSupport::kRetryDelayUs);
  EXPECT_EQ(sdk().Count("StartPlayingStream"), 1 + ZegoAudioSupport::kMaxPlayRetries);
  EXPECT_TRUE(log_.Has("ZegoAudioSupport: stream " + refused + " refused 5 times, no further retry"));
}

TEST_F(ZegoEngineTest, NoRetryOfARefusedStreamOnceItWasRemovedOrTheRoomLeft) {
  Join();
  const std::string removed = std::string(kOtherToken) + "1";
  const std::string kept = std::string(kOtherToken) + "2";
  sdk().start_playing_result = [](const std::string&) { return false; };
  AddStreams({removed, kept});
  // Sent right behind the addition, so both streams are tried once and the removal finds a retry
  // already pending.
  AddStreams({removed}, 2002);
  Drain();
  EXPECT_EQ(sdk().Count("StartPlayingStream"), 2);
  WaitPastDelay(ZegoAudioSupport::kRetryDelayUs);
  EXPECT_EQ(sdk().Count("StartPlayingStream " + removed), 1);
  EXPECT_EQ(sdk().Count("StartPlayingStream " + kept), 2);

  // The second refusal of the kept stream has left another retry pending, well below the limit, so
  // only leaving can explain why it does not run.
  RunOnUi([this] { engine_->LeaveChannel(); });
  WaitPastDelay(ZegoAudioSupport::kRetryDelayUs);
  EXPECT_EQ(sdk().Count("StartPlayingStream " + kept), 2);
}

TEST_F(ZegoEngineTest, TheSoundLevelMarksTheOwnSeatAndIsSentEachSecondWhileTheMicIsOnAndHearsSomething) {
  Join();
  sdk().capture_level = 37.5f;
  RunOnUi([this] { engine_->StartPublishStream(); });
  sdk().publisher->OnPublishStateUpdate(0, engine_->GetMyStreamId().c_str());
  // Two reports are needed to show that the task repeats; one could come from the start alone.
  ASSERT_TRUE(WaitUntil([this] { return host_.levels().size() >= 2; }, std::chrono::seconds(5)));
  EXPECT_EQ(host_.levels()[0].token, kToken);
  EXPECT_FLOAT_EQ(host_.levels()[0].level, 37.5f);
  EXPECT_EQ(listener_.tokens().front(), kToken);

  // Muted: nothing is measured or sent.
  RunOnUi([this] { engine_->MuteMic(true); });
  // Both numbers are taken after the mute has run on the UI thread, so they include whatever was
  // measured before it.
  const size_t sent = host_.levels().size();
  const int measured = sdk().Count("GetCaptureSoundLevel");
  WaitPastDelay(ZegoAudioSupport::kSoundLevelIntervalUs);
  EXPECT_EQ(host_.levels().size(), sent);
  EXPECT_EQ(sdk().Count("GetCaptureSoundLevel"), measured);

  // Silence: measured, not sent.
  RunOnUi([this] {
    engine_->MuteMic(false);
    FakeZegoSdk::Get().capture_level = 0.0f;
  });
  // Two more measurements than before, so at least one full round has passed in silence when the
  // sent levels are compared.
  ASSERT_TRUE(WaitUntil([&] { return sdk().Count("GetCaptureSoundLevel") > measured + 1; }, std::chrono::seconds(5)));
  EXPECT_EQ(host_.levels().size(), sent);

  // Stopping ends the task.
  RunOnUi([this] { engine_->StopPublishStream(); });
  const int after_stop = sdk().Count("GetCaptureSoundLevel");
  WaitPastDelay(ZegoAudioSupport::kSoundLevelIntervalUs);
  EXPECT_EQ(sdk().Count("GetCaptureSoundLevel"), after_stop);
}

TEST_F(ZegoEngineTest, LeavingEndsTheSoundLevelTaskAndReleasesTheSdk) {
  Join();
  sdk().capture_level = 10.0f;
  RunOnUi([this] { engine_->StartPublishStream(); });
  sdk().publisher->OnPublishStateUpdate(0, engine_->GetMyStreamId().c_str());
  ASSERT_TRUE(WaitUntil([this] { return !host_.levels().empty(); }, std::chrono::seconds(5)));
  // Drops the set-up and publishing calls, leaving the calls made on leaving to be compared
  // exactly. The room logout has to come before the SDK is released.
  sdk().Reset();
  RunOnUi([this] { engine_->LeaveChannel(); });
  EXPECT_EQ(sdk().Calls(), (std::vector<std::string>{"LogoutRoom", "UnInitSDK"}));
  EXPECT_FALSE(engine_->IsPublishing());
  EXPECT_TRUE(log_.Has("ZegoAudioSupport::LeaveChannel"));
  WaitPastDelay(ZegoAudioSupport::kSoundLevelIntervalUs);
  EXPECT_EQ(sdk().Count("GetCaptureSoundLevel"), 0);
}

// The events and the leaving share one UI task, so what the sinks post is bound to run after
// LeaveChannel; raised from the test's thread, the play could slip in before it.
TEST_F(ZegoEngineTest, WorkPostedByTheSdkBeforeLeavingNeverReachesItAfterwards) {
  Join();
  sdk().Reset();
  RunOnUi([this] {
    AddStreams({std::string(kOtherToken) + "1"});  // posts the play behind this task
    sdk().publisher->OnPublishStateUpdate(7, "x");
    engine_->LeaveChannel();
  });
  WaitPastDelay(ZegoAudioSupport::kRetryDelayUs);
  EXPECT_EQ(sdk().Calls(), (std::vector<std::string>{"LogoutRoom", "UnInitSDK"}));
}

// The engine goes without LeaveChannel, so its destructor has to release the SDK. Play state 6
// leaves a delayed retry behind, which must not run on the destroyed engine.
TEST_F(ZegoEngineTest, ADroppedEngineReleasesTheSdkItStartedAndNothingItPostedRuns) {
  Join();
  sdk().player->OnPlayStateUpdate(6, "x");
  RunOnUi([this] { engine_.reset(); });
  EXPECT_EQ(sdk().Count("UnInitSDK"), 1);
  sdk().Reset();
  WaitPastDelay(ZegoAudioSupport::kRetryDelayUs);
  EXPECT_TRUE(sdk().Calls().empty());
}

// The SDK is one for the whole process. An engine that has left no longer owns it, and releasing
// it again would pull it from under the engine now in the next room.
TEST_F(ZegoEngineTest, AnOldEngineDroppedAfterTheNextOneStartedLeavesTheSdkAlone) {
  Join();
  RunOnUi([this] { engine_->LeaveChannel(); });
  std::unique_ptr<ZegoAudioSupport> next;
  RunOnUi([&] {
    next = std::make_unique<ZegoAudioSupport>();
    next->Init();
  });
  // Drops the next engine's set-up, so a call left in the record can only come from the old one.
  sdk().Reset();
  RunOnUi([this] {
    // A caller holding on to the left engine reaches nothing of the next room.
    engine_->StartPublishStream();
    engine_->StopPublishStream();
    EXPECT_FALSE(engine_->MuteMic(true));
    engine_.reset();
  });
  EXPECT_TRUE(sdk().Calls().empty());
  RunOnUi([&] { next.reset(); });  // never left: it releases its own
  EXPECT_EQ(sdk().Count("UnInitSDK"), 1);
}

TEST_F(ZegoEngineTest, MuteMicChangesTheStateOnlyWhenTheSdkAccepts) {
  RunOnUi([this] { engine_->Init(); });
  // Muting asks the SDK for EnableMic(false). If that is refused the microphone is still live, and
  // showing it as muted would mislead the user.
  sdk().enable_mic_result = false;
  bool ret = true;
  RunOnUi([&] { ret = engine_->MuteMic(true); });
  EXPECT_FALSE(ret);
  EXPECT_FALSE(engine_->IsMicMuted());
  EXPECT_TRUE(log_.Has("LIVEROOM::EnableMic enableMic = 0, ret = 0"));
  sdk().enable_mic_result = true;
  RunOnUi([&] { ret = engine_->MuteMic(true); });
  EXPECT_TRUE(ret);
  EXPECT_TRUE(engine_->IsMicMuted());
}

TEST_F(ZegoEngineTest, NoCaptureStartsForAPathThatIsNoProgramAndTheAuxInputGivesNothing) {
  EXPECT_FALSE(engine_->StartHookMusicPlayer(L"/usr/bin/player"));
  EXPECT_FALSE(engine_->IsHookingMusicPlayer());
  EXPECT_DOUBLE_EQ(engine_->GetMusicVolume(), 0.5);
  engine_->SetMusicVolume(0.8);
  EXPECT_DOUBLE_EQ(engine_->GetMusicVolume(), 0.8);
  RunOnUi([this] { engine_->Init(); });
  // 3840 bytes are 1920 samples of 16 bits. The length passed is the room in the buffer, and 0 on
  // return says that no capture is running.
  unsigned char block[3840] = {1};
  int length = sizeof block, rate = 0, channels = 0;
  sdk().publisher->OnAuxCallback(block, &length, &rate, &channels);
  EXPECT_EQ(length, 0);
}

// The kit captures (a fixed tone here, where no sound server routes a player) and the aux input
// carries it at the music volume: none at 0, saturated without wrapping at 2; one capture at
// a time; stopping, and leaving the channel, end it.
TEST_F(ZegoEngineTest, ACapturedPlayerFeedsTheAuxInputAtTheMusicVolumeUntilStopped) {
  // Set before the capture starts, so that it takes the tone and not a real player's sound.
  ScopedEnv source("TALVO_MUSIC_SOURCE", "tone:660");
  RunOnUi([this] { engine_->Init(); });
  // Plays the SDK asking for one block: the length goes in as 3840 bytes, comes back as the bytes
  // filled, and halved gives the samples. With no capture the result is empty.
  const auto block = [&] {
    std::vector<std::int16_t> samples(1920);
    int length = static_cast<int>(samples.size() * 2), rate = 0, channels = 0;
    sdk().publisher->OnAuxCallback(reinterpret_cast<unsigned char*>(samples.data()), &length, &rate, &channels);
    samples.resize(static_cast<std::size_t>(length) / 2);
    return samples;
  };
  ASSERT_TRUE(engine_->StartHookMusicPlayer(L"/bin/sleep"));
  EXPECT_TRUE(engine_->IsHookingMusicPlayer());
  EXPECT_EQ(sdk().CallsOf("EnableAux").back(), "EnableAux 1");

  // At volume 1 the tone peaks at around 16000, at 0.5 at half of that. Doubled it reaches the end
  // of the 16-bit range, so the peak must be exactly 32767, or 32768 when the lowest value -32768
  // is hit.
  const struct {
    double volume;
    int min_peak, max_peak;
  } cases[] = {{0.0, 0, 0}, {0.5, 7500, 8500}, {1.0, 15500, 16800}, {2.0, 32767, 32768}};
  for (const auto& c : cases) {
    engine_->SetMusicVolume(c.volume);
    const std::vector<std::int16_t> samples = block();
    ASSERT_EQ(samples.size(), 1920u) << c.volume;
    int peak = 0;
    bool wrapped = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
      // A wrapped sample jumps across the range from its neighbour in the channel.
      if (i >= 2) wrapped |= std::abs(samples[i] - samples[i - 2]) > 20000;
    }
    EXPECT_GE(peak, c.min_peak) << c.volume;
    EXPECT_LE(peak, c.max_peak) << c.volume;
    EXPECT_FALSE(wrapped) << c.volume;
  }

  // A second player: the first capture ends first, the second runs.
  ASSERT_TRUE(engine_->StartHookMusicPlayer(L"/bin/true"));
  EXPECT_TRUE(engine_->IsHookingMusicPlayer());
  // In order: off in Init, on for the first player, off as its capture ends, on for the second.
  EXPECT_EQ(sdk().CallsOf("EnableAux"), (std::vector<std::string>{"EnableAux 0", "EnableAux 1", "EnableAux 0", "EnableAux 1"}));
  engine_->SetMusicVolume(1.0);
  EXPECT_GT(talvo_test::ToneAmplitude(block(), 660), 0) << "the tone still comes";

  engine_->StopHookMusicPlayer();
  EXPECT_FALSE(engine_->IsHookingMusicPlayer());
  EXPECT_TRUE(block().empty());
  EXPECT_EQ(sdk().CallsOf("EnableAux").back(), "EnableAux 0");

  // Started again so that LeaveChannel finds a running capture to end.
  ASSERT_TRUE(engine_->StartHookMusicPlayer(L"/bin/sleep"));
  RunOnUi([this] { engine_->LeaveChannel(); });
  EXPECT_FALSE(engine_->IsHookingMusicPlayer());
}

// Type 0 asks for the microphone and 1 for the speaker; the 512 in the recorded lines is the
// capacity passed in.
TEST(AudioDeviceIdsTest, DefaultIdsAreReadIntoA512ByteBufferThatEndsInNul) {
  FakeZegoSdk::Get().Reset();
  EXPECT_EQ(ReadDefaultAudioDeviceId(0), "mic-default");
  EXPECT_EQ(ReadDefaultAudioDeviceId(1), "speaker-default");
  EXPECT_EQ(FakeZegoSdk::Get().CallsOf("GetDefaultAudioDeviceId"),
            (std::vector<std::string>{"GetDefaultAudioDeviceId 0 512", "GetDefaultAudioDeviceId 1 512"}));
  FakeZegoSdk::Get().fill_whole_buffer = true;
  // The SDK filled all 512 bytes without a terminator; the last one is given up for NUL, which
  // leaves 511 characters.
  EXPECT_EQ(ReadDefaultAudioDeviceId(0), std::string(511, 'x'));
  // The instance is shared with the tests that follow, so the filled buffer must not stay switched
  // on.
  FakeZegoSdk::Get().Reset();
}

// Four threads write and read at once. The two ids are set by separate calls, so a reader may see
// "mic-1" with "spk-3"; the check is only that each id is a whole value of its own kind.
TEST(AudioDeviceIdsTest, ThePairIsSharedAndChangedUnderItsLock) {
  FakeZegoSdk::Get().Reset();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 500; ++i) {
        SetMicDeviceId("mic-" + std::to_string(t));
        SetSpeakerDeviceId("spk-" + std::to_string(t));
        const AudioDeviceIds ids = GetAudioDeviceIds();
        EXPECT_EQ(ids.mic_id.rfind("mic-", 0), 0u);
        EXPECT_EQ(ids.speaker_id.rfind("spk-", 0), 0u);
      }
    });
  }
  for (auto& thread : threads) thread.join();
}

}  // namespace
