// The Agora SDK stand-in's engine on a scripted room: its events and their thread, roles,
// parameters, device manager, fault hooks and release.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/agora/agora_rtc_engine.h"
#include "platform/agora/rtc_engine.h"
#include "scoped_env.h"
#include "scripted_voice_room.h"
#include "wait_until.h"

namespace {

using namespace agora::rtc;
using talvo_test::WaitUntil;

// Thirty-two hex digits, a form initialize accepts; a text such as "not hex" is refused.
constexpr char kAppId[] = "7c3e19a0d54b4f2e8a61b09c3d7f25e4";

// Turns each callback into one line of text and notes the thread it ran on, so that a test can
// wait for an exact line such as "joined 1003". Callbacks arrive on the engine's thread while the
// test reads from its own, so the lists are kept under a mutex and the counters are atomic.
class RecordingHandler : public IRtcEngineEventHandler {
 public:
  void onJoinChannelSuccess(const char* channel, uid_t uid, int) override {
    Add("join " + std::string(channel) + " " + std::to_string(uid));
  }
  void onRejoinChannelSuccess(const char* channel, uid_t, int) override { Add("rejoin " + std::string(channel)); }
  void onLeaveChannel() override { Add("leave"); }
  void onError(int err, const char* msg) override { Add("error " + std::to_string(err) + " " + msg); }
  void onUserJoined(uid_t uid, int) override { Add("joined " + std::to_string(uid)); }
  void onUserOffline(uid_t uid, int) override { Add("offline " + std::to_string(uid)); }
  void onConnectionLost() override { Add("lost"); }
  void onAudioVolumeIndication(const AudioVolumeInfo* speakers, unsigned int count, int total) override {
    // Builds a line such as "volumes 0:on 1001:off". Levels are reduced to on or off so that a
    // test can match the line without knowing exact volumes.
    std::string text = "volumes";
    for (unsigned int i = 0; i < count; ++i) {
      text += " " + std::to_string(speakers[i].uid) + (speakers[i].volume > 0 ? ":on" : ":off");
    }
    // Takes the level from the first entry if that is uid 0, the local user. -1 means the report
    // had no such entry, which differs from 0, a local user who is listed but silent.
    last_local_volume = count > 0 && speakers[0].uid == 0 ? static_cast<int>(speakers[0].volume) : -1;
    last_total = total;
    volume_reports++;
    // Added last, so a test that finds this line also sees the level, total and count of this
    // report or a later one.
    Add(text);
  }

  void Add(std::string text) {
    // A test raises after_fence once release has returned. From then on an event counts as a
    // violation, though it is still recorded.
    if (after_fence) violations++;
    std::lock_guard lock(mutex_);
    texts_.push_back(std::move(text));
    threads_.push_back(std::this_thread::get_id());
    // Runs on the event's thread with mutex_ held. A hook that called Has, texts or threads would
    // lock the same mutex twice, so it should work from its argument and from state outside this
    // class.
    if (on_event) on_event(texts_.back());
  }
  bool Has(const std::string& text) {
    std::lock_guard lock(mutex_);
    // Compares whole lines, so "joined 1" does not match "joined 1003".
    return std::find(texts_.begin(), texts_.end(), text) != texts_.end();
  }
  bool WaitFor(const std::string& text) { return WaitUntil([&] { return Has(text); }); }
  // Hands out a copy, so the caller can go through it without the lock while further events come
  // in.
  std::vector<std::thread::id> threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  std::vector<std::string> texts() {
    std::lock_guard lock(mutex_);
    return texts_;
  }

  std::atomic<bool> after_fence{false};
  std::atomic<int> violations{0};
  std::atomic<int> volume_reports{0};
  std::atomic<int> last_local_volume{-1};
  std::atomic<int> last_total{-1};
  // Neither atomic nor written under the lock: set it before a join can bring events.
  std::function<void(const std::string&)> on_event;

 private:
  std::mutex mutex_;
  std::vector<std::string> texts_;
  std::vector<std::thread::id> threads_;
};

// Holds one engine, the handler it reports to and the probe of the scripted room behind it. The
// members are public because the checks in FaultHooks reach them through an AgoraEngineTest
// reference, which protected access would not allow from a derived test class.
class AgoraEngineTest : public ::testing::Test {
 public:
  void TearDown() override {
    // The synchronous release ends the engine before handler_, which it calls, is destroyed. A
    // test that has released the engine itself must set engine_ to null, or it would be released
    // twice here.
    if (engine_) engine_->release(true);
  }
  // A new engine on a scripted room with `faults` as its debug fault hooks, initialised.
  void Create(const char* faults = nullptr) {
    // The variable is meant for this function alone, which covers both making and initialising the
    // engine. A failed ASSERT below leaves this helper but does not end the test that called it.
    ScopedEnv fault_env("TALVO_VOICE_FAULTS", faults);
    engine_ = agora_sdk::RtcEngine::Create(talvo_test::ScriptedRoomFactory(probe_));
    ASSERT_NE(engine_, nullptr);
    RtcEngineContext context;
    context.eventHandler = &handler_;
    context.appId = kAppId;
    ASSERT_EQ(engine_->initialize(context), 0);
  }
  // Changes just the streams present at login and keeps the rest of the current script, so a test
  // can set other answers first. The script has to be in place before joinChannel. A result of 0
  // says only that the join has begun; the event says that it succeeded, hence the wait.
  void JoinOk(std::vector<std::string> streams = {}) {
    talvo_test::RoomScript script = probe_->script();
    script.login_streams = std::move(streams);
    probe_->set_script(script);
    ASSERT_EQ(engine_->joinChannel(nullptr, "100002", "{}", 4242), 0);
    ASSERT_TRUE(handler_.WaitFor("join 100002 4242"));
  }
  // The caller owns the returned interface and has to call release on it.
  IRtcEngineParameter* Parameters() {
    void* inter = nullptr;
    EXPECT_EQ(engine_->queryInterface(AGORA_IID_RTC_ENGINE_PARAMETER, &inter), 0);
    return static_cast<IRtcEngineParameter*>(inter);
  }

  // These three are set before a test makes an engine and stay for the whole test. The input is a
  // generated tone, the output goes nowhere, and the PulseAudio address leads to no server, so the
  // sound devices of the machine play no part.
  ScopedEnv input_{"TALVO_VOICE_INPUT", "tone:1000"};
  ScopedEnv output_{"TALVO_VOICE_OUTPUT", "null"};
  ScopedEnv pulse_{"PULSE_SERVER", "unix:/nonexistent/talvo-test-no-server"};
  std::shared_ptr<talvo_test::RoomProbe> probe_ = std::make_shared<talvo_test::RoomProbe>();
  RecordingHandler handler_;
  // Ended through release, not delete, and null when there is nothing left for TearDown to
  // release.
  agora_sdk::RtcEngine* engine_ = nullptr;
};

TEST_F(AgoraEngineTest, InitializeAndJoinCheckTheirArguments) {
  engine_ = agora_sdk::RtcEngine::Create(talvo_test::ScriptedRoomFactory(probe_));
  ASSERT_NE(engine_, nullptr);
  EXPECT_EQ(engine_->joinChannel(nullptr, "100002", "", 1), -ERR_NOT_INITIALIZED);
  RtcEngineContext context;
  context.eventHandler = &handler_;
  context.appId = "not hex";
  // A refused id does not spoil the engine: the next initialize with a valid one succeeds.
  EXPECT_EQ(engine_->initialize(context), -ERR_INVALID_APP_ID);
  context.appId = kAppId;
  EXPECT_EQ(engine_->initialize(context), 0);
  EXPECT_EQ(engine_->initialize(context), 0) << "again: rebinds";
  EXPECT_EQ(engine_->joinChannel(nullptr, "100002", "", 0), -ERR_INVALID_ARGUMENT);
  EXPECT_EQ(engine_->joinChannel(nullptr, "", "", 1), -ERR_INVALID_ARGUMENT);
  // 128 characters are too long for a channel name.
  EXPECT_EQ(engine_->joinChannel(nullptr, std::string(128, 'c').c_str(), "", 1), -ERR_INVALID_ARGUMENT);
  EXPECT_EQ(engine_->setChannelProfile(CHANNEL_PROFILE_LIVE_BROADCASTING), 0);
  EXPECT_EQ(engine_->setAudioProfile(AUDIO_PROFILE_MUSIC_HIGH_QUALITY, AUDIO_SCENARIO_GAME_STREAMING), 0);
  // The casts here and below give values outside what the engine accepts, and these must be
  // refused, not stored.
  EXPECT_EQ(engine_->setAudioProfile(static_cast<AUDIO_PROFILE_TYPE>(9), AUDIO_SCENARIO_DEFAULT), -ERR_INVALID_ARGUMENT);
  EXPECT_EQ(engine_->setClientRole(static_cast<CLIENT_ROLE_TYPE>(3)), -ERR_INVALID_ARGUMENT);
  EXPECT_EQ(engine_->disableVideo(), 0);
  EXPECT_EQ(engine_->stopPreview(), 0);
  // Each join above was refused, so there is no channel to leave.
  EXPECT_EQ(engine_->leaveChannel(), -ERR_NOT_READY);
  // Starts as a non-null value so that the check below proves a failed query writes null into it.
  void* inter = reinterpret_cast<void*>(1);
  EXPECT_LT(engine_->queryInterface(AGORA_IID_VIDEO_DEVICE_MANAGER, &inter), 0);
  EXPECT_EQ(inter, nullptr);
}

TEST_F(AgoraEngineTest, EventsRunOnTheEnginesThreadAndEveryoneSendingIsHeard) {
  Create();
  JoinOk({"1001", "1002"});
  EXPECT_EQ(probe_->Count("login 4242 100002"), 1);
  // Streams already in the room at login are played without a request from the program, each one
  // once. Playing may start after the join event, hence the wait.
  ASSERT_TRUE(WaitUntil([&] { return probe_->Count("play 1001") == 1 && probe_->Count("play 1002") == 1; }));
  // One stream comes, one goes, and the link drops and returns, in this order.
  probe_->WithRoom([](talvo_test::Room& room) {
    room.StreamsAdded({"1003"});
    room.StreamsRemoved({"1001"});
    room.Link(false);
    room.Link(true);
  });
  // The rejoin belongs to the last of the four steps. Once it is recorded, the earlier events are
  // too, and the checks below need no waits.
  ASSERT_TRUE(handler_.WaitFor("rejoin 100002"));
  EXPECT_TRUE(handler_.Has("joined 1003"));
  EXPECT_TRUE(handler_.Has("offline 1001"));
  EXPECT_TRUE(handler_.Has("lost"));
  EXPECT_EQ(probe_->Count("play 1003"), 1);
  EXPECT_EQ(probe_->Count("stop playing 1001"), 1);
  const auto threads = handler_.threads();
  for (std::thread::id thread : threads) {
    // One thread delivers all the events, and it is not the thread that calls the engine. A
    // handler therefore sees them one after another but has to guard what it shares with the
    // caller.
    EXPECT_EQ(thread, threads.front());
    EXPECT_NE(thread, std::this_thread::get_id());
  }
  ASSERT_EQ(engine_->leaveChannel(), 0);
  EXPECT_TRUE(handler_.WaitFor("leave"));
  EXPECT_EQ(probe_->Count("logout"), 1);
}

TEST_F(AgoraEngineTest, ReceivesOnlyUntilTheRoleIsBroadcaster) {
  Create();
  JoinOk();
  EXPECT_EQ(probe_->Count("publish 4242"), 0) << "the audience role (2) sends nothing";
  ASSERT_EQ(engine_->setClientRole(CLIENT_ROLE_BROADCASTER), 0);
  // Checked without a wait: publishing has started by the time setClientRole returns, and in the
  // same way it has stopped after the change back.
  EXPECT_EQ(probe_->Count("publish 4242"), 1);
  ASSERT_EQ(engine_->setClientRole(CLIENT_ROLE_AUDIENCE), 0);
  EXPECT_EQ(probe_->Count("stop publishing"), 1);
  ASSERT_EQ(engine_->leaveChannel(), 0);
  // A broadcaster before the join sends once joined.
  ASSERT_EQ(engine_->setClientRole(CLIENT_ROLE_BROADCASTER), 0);
  JoinOk();
  // Two, because the probe counts over both joins: one publish from the role change in the first
  // channel and one from this join.
  ASSERT_TRUE(WaitUntil([&] { return probe_->Count("publish 4242") == 2; }));
}

TEST_F(AgoraEngineTest, JoinFailuresAreErrorsAndTheChannelCanBeJoinedAgain) {
  Create();
  talvo_test::RoomScript script;
  // An unanswered login keeps the join open. A second join is then rejected, but leaveChannel
  // accepts the pending one and returns 0.
  script.answer = false;
  probe_->set_script(script);
  ASSERT_EQ(engine_->joinChannel(nullptr, "100002", "", 4242), 0);
  EXPECT_EQ(engine_->joinChannel(nullptr, "100002", "", 4242), -ERR_JOIN_CHANNEL_REJECTED) << "joining already";
  ASSERT_EQ(engine_->leaveChannel(), 0);
  script.answer = true;
  script.login_code = 1004;
  probe_->set_script(script);
  ASSERT_EQ(engine_->joinChannel(nullptr, "100002", "", 4242), 0);
  // The login's own code, 1004, arrives through the event, because joinChannel had already
  // returned 0.
  ASSERT_TRUE(handler_.WaitFor("error 1004 join failed"));
  probe_->set_script({});
  // No leaveChannel is needed after a failed join; the engine is free to join again at once.
  JoinOk();
  // The room ends the session by itself. The reason is passed on as the message of error 3001, and
  // the channel is dropped.
  probe_->WithRoom([](talvo_test::Room& room) { room.Ended("keep_alive"); });
  ASSERT_TRUE(handler_.WaitFor("error 3001 keep_alive"));
  EXPECT_EQ(engine_->leaveChannel(), -ERR_NOT_READY) << "the channel is gone";
}

TEST_F(AgoraEngineTest, ParametersAreCheckedAndApplied) {
  Create();
  IRtcEngineParameter* parameters = Parameters();
  ASSERT_NE(parameters, nullptr);
  struct Case {
    const char* what;
    int (*apply)(IRtcEngineParameter*);
    bool ok;
  };
  // Where there is a limit, rows stand on both sides of it: signal volume 400 passes, while 401
  // and -1 fail. Other rows show that a known key with a value of the wrong type is refused just
  // like an unknown key, a null key or JSON that is not an object.
  const Case cases[] = {
      {"mute text", [](IRtcEngineParameter* p) { return p->setParameters(R"({"rtc.audio.mute_me":true,"che.audio.mute_me":true})"); }, true},
      {"unmute text", [](IRtcEngineParameter* p) { return p->setParameters(R"({"rtc.audio.mute_me":false,"che.audio.mute_me":false})"); }, true},
      {"codec", [](IRtcEngineParameter* p) { return p->setParameters(R"({"che.audio.specify.codec":"HEAAC_2ch"})"); }, true},
      {"unknown codec", [](IRtcEngineParameter* p) { return p->setParameters(R"({"che.audio.specify.codec":"MP3"})"); }, false},
      {"loopback", [](IRtcEngineParameter* p) { return p->setParameters(R"({"che.audio.loopback.recording":true})"); }, true},
      {"signal 400", [](IRtcEngineParameter* p) { return p->setInt("che.audio.playout.signal.volume", 400); }, true},
      {"signal 401", [](IRtcEngineParameter* p) { return p->setInt("che.audio.playout.signal.volume", 401); }, false},
      {"signal -1", [](IRtcEngineParameter* p) { return p->setInt("che.audio.playout.signal.volume", -1); }, false},
      {"file volume", [](IRtcEngineParameter* p) { return p->setInt("che.audio.set_file_as_playout_volume", 50); }, true},
      {"indication", [](IRtcEngineParameter* p) { return p->setObject("che.audio.volume_indication", R"({"interval":1000,"smooth":3})"); }, true},
      {"indication too fast", [](IRtcEngineParameter* p) { return p->setObject("che.audio.volume_indication", R"({"interval":10,"smooth":3})"); }, false},
      {"indication not json", [](IRtcEngineParameter* p) { return p->setObject("che.audio.volume_indication", "{interval"); }, false},
      {"unknown key", [](IRtcEngineParameter* p) { return p->setInt("che.audio.nothing", 1); }, false},
      {"wrong type", [](IRtcEngineParameter* p) { return p->setBool("che.audio.playout.signal.volume", true); }, false},
      {"not an object", [](IRtcEngineParameter* p) { return p->setParameters("[1]"); }, false},
      {"null key", [](IRtcEngineParameter* p) { return p->setString(nullptr, "x"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int result = c.apply(parameters);
    // Only the sign counts here: zero or more is accepted, negative is refused.
    if (c.ok) EXPECT_GE(result, 0);
    else EXPECT_LT(result, 0);
  }
  parameters->release();
}

TEST_F(AgoraEngineTest, MuteMeSilencesWhatIsSentAndVolumesNameTheLocalUserAsZero) {
  Create();
  IRtcEngineParameter* parameters = Parameters();
  // The interval may be set before there is a channel; reports come once the join is done.
  ASSERT_EQ(parameters->setObject("che.audio.volume_indication", R"({"interval":200,"smooth":3})"), 0);
  JoinOk({"1001"});
  ASSERT_EQ(engine_->setClientRole(CLIENT_ROLE_BROADCASTER), 0);
  // The tone is sent: the local user (uid 0) speaks; the silent remote one does not.
  ASSERT_TRUE(WaitUntil([&] { return handler_.Has("volumes 0:on 1001:off"); })) << testing::PrintToString(handler_.texts());
  EXPECT_GT(handler_.last_total, 0);
  ASSERT_EQ(parameters->setParameters(R"({"rtc.audio.mute_me":true,"che.audio.mute_me":true})"), 0);
  // Waits for exactly 0, not -1: while muted the local user is still listed in the reports, with
  // no volume.
  ASSERT_TRUE(WaitUntil([&] { return handler_.last_local_volume == 0; }));
  ASSERT_EQ(parameters->setParameters(R"({"rtc.audio.mute_me":false,"che.audio.mute_me":false})"), 0);
  ASSERT_TRUE(WaitUntil([&] { return handler_.last_local_volume > 0; }));
  // Reports stop with the interval 0 and outside the channel.
  ASSERT_EQ(parameters->setObject("che.audio.volume_indication", R"({"interval":0})"), 0);
  const int reports = handler_.volume_reports;
  ASSERT_EQ(engine_->leaveChannel(), 0);
  ASSERT_TRUE(handler_.WaitFor("leave"));
  // One extra report is allowed, since it may have been under way when the interval was set to 0.
  EXPECT_LE(handler_.volume_reports, reports + 1);
  parameters->release();
}

TEST_F(AgoraEngineTest, ConvertPathGivesAnAbsoluteSlashedPath) {
  Create();
  IRtcEngineParameter* parameters = Parameters();
  char out[260];
  // The input mixes both kinds of slash, and each backslash has to come out as a forward slash.
  ASSERT_EQ(parameters->convertPath("/data/ZiDedaVevu\\AgoraSDK.log", out, sizeof out), 0);
  EXPECT_STREQ(out, "/data/ZiDedaVevu/AgoraSDK.log");
  ASSERT_EQ(parameters->convertPath("rel/a.log", out, sizeof out), 0);
  // Just the leading slash is checked, because the folder a relative path is based on depends on
  // where the test runs.
  EXPECT_EQ(out[0], '/');
  // 300 characters cannot fit the 260-byte buffer, so the call has to fail and not return a
  // shortened path.
  EXPECT_LT(parameters->convertPath(std::string(300, 'a').c_str(), out, sizeof out), 0);
  EXPECT_LT(parameters->convertPath("", out, sizeof out), 0);
  parameters->release();
}

TEST_F(AgoraEngineTest, DeviceManagerWithoutASoundServer) {
  Create();
  void* inter = nullptr;
  ASSERT_EQ(engine_->queryInterface(AGORA_IID_AUDIO_DEVICE_MANAGER, &inter), 0);
  auto* manager = static_cast<IAudioDeviceManager*>(inter);
  IAudioDeviceCollection* playback = manager->enumeratePlaybackDevices();
  // With no devices the collection is empty but not null, so callers can ask for its count without
  // a check. It is released separately from the manager that made it.
  ASSERT_NE(playback, nullptr);
  EXPECT_EQ(playback->getCount(), 0);
  char name[MAX_DEVICE_ID_LENGTH], id[MAX_DEVICE_ID_LENGTH];
  // With a count of 0, even index 0 is out of range.
  EXPECT_LT(playback->getDevice(0, name, id), 0);
  playback->release();
  EXPECT_LT(manager->getPlaybackDevice(id), 0);
  EXPECT_LT(manager->setRecordingDevice("nothing"), 0);
  int volume = 0;
  EXPECT_LT(manager->getRecordingDeviceVolume(&volume), 0);
  EXPECT_LT(manager->setPlaybackDeviceVolume(300), 0);
  manager->release();
}

TEST_F(AgoraEngineTest, FaultHooks) {
  struct Case {
    const char* faults;
    // A plain function pointer, so a check captures nothing and works on the fixture it is given.
    void (*check)(AgoraEngineTest&);
  };
  const Case cases[] = {
      {"no_parameter",
       [](AgoraEngineTest& t) {
         void* inter = reinterpret_cast<void*>(1);
         EXPECT_LT(t.engine_->queryInterface(AGORA_IID_RTC_ENGINE_PARAMETER, &inter), 0);
         EXPECT_EQ(inter, nullptr);
       }},
      {"login_refused",
       [](AgoraEngineTest& t) {
         // Here the join call itself fails. With login_error below, the call returns 0 and the
         // failure comes later as an event.
         EXPECT_EQ(t.engine_->joinChannel(nullptr, "100002", "", 4242), -ERR_JOIN_CHANNEL_REJECTED);
       }},
      {"login_error=1003",
       [](AgoraEngineTest& t) {
         ASSERT_EQ(t.engine_->joinChannel(nullptr, "100002", "", 4242), 0);
         EXPECT_TRUE(t.handler_.WaitFor("error 1003 join failed"));
       }},
      {"mic_refused",
       [](AgoraEngineTest& t) {
         void* inter = nullptr;
         ASSERT_EQ(t.engine_->queryInterface(AGORA_IID_RTC_ENGINE_PARAMETER, &inter), 0);
         auto* parameters = static_cast<IRtcEngineParameter*>(inter);
         EXPECT_EQ(parameters->setBool("rtc.audio.mute_me", true), -ERR_REFUSED);
         // The hook has to catch both ways of muting, the single key and the JSON text, and must
         // let the volume through.
         EXPECT_EQ(parameters->setParameters(R"({"che.audio.mute_me":true})"), -ERR_REFUSED);
         EXPECT_EQ(parameters->setInt("che.audio.playout.signal.volume", 100), 0) << "other parameters stay";
         parameters->release();
       }},
      {"device_refused",
       [](AgoraEngineTest& t) {
         void* inter = nullptr;
         ASSERT_EQ(t.engine_->queryInterface(AGORA_IID_AUDIO_DEVICE_MANAGER, &inter), 0);
         auto* manager = static_cast<IAudioDeviceManager*>(inter);
         EXPECT_EQ(manager->setPlaybackDevice("x"), -ERR_REFUSED);
         manager->release();
       }},
      {"join_delay_ms=300",
       [](AgoraEngineTest& t) {
         // Taken before the call so that the whole delay is measured. There is just a lower bound,
         // so a slow machine cannot fail the check.
         const auto start = std::chrono::steady_clock::now();
         ASSERT_EQ(t.engine_->joinChannel(nullptr, "100002", "", 4242), 0);
         ASSERT_TRUE(t.handler_.WaitFor("join 100002 4242"));
         EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
       }},
      {"join_never",
       [](AgoraEngineTest& t) {
         ASSERT_EQ(t.engine_->joinChannel(nullptr, "100002", "", 4242), 0);
         // The join is accepted but no login reaches the room, and leaving must still work in that
         // state.
         EXPECT_EQ(t.probe_->Count("login 4242 100002"), 0);
         EXPECT_EQ(t.engine_->leaveChannel(), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    // A new probe for each case, so that counts start at zero. It has to be replaced before
    // Create, which hands probe_ to the room factory.
    probe_ = std::make_shared<talvo_test::RoomProbe>();
    Create(c.faults);
    c.check(*this);
    // The next Create overwrites engine_, so this engine has to be released first.
    engine_->release(true);
    engine_ = nullptr;
  }
}

TEST_F(AgoraEngineTest, ReleaseReturnsAtOnceAndNoEventFollows) {
  // Repeated because the release races with events on other threads, and one round could miss a
  // bad ordering.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    // The handler serves all the rounds, so the fence is lowered before the new engine can send
    // anything.
    handler_.after_fence = false;
    probe_ = std::make_shared<talvo_test::RoomProbe>();
    Create();
    IRtcEngineParameter* parameters = Parameters();
    // Adds timed volume reports to the room's events, so that release has two kinds of event to
    // hold back.
    ASSERT_EQ(parameters->setObject("che.audio.volume_indication", R"({"interval":200})"), 0);
    parameters->release();
    JoinOk();
    // The room keeps sending until the engine is gone.
    std::atomic<bool> stop{false};
    nbase::FrameworkThread storm("storm");
    storm.Start();
    // Posts itself again every 200 microseconds until stop is set. The lambda refers to stop,
    // storm and itself by reference, so the thread has to be stopped before these leave scope.
    std::function<void()> step = [&] {
      if (stop) return;
      probe_->WithRoom([](talvo_test::Room& room) { room.StreamsAdded({"77"}); room.StreamsRemoved({"77"}); });
      storm.message_loop()->PostDelayedTask(step, std::chrono::microseconds(200));
    };
    storm.message_loop()->PostTask(step);
    ASSERT_TRUE(handler_.WaitFor("joined 77"));
    // Returns without waiting for the teardown, yet no event may reach the handler once it has
    // returned. The fence goes up right behind it to catch one that does.
    engine_->release(false);
    handler_.after_fence = true;
    engine_ = nullptr;
    // Torn down behind the call: the room session goes.
    ASSERT_TRUE(WaitUntil([&] { return probe_->Count("destroyed") == 1; }));
    // Set before the thread is stopped, so that a step that still runs does not post another.
    stop = true;
    storm.Stop();
    EXPECT_EQ(handler_.violations, 0);
  }
}

TEST_F(AgoraEngineTest, ReleaseFromInsideAnEvent) {
  Create();
  std::atomic<bool> released{false};
  // Runs on the engine's own thread, inside a callback. The release takes the form that does not
  // wait, as this thread is still busy with the event.
  handler_.on_event = [&](const std::string& text) {
    if (text != "joined 9" || released) return;
    engine_->release(false);
    released = true;
    handler_.after_fence = true;
  };
  JoinOk();
  // Stream 9 triggers the release. 10 and 11 come right behind it and would count as violations if
  // they were still delivered.
  probe_->WithRoom([](talvo_test::Room& room) {
    room.StreamsAdded({"9"});
    room.StreamsAdded({"10"});
    room.StreamsAdded({"11"});
  });
  ASSERT_TRUE(WaitUntil([&] { return released.load(); }));
  ASSERT_TRUE(WaitUntil([&] { return probe_->Count("destroyed") == 1; }));
  // Cleared only after the wait, because the hook reads engine_ on the engine's thread.
  engine_ = nullptr;
  EXPECT_EQ(handler_.violations, 0);
}

}  // namespace
