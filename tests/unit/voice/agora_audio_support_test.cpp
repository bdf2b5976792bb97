// The Agora engine, its engine wrapper and its event handler against a recording engine: the
// set-up with its parameter texts and user settings, the join, roles, muting, leaving, and the
// events that complete the voice login and mark the speakers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app_dirs.h"
#include "app/config/settings.h"
#include "fake_agora_sdk.h"
#include "fake_voice_room_host.h"
#include "scoped_env.h"
#include "voice/agora/ag_engine_event_handler.h"
#include "platform/media/protocol/voice_control.h"
#include "voice/agora/agora_audio_device_list.h"
#include "voice/agora/agora_audio_support.h"
#include "voice/agora/agora_engine_wrapper.h"
#include "voice/agora/agora_texts.h"
#include "voice_test_support.h"

using namespace voice_test;
namespace rtc = agora::rtc;

namespace {

// Drives the Agora engine against one process-wide fake SDK that writes calls down as lines of
// text, so a case can compare whole call lists, order included. The fixture resets that fake
// before it makes the engine, and checks after the engine is gone that no SDK engine is left
// alive. Events go the other way: a case calls the handler that Init registered, and the fake room
// host and the listener record what comes out. Since the fake is shared by all engines of the
// process, cases clear it between steps to count only what follows.
constexpr char kRoom[] = "100002";

class AgoraEngineTest : public testing::Test {
 protected:
  // The config directory is redirected before the engine exists, so the settings that Init reads
  // are those a case has written, not the user's own.
  void SetUp() override {
    LogIn();
    saved_config_dir_ = GetUserConfigDir();
    SetUserConfigDir(nbase::UTF8ToWide(config_dir_.path()));
    sdk().Reset();
    engine_ = std::make_unique<AgoraAudioSupport>();
    engine_->SetUserSpeakCallback(&listener_);
  }
  void TearDown() override {
    // The engine must go first: its destructor leaves and releases an SDK engine that is still in
    // use, and only then can the count of living engines be zero.
    engine_.reset();
    SetUserConfigDir(saved_config_dir_);
    EXPECT_EQ(sdk().engines_alive.load(), 0);
  }

  static FakeAgoraSdk& sdk() { return FakeAgoraSdk::Get(); }

  void InitAndJoin() {
    engine_->Init();
    engine_->JoinChannel(kRoom, [](bool) {});
  }

  // What Init applies after the engine is made and bound, with the settings of the case.
  std::vector<std::string> InitCalls() {
    // Runs a second, local engine instead of engine_. Only the recorded calls are cleared, so an
    // answer the case has set beforehand, such as convert_path_result = -2, is still in force
    // during Init.
    sdk().ClearCalls();
    AgoraAudioSupport engine;
    engine.Init();
    engine.LeaveChannel();
    std::vector<std::string> calls;
    for (const std::string& call : sdk().Calls()) {
      // Keeps lines that begin with "set", so setString, setInt, setObject and setParameters stay
      // while convertPath, the releases and the calls of LeaveChannel drop out.
      if (call.rfind("set", 0) == 0) calls.push_back(call);
    }
    return calls;
  }

  ScopedTempDir config_dir_;
  std::wstring saved_config_dir_;
  LogCapture log_;
  FakeVoiceRoomHost host_;
  // Declared before engine_, which holds a pointer to it, and so destroyed after it.
  RecordingSpeakListener listener_;
  std::unique_ptr<AgoraAudioSupport> engine_;
};

TEST_F(AgoraEngineTest, InitBindsTheEngineAndAppliesTheAudioOnlyBroadcastSetUp) {
  engine_->Init();
  const std::string log_path = nbase::WideToUTF8(GetAppDataDir()) + "AgoraSDK.log";
  // The list fixes the order as well as the texts. The log path is converted first and the
  // converted form, here with "engine:" in front, is the one that is set. Each use of the
  // parameter interface ends with its own release, hence three of them. No volume setting is
  // written, so no setInt appears.
  const std::vector<std::string> expected = {
      std::string("initialize handler ") + voice_control::kAgoraAppId,
      "convertPath " + log_path,
      "setString rtc.log_file engine:" + log_path,
      "parameters.release",
      "setChannelProfile 1",
      "setAudioProfile 4 3",
      R"(setParameters {"che.audio.specify.codec":"HEAAC_2ch"})",
      "parameters.release",
      "disableVideo",
      R"(setObject che.audio.volume_indication {"interval":1000,"smooth":3})",
      "parameters.release",
  };
  EXPECT_EQ(sdk().Calls(), expected);
  EXPECT_EQ(sdk().handler.load(), &GetAgEngineEventHandler());
}

TEST_F(AgoraEngineTest, ALogPathTheEngineCannotRewriteIsUsedAsItIs) {
  // A negative answer means that no converted path exists. The first "set" call then carries the
  // plain path, without the "engine:" that a successful conversion adds.
  sdk().convert_path_result = -2;
  const std::string log_path = nbase::WideToUTF8(GetAppDataDir()) + "AgoraSDK.log";
  EXPECT_EQ(InitCalls().front(), "setString rtc.log_file " + log_path);
}

TEST_F(AgoraEngineTest, ALogPathTooLongForItsBufferIsNotCutIntoAnotherFile) {
  // This directory alone has 305 characters (5 + 300), before the folder and the file name are
  // added. The log text below shows that the path is built from XDG_DATA_HOME.
  const std::string long_home = "/tmp/" + std::string(300, 'd');
  ScopedEnv data_home("XDG_DATA_HOME", long_home.c_str());
  const std::vector<std::string> calls = InitCalls();
  for (const std::string& call : calls) EXPECT_EQ(call.find("rtc.log_file"), std::string::npos) << call;
  EXPECT_EQ(sdk().Count("setChannelProfile 1"), 1);  // the rest of the set-up goes on
  EXPECT_TRUE(log_.Has("AgoraAudioSupport::Init: log path too long: " + long_home + "/ZiDedaVevu/AgoraSDK.log"));
}

TEST_F(AgoraEngineTest, AUserNumberThatIsNoNumberJoinsAsUid0WhichTheEngineRefuses) {
  // The account is changed after SetUp has logged in, because the uid is taken from the user
  // number at the time of the join. "abc" yields 0, and the join is still sent with it.
  AccountInfo account = AppContext::GetInstance()->GetAccountInfo();
  account.wekNo = "abc";
  AppContext::GetInstance()->SetAccountInfo(account);
  InitAndJoin();
  EXPECT_EQ(sdk().CallsOf("joinChannel"),
            std::vector<std::string>{std::string("joinChannel (null) 100002 ") + agora_text::kJoinInfo + " 0"});
}

TEST_F(AgoraEngineTest, LoopbackRecordingOnlyForASettingOfExactly1) {
  const std::string loopback = R"(setParameters {"che.audio.loopback.recording":true})";
  // "11" would pass a test of the first character and "true" a test for a truth word; both must
  // leave loopback off.
  for (const auto& [value, on] : std::vector<std::pair<std::wstring, bool>>{
           {L"1", true}, {L"", false}, {L"0", false}, {L"11", false}, {L"true", false}, {L"yes", false}}) {
    SCOPED_TRACE(nbase::WideToUTF8(value));
    WriteUserConfig(L"enable_loop_back", value);
    const std::vector<std::string> calls = InitCalls();
    // Counting, not searching, also catches the parameter being sent twice.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), loopback), on ? 1 : 0);
  }
}

TEST_F(AgoraEngineTest, ThePlaybackSignalVolumeSettingIsAppliedWhenPositiveAndCappedAt400) {
  const std::string key = "setInt che.audio.playout.signal.volume ";
  struct Case {
    std::wstring setting;
    std::string applied;  // "" for none
  };
  // The number is read from the leading digits: "120x" gives 120 and "abc" gives nothing. Zero and
  // negative values send no call at all, while 1000 is sent as 400. The value 400 itself passes
  // unchanged.
  const Case cases[] = {{L"", ""},          {L"0", ""},          {L"abc", ""},        {L"-5", ""},
                        {L"1", key + "1"},  {L"250", key + "250"}, {L"400", key + "400"}, {L"1000", key + "400"},
                        {L"120x", key + "120"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(nbase::WideToUTF8(c.setting));
    WriteUserConfig(L"PlaybackSignalVolume", c.setting);
    const std::vector<std::string> calls = InitCalls();
    std::vector<std::string> applied;
    for (const auto& call : calls) {
      // Gathers every call for this key, so that a second one would fail the comparison as much as
      // a wrong value would.
      if (call.rfind(key, 0) == 0) applied.push_back(call);
    }
    EXPECT_EQ(applied, c.applied.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.applied});
  }
  // Checked once after all settings: a value that is skipped or capped does not count as a
  // failure.
  EXPECT_FALSE(log_.Has("adjustPlaybackSignalVolume failed!"));
}

TEST_F(AgoraEngineTest, ARefusedOrImpossibleSignalVolumeIsLogged) {
  WriteUserConfig(L"PlaybackSignalVolume", L"100");
  // First way to fail: the parameter interface is there but answers the setInt with an error.
  sdk().set_int_result = -2;
  engine_->Init();
  EXPECT_TRUE(log_.Has("adjustPlaybackSignalVolume failed!"));
  engine_->LeaveChannel();

  // log_ already holds the message from the first half, so a new capture is needed to prove that
  // the second engine logs it too.
  LogCapture fresh;
  sdk().Reset();
  // Second way to fail: there is no parameter interface to call. The setting written above still
  // applies to this engine.
  sdk().has_parameters = false;
  AgoraAudioSupport engine;
  engine.Init();
  EXPECT_TRUE(fresh.Has("adjustPlaybackSignalVolume failed!"));
  EXPECT_EQ(sdk().Count("setChannelProfile 1"), 1);  // the rest of the set-up goes on
}

TEST_F(AgoraEngineTest, JoinUsesTheRoomAsChannelAndTheUserNumberAsUid) {
  InitAndJoin();
  EXPECT_EQ(sdk().CallsOf("joinChannel"),
            std::vector<std::string>{std::string("joinChannel (null) 100002 ") +
                                     R"({"owner":true,"width":640,"height":480,"bitrate":500} )" + kWekNo});
}

TEST_F(AgoraEngineTest, ARoomIdLongerThanAChannelNameIsNotJoinedAsAnotherChannel) {
  engine_->Init();
  // 127 characters is the longest name accepted. Cut to that length, the 128 sevens of the next
  // call would name the very channel joined here, so they have to be refused before the SDK is
  // called; the count of one join shows it.
  EXPECT_TRUE(engine_->JoinChannel(std::string(127, '7'), [](bool) {}));
  EXPECT_FALSE(engine_->JoinChannel(std::string(128, '7'), [](bool) {}));
  EXPECT_EQ(sdk().Count("joinChannel"), 1);
}

TEST_F(AgoraEngineTest, PublishingIsTheClientRole) {
  InitAndJoin();
  // Drops the calls of Init and the join, so the list below holds the two role changes alone. In
  // the Agora SDK role 1 is the broadcaster and role 2 the audience.
  sdk().Reset();
  engine_->StartPublishStream();
  EXPECT_TRUE(engine_->IsPublishing());
  engine_->StopPublishStream();
  EXPECT_FALSE(engine_->IsPublishing());
  EXPECT_EQ(sdk().Calls(), (std::vector<std::string>{"setClientRole 1", "setClientRole 2"}));
}

TEST_F(AgoraEngineTest, MuteMicSetsBothParametersAndChangesTheStateOnlyWhenAccepted) {
  InitAndJoin();
  sdk().Reset();
  EXPECT_TRUE(engine_->MuteMic(true));
  EXPECT_TRUE(engine_->IsMicMuted());
  EXPECT_EQ(sdk().CallsOf("setParameters"),
            std::vector<std::string>{R"(setParameters {"rtc.audio.mute_me":true,"che.audio.mute_me":true})"});

  // The microphone is muted at this point. A refused unmute must leave it reported as muted, or
  // the user would see a state that the SDK does not have.
  sdk().set_parameters_result = -5;
  EXPECT_FALSE(engine_->MuteMic(false));
  EXPECT_TRUE(engine_->IsMicMuted());

  // The result goes back to success first, so that the missing interface is the only cause of the
  // next failure.
  sdk().set_parameters_result = 0;
  sdk().has_parameters = false;
  EXPECT_FALSE(engine_->MuteMic(false));
  EXPECT_TRUE(engine_->IsMicMuted());

  sdk().has_parameters = true;
  EXPECT_TRUE(engine_->MuteMic(false));
  EXPECT_FALSE(engine_->IsMicMuted());
}

TEST_F(AgoraEngineTest, LeaveReleasesTheEngineAndTheNextRoomMakesANewOne) {
  EXPECT_TRUE(engine_->LeaveChannel());  // before Init: nothing
  EXPECT_TRUE(sdk().Calls().empty());

  InitAndJoin();
  engine_->StartPublishStream();
  // Clears the set-up calls; from here on the list holds just the three steps of leaving. The
  // engine leaves the channel before it is released, since a released engine can take no more
  // calls.
  sdk().Reset();
  EXPECT_TRUE(engine_->LeaveChannel());
  EXPECT_EQ(sdk().Calls(), (std::vector<std::string>{"stopPreview", "leaveChannel", "release 0"}));
  EXPECT_EQ(sdk().engines_alive.load(), 0);
  EXPECT_FALSE(engine_->IsPublishing());
  // Nothing reaches the released engine.
  engine_->StartPublishStream();
  EXPECT_FALSE(engine_->MuteMic(true));
  EXPECT_TRUE(engine_->LeaveChannel());
  // Still the three calls from the first leave: publishing, muting and leaving again added none,
  // although the second leave also answers true.
  EXPECT_EQ(sdk().Calls().size(), 3u);

  // The counter is a running total, so the case compares it with its value just before the new
  // engine.
  const int made = sdk().engines_made.load();
  AgoraAudioSupport next;
  next.Init();
  EXPECT_EQ(sdk().engines_made.load(), made + 1);
  next.LeaveChannel();
}

TEST_F(AgoraEngineTest, ADroppedEngineLeavesAndReleases) {
  InitAndJoin();
  sdk().Reset();
  // The destructor takes the same path as LeaveChannel. TearDown then resets a pointer that is
  // already empty, which does nothing.
  engine_.reset();
  EXPECT_EQ(sdk().Calls(), (std::vector<std::string>{"stopPreview", "leaveChannel", "release 0"}));
}

TEST_F(AgoraEngineTest, WithoutTheSdkTheEngineDoesNothingAndTheRoomsTimeOutReports) {
  sdk().factory_missing = true;
  // Init answers true even without a factory; the failure shows first in JoinChannel. No login is
  // reported to the host either, neither good nor bad.
  EXPECT_TRUE(engine_->Init());
  EXPECT_FALSE(engine_->JoinChannel(kRoom, [](bool) {}));
  EXPECT_FALSE(engine_->MuteMic(true));
  engine_->StartPublishStream();
  EXPECT_TRUE(engine_->LeaveChannel());
  EXPECT_TRUE(sdk().Calls().empty());
  EXPECT_TRUE(host_.logins().empty());
  EXPECT_TRUE(log_.Has("AgoraAudioSupport::Init: no engine: no factory"));
}

TEST_F(AgoraEngineTest, UnsupportedSlotsGiveTheirFixedAnswers) {
  EXPECT_FALSE(engine_->StartHookMusicPlayer(L"/usr/bin/player"));
  EXPECT_FALSE(engine_->IsHookingMusicPlayer());
  engine_->StopHookMusicPlayer();
  // The value is ignored: the volume read back is 0.5, not 0.9. Init has not run, so none of these
  // answers depends on an SDK engine.
  engine_->SetMusicVolume(0.9);
  EXPECT_DOUBLE_EQ(engine_->GetMusicVolume(), 0.5);
  engine_->SetCaptureStereo(true);
  EXPECT_FALSE(engine_->IsCaptureStereo());
  EXPECT_FALSE(engine_->IsMicMuted());
  EXPECT_FALSE(engine_->IsPublishing());
}

TEST_F(AgoraEngineTest, JoinSuccessCompletesTheVoiceLoginOfTheEngineInTheRoomAndNothingAfterLeaving) {
  InitAndJoin();
  // This is the process-wide handler, not a part of the engine, so the case can still call it
  // after LeaveChannel has released the engine.
  rtc::IRtcEngineEventHandler* handler = sdk().handler.load();
  // The event comes from a thread other than the test's. Joining that thread before the checks
  // means the login must be complete when the handler returns.
  std::thread([handler] { handler->onJoinChannelSuccess(kRoom, 8000123, 40); }).join();
  ASSERT_EQ(host_.logins().size(), 1u);
  EXPECT_EQ(host_.logins()[0].engine, engine_.get());
  EXPECT_EQ(host_.logins()[0].room_id, kRoom);
  EXPECT_TRUE(host_.logins()[0].ok);

  engine_->LeaveChannel();
  handler->onJoinChannelSuccess(kRoom, 8000123, 40);
  EXPECT_EQ(host_.logins().size(), 1u);
  EXPECT_TRUE(log_.Has("CAGEngineEventHandler: join of 100002 without an engine in the room, dropped"));
}

TEST_F(AgoraEngineTest, VolumeReportsMarkEverySpeakerWhoseVolumeIsNotZero) {
  InitAndJoin();
  rtc::IRtcEngineEventHandler* handler = sdk().handler.load();
  // Pairs of uid and volume. 1001 is left out for its volume of 0, while 1003 counts with the
  // lowest volume above it. Uid 0 is passed on like the others.
  const rtc::AudioVolumeInfo report[] = {{0, 30}, {1001, 0}, {1002, 255}, {1003, 1}};
  handler->onAudioVolumeIndication(report, 4, 255);
  EXPECT_EQ(listener_.uids(), (std::vector<unsigned>{0, 1002, 1003}));

  const rtc::AudioVolumeInfo silent[] = {{0, 0}, {1001, 0}};
  handler->onAudioVolumeIndication(silent, 2, 0);
  // A null list with a count of 3 must be ignored, not read.
  handler->onAudioVolumeIndication(nullptr, 3, 0);
  EXPECT_EQ(listener_.uids().size(), 3u);

  engine_->LeaveChannel();
  handler->onAudioVolumeIndication(report, 4, 255);
  EXPECT_EQ(listener_.uids().size(), 3u);
}

// Four threads rotate through release, GetInstance and GetEngine, each starting at a different i +
// t. At i = 0, threads 0 and 3 release while 1 and 2 ask for the engine. The pointers are compared
// with null and never used, because another thread may release the engine at any moment.
TEST(AgoraEngineWrapperTest, TheProcessWideEngineIsMadeAndReleasedUnderItsLock) {
  FakeAgoraSdk::Get().Reset();
  const int made_before = FakeAgoraSdk::Get().engines_made.load();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        if ((i + t) % 3 == 0) {
          AgoraEngineWrapper::Release();
        } else if ((i + t) % 3 == 1) {
          EXPECT_NE(AgoraEngineWrapper::GetInstance(), nullptr);
        } else {
          EXPECT_NE(AgoraEngineWrapper::GetEngine(), nullptr);
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // The last step of some thread may have made an engine again, so one more release is needed
  // before the count can be zero.
  AgoraEngineWrapper::Release();
  EXPECT_GT(FakeAgoraSdk::Get().engines_made.load(), made_before);
  EXPECT_EQ(FakeAgoraSdk::Get().engines_alive.load(), 0);
}

}  // namespace

namespace {

// The settings window's device list: ids and names from the engine's fixed buffers, an index
// beyond the list refused, and an id too long for the 128-byte buffer never cut into another
// device's id. The manager and the list go back to the engine with the list.
TEST_F(AgoraEngineTest, TheDeviceListReadsSafelyAndRefusesAnIdItWouldCut) {
  const std::string short_id(40, 'a');
  const std::string long_id = std::string(127, 'b') + "-second";  // its first 127 bytes...
  const std::string cut_twin(127, 'b');                            // ...are this device's id
  sdk().has_device_manager = true;
  // The twin is in the list on purpose: a cut long_id would match a real device, and the wrong one
  // would be chosen without an error.
  sdk().playback_devices = {{short_id, "Speaker «主»"}, {cut_twin, "Twin"}, {long_id, "Headset 耳机"}};
  sdk().playback_device = long_id;
  engine_->Init();
  {
    // The inner block ends the list's life before the releases are counted.
    AgoraAudioDeviceList list(AgoraAudioDeviceList::Kind::kPlayback);
    ASSERT_TRUE(list.Open(AgoraEngineWrapper::GetEngine()));
    EXPECT_EQ(list.GetCount(), 3);
    std::wstring name, id;
    ASSERT_TRUE(list.GetDevice(0, &name, &id));
    EXPECT_EQ(name, L"Speaker «主»");
    EXPECT_EQ(id, nbase::UTF8ToWide(short_id));
    EXPECT_FALSE(list.GetDevice(3, &name, &id));
    EXPECT_FALSE(list.GetDevice(-1, &name, &id));
    // Reading gives the long id back whole, all 134 characters; the limit concerns only choosing a
    // device.
    EXPECT_EQ(list.GetCurrentDeviceId(), nbase::UTF8ToWide(long_id));
    EXPECT_EQ(list.GetVolume(), 128);

    sdk().ClearCalls();
    EXPECT_TRUE(list.SetDevice(nbase::UTF8ToWide(short_id)));
    EXPECT_FALSE(list.SetDevice(nbase::UTF8ToWide(long_id)));
    EXPECT_FALSE(list.SetDevice(L""));
    EXPECT_EQ(sdk().CallsOf("setPlaybackDevice"), std::vector<std::string>{"setPlaybackDevice " + short_id});
    // Leaves only the releases made by the list's destructor to be counted.
    sdk().ClearCalls();
  }
  EXPECT_EQ(sdk().Count("collection.release"), 1);
  EXPECT_EQ(sdk().Count("manager.release"), 1);

  // Without a manager nothing is kept.
  sdk().has_device_manager = false;
  AgoraAudioDeviceList none(AgoraAudioDeviceList::Kind::kPlayback);
  EXPECT_FALSE(none.Open(AgoraEngineWrapper::GetEngine()));
  EXPECT_FALSE(none.opened());
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_FALSE(none.SetDevice(nbase::UTF8ToWide(short_id)));
  engine_->LeaveChannel();
}

}  // namespace
