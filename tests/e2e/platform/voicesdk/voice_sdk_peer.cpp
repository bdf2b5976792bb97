// One client of a voice room on one of the stand-in SDKs, as the end-to-end tests run it in a
// process of its own: it logs in, sends with --send, plays everyone else, and retries what the
// SDK asks to retry, as the program's engines do. Commands on stdin, one a line: publish,
// unpublish, mute, unmute, leave (the room and the SDK), quit. Events on stdout, one JSON
// object a line.
//
//   voice_sdk_peer --engine zego|agora --user TOKEN|UID --room ID [--send] [--aux HZ]
//
// --aux (Zego): a tone of HZ as the aux input, mixed into what is sent, muted locally
// (MuteAux true, as the program sets it).
//
// The service address, the ends and the fault hooks come from the environment as the SDKs read
// them (TALVO_SERVICE_ADDR, TALVO_SERVICE_CA, TALVO_VOICE_INPUT, TALVO_VOICE_OUTPUT,
// TALVO_VOICE_FAULTS).
#include <json/json.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/agora/agora_rtc_loader.h"
#include "voice_peer_events.h"
#include "platform/base/framework_thread.h"
#include "platform/media/protocol/voice_control.h"
#include "platform/zego/zego_liveroom.h"

namespace {

// The pause before a refused or failed request is made again. ZegoPeer's Publish and Play use it
// through the Timer: a play state of 6 or 7, a publish state of 7 or a refused StartPlayingStream
// leads to a new attempt 300 ms later, whose own outcome can lead to the next. AgoraPeer has no
// such retries.
constexpr auto kRetryDelay = std::chrono::milliseconds(300);

using talvo_test::peer_events::Event;
using talvo_test::peer_events::Print;

// Delayed retries, off the SDK's threads.
class Timer {
 public:
  Timer() : thread_("peer timer") { thread_.Start(); }
  ~Timer() { thread_.Stop(); }
  // Returns at once; the task runs later on the timer's thread, so whatever it captures must still
  // exist then. With no message loop on the thread the task is dropped.
  void After(std::chrono::milliseconds delay, std::function<void()> task) {
    if (auto* loop = thread_.message_loop()) loop->PostDelayedTask(std::move(task), delay);
  }

 private:
  nbase::FrameworkThread thread_;
};

// The engine, user and room are required, which main checks. An aux_hz of 0 means no tone.
struct Options {
  std::string engine, user, room;
  bool send = false;
  double aux_hz = 0;
};

// Driven from three sides: main calls Start once and then Command for each line, the SDK calls the
// On... methods, and the timer's thread calls Publish and Play again.
class ZegoPeer : public ZEGO::LIVEROOM::IRoomCallback,
                 public ZEGO::LIVEROOM::ILivePublisherCallback,
                 public ZEGO::LIVEROOM::ILivePlayerCallback {
 public:
  explicit ZegoPeer(Options options) : options_(std::move(options)) {}

  bool Start() {
    using namespace ZEGO::LIVEROOM;
    SetUser(options_.user.c_str(), "peer");
    // The callbacks are set before InitSDK and LoginRoom, so that the results of both have
    // somewhere to arrive.
    SetRoomCallback(this);
    SetLivePublisherCallback(this);
    SetLivePlayerCallback(this);
    auto sign = voice_control::kZegoAppSign;
    if (!InitSDK(voice_control::kZegoAppId, sign.data(), static_cast<int>(sign.size()))) return false;
    EnableMic(true);
    MuteAux(true);
    SetPlayVolume(100);
    if (options_.aux_hz > 0) EnableAux(true);
    // True here means only that the request was taken; the outcome comes in OnLoginRoom. A refused
    // login is told as ok false and Start still returns true, so the process goes on to read
    // commands.
    const bool ok = LoginRoom(options_.room.c_str(), 1, "");
    Json::Value event = Event("login_request");
    event["ok"] = ok;
    Print(event);
    return true;
  }

  // Muting only switches the microphone and leaves the stream published, while unpublish ends the
  // stream. A line that matches none of these does nothing, though main still answers it with
  // done.
  void Command(const std::string& command) {
    using namespace ZEGO::LIVEROOM;
    if (command == "publish") Publish();
    else if (command == "unpublish") {
      StopPublishing(0, nullptr, 0);
      Print(Event("unpublished"));
    } else if (command == "mute") EnableMic(false);
    else if (command == "unmute") EnableMic(true);
    else if (command == "leave") {
      LogoutRoom();
      UnInitSDK();
      // Set once the SDK is shut down: Play reads the flag to end its retries, and main reads it
      // so as not to leave a second time.
      talvo_test::peer_events::SetLeft(true);
      Print(Event("left"), false);
    }
  }

  void OnInitSDK(int error) override {
    Json::Value event = Event("init");
    event["code"] = error;
    Print(event);
  }
  // The streams given here are those already in the room; later ones come through OnStreamUpdated.
  // The login is told before anything is requested, so its line precedes the publish_request and
  // play_request lines made here. A code other than 0 ends it with nothing published or played.
  void OnLoginRoom(int code, const char* room, const ZEGO::LIVEROOM::ZegoStreamInfo* streams,
                   unsigned int count) override {
    Json::Value event = Event("login");
    event["code"] = code;
    event["room"] = room;
    event["streams"] = Json::Value(Json::arrayValue);
    for (unsigned int i = 0; i < count; ++i) event["streams"].append(streams[i].szStreamId);
    Print(event);
    if (code != 0) return;
    if (options_.send) Publish();
    for (unsigned int i = 0; i < count; ++i) Play(streams[i].szStreamId);
  }
  // Any type but StreamAdded is handled as a removal. Since Play prints while the loop runs, the
  // play_request lines come out before the streams_added line that names the same streams.
  void OnStreamUpdated(ZEGO::LIVEROOM::ZegoStreamUpdateType type, ZEGO::LIVEROOM::ZegoStreamInfo* streams,
                       unsigned int count, const char*) override {
    Json::Value event = Event(type == ZEGO::LIVEROOM::StreamAdded ? "streams_added" : "streams_removed");
    event["streams"] = Json::Value(Json::arrayValue);
    for (unsigned int i = 0; i < count; ++i) {
      event["streams"].append(streams[i].szStreamId);
      if (type == ZEGO::LIVEROOM::StreamAdded) Play(streams[i].szStreamId);
      else ZEGO::LIVEROOM::StopPlayingStream(streams[i].szStreamId);
    }
    Print(event);
  }
  void OnTempBroken(int, const char*) override { Print(Event("broken")); }
  void OnReconnect(int, const char*) override { Print(Event("reconnected")); }
  void OnDisconnect(int code, const char*) override {
    Json::Value event = Event("disconnected");
    event["code"] = code;
    Print(event);
  }
  void OnPublishStateUpdate(int state, const char* stream) override {
    Json::Value event = Event("publish_state");
    event["state"] = state;
    event["stream"] = stream;
    Print(event);
    if (state == 7) timer_.After(kRetryDelay, [this] { Publish(); });
  }
  // 10 ms of the aux tone at 48 kHz mono each time (less than the room given).
  void OnAuxCallback(unsigned char* data, int* length, int* rate, int* channels) override {
    constexpr int kSamples = 480;
    // On entry length is the room in bytes, on return the bytes written. One block needs 480
    // samples of 2 bytes, 960 in all; with less room, or with no tone asked for, 0 is returned and
    // the position stays where it was.
    if (options_.aux_hz <= 0 || *length < kSamples * 2) {
      *length = 0;
      return;
    }
    auto* samples = reinterpret_cast<std::int16_t*>(data);
    // The position runs on from call to call to keep the wave unbroken: at 440 Hz a block holds
    // 4.4 periods, so starting each block from 0 would make a jump every 10 ms. The peak of 12000
    // stays well inside the 16-bit range.
    for (int i = 0; i < kSamples; ++i, ++aux_position_) {
      samples[i] = static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * options_.aux_hz * aux_position_ / 48000.0));
    }
    *length = kSamples * 2;
    *rate = 48000;
    *channels = 1;
  }
  void OnPlayStateUpdate(int state, const char* stream) override {
    Json::Value event = Event("play_state");
    event["state"] = state;
    event["stream"] = stream;
    Print(event);
    // The name is copied into the task, because the SDK's pointer need not outlive this call and
    // the task runs 300 ms later.
    if (state == 6 || state == 7) timer_.After(kRetryDelay, [this, id = std::string(stream)] { Play(id); });
  }

 private:
  void Publish() {
    // The name is made once, from the user and the milliseconds since the epoch: user abc at
    // 1700000000000 gives abc1700000000000. Retries and a publish after an unpublish use the same
    // name again.
    if (stream_id_.empty()) {
      stream_id_ = options_.user + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      std::chrono::system_clock::now().time_since_epoch())
                                                      .count());
    }
    const bool ok = ZEGO::LIVEROOM::StartPublishing("", stream_id_.c_str(), 2, "");
    Json::Value event = Event("publish_request");
    event["ok"] = ok;
    event["stream"] = stream_id_;
    Print(event);
  }
  void Play(const std::string& id) {
    const bool ok = ZEGO::LIVEROOM::StartPlayingStream(id.c_str(), nullptr, nullptr);
    Json::Value event = Event("play_request");
    event["ok"] = ok;
    event["stream"] = id;
    Print(event);
    // A refused request brings no play state to wait for, so it is retried from here, until it is
    // taken or the peer has left. A stream that fails later is retried from OnPlayStateUpdate.
    if (!ok && !talvo_test::peer_events::LeftFlag().load()) timer_.After(kRetryDelay, [this, id] { Play(id); });
  }

  Options options_;
  std::string stream_id_;
  std::uint64_t aux_position_ = 0;  // the audio thread's alone
  // Declared last and so destroyed first: the thread is stopped while the options and the stream
  // name, which its tasks use, still exist.
  Timer timer_;
};

// Sending is a matter of role here: publish and unpublish switch between broadcaster and audience
// while the channel stays joined. There is no stream to request for each user, so the callbacks
// only report.
class AgoraPeer : public agora::rtc::IRtcEngineEventHandler {
 public:
  explicit AgoraPeer(Options options) : options_(std::move(options)) {}

  bool Start() {
    std::string error;
    engine_ = agora_loader::CreateEngine(&error);
    if (!engine_) {
      Json::Value event = Event("no_engine");
      event["error"] = error;
      Print(event);
      return false;
    }
    agora::rtc::RtcEngineContext context;
    context.eventHandler = this;
    context.appId = voice_control::kAgoraAppId;
    engine_->initialize(context);
    engine_->setChannelProfile(agora::rtc::CHANNEL_PROFILE_LIVE_BROADCASTING);
    Parameters([](agora::rtc::IRtcEngineParameter* p) {
      return p->setObject("che.audio.volume_indication", R"({"interval":500,"smooth":3})");
    });
    // Set before the join, so that a sender enters the channel as a broadcaster. Without --send no
    // role is set until a publish command.
    if (options_.send) engine_->setClientRole(agora::rtc::CLIENT_ROLE_BROADCASTER);
    // The user must be a decimal uid for this engine, as std::stoul throws on text that does not
    // start with a number. The join's result is only reported; Start returns false just when no
    // engine could be created.
    const int result = engine_->joinChannel(nullptr, options_.room.c_str(), "{}",
                                            static_cast<agora::rtc::uid_t>(std::stoul(options_.user)));
    Json::Value event = Event("join_request");
    event["result"] = result;
    Print(event);
    return true;
  }

  void Command(const std::string& command) {
    // The engine is null once the peer has left, and later commands then do nothing.
    if (!engine_) return;
    if (command == "publish") engine_->setClientRole(agora::rtc::CLIENT_ROLE_BROADCASTER);
    else if (command == "unpublish") {
      engine_->setClientRole(agora::rtc::CLIENT_ROLE_AUDIENCE);
      Print(Event("unpublished"));
    } else if (command == "mute" || command == "unmute") {
      const bool mute = command == "mute";
      // For mute this gives {"rtc.audio.mute_me":true,"che.audio.mute_me":true}. Both keys change
      // in one call, and the role stays as it is.
      const std::string text = std::string(R"({"rtc.audio.mute_me":)") + (mute ? "true" : "false") +
                               R"(,"che.audio.mute_me":)" + (mute ? "true" : "false") + "}";
      Parameters([&text](agora::rtc::IRtcEngineParameter* p) { return p->setParameters(text.c_str()); });
    } else if (command == "leave") {
      // The channel is left before the engine is released, and the pointer is cleared after that
      // so that no later command reaches a released engine.
      engine_->leaveChannel();
      engine_->release(false);
      engine_ = nullptr;
      talvo_test::peer_events::SetLeft(true);
      Print(Event("left"), false);
    }
  }

  void onJoinChannelSuccess(const char* channel, agora::rtc::uid_t uid, int) override {
    Json::Value event = Event("join");
    event["channel"] = channel;
    event["uid"] = uid;
    Print(event);
  }
  void onError(int err, const char* msg) override {
    Json::Value event = Event("error");
    event["code"] = err;
    event["message"] = msg;
    Print(event);
  }
  void onUserJoined(agora::rtc::uid_t uid, int) override {
    Json::Value event = Event("user_joined");
    event["uid"] = uid;
    Print(event);
  }
  void onUserOffline(agora::rtc::uid_t uid, int) override {
    Json::Value event = Event("user_offline");
    event["uid"] = uid;
    Print(event);
  }
  void onConnectionLost() override { Print(Event("broken")); }
  void onRejoinChannelSuccess(const char*, agora::rtc::uid_t, int) override { Print(Event("reconnected")); }
  void onAudioVolumeIndication(const agora::rtc::AudioVolumeInfo* speakers, unsigned int count, int) override {
    Json::Value event = Event("volumes");
    event["speakers"] = Json::Value(Json::arrayValue);
    for (unsigned int i = 0; i < count; ++i) {
      // Silent speakers are left out: uid 5 at 0 and uid 7 at 120 give [[7,120]]. With nobody
      // heard the event is still printed, with an empty list.
      if (speakers[i].volume == 0) continue;
      Json::Value speaker(Json::arrayValue);
      speaker.append(speakers[i].uid);
      speaker.append(speakers[i].volume);
      event["speakers"].append(speaker);
    }
    Print(event);
  }

 private:
  // Runs apply on the engine's parameter interface, which is held only for the call and released
  // before the result is told. The engine must not be null. If the interface cannot be had,
  // nothing is applied and no parameters event appears.
  template <typename F>
  void Parameters(F apply) {
    void* inter = nullptr;
    if (engine_->queryInterface(agora::rtc::AGORA_IID_RTC_ENGINE_PARAMETER, &inter) != 0 || !inter) return;
    auto* parameters = static_cast<agora::rtc::IRtcEngineParameter*>(inter);
    const int result = apply(parameters);
    parameters->release();
    Json::Value event = Event("parameters");
    event["result"] = result;
    Print(event);
  }

  Options options_;
  agora::rtc::IRtcEngine* engine_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // An option that needs a value is matched only when another argument follows. A final --room
  // with nothing after it is therefore skipped, the room stays empty, and the check below prints
  // the usage and returns 2.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--send") options.send = true;
    else if (i + 1 < argc && arg == "--engine") options.engine = argv[++i];
    else if (i + 1 < argc && arg == "--user") options.user = argv[++i];
    else if (i + 1 < argc && arg == "--room") options.room = argv[++i];
    else if (i + 1 < argc && arg == "--aux") options.aux_hz = std::stod(argv[++i]);
  }
  if ((options.engine != "zego" && options.engine != "agora") || options.user.empty() || options.room.empty()) {
    std::fprintf(stderr, "usage: voice_sdk_peer --engine zego|agora --user TOKEN|UID --room ID [--send]\n");
    return 2;
  }
  std::unique_ptr<ZegoPeer> zego;
  std::unique_ptr<AgoraPeer> agora;
  std::function<void(const std::string&)> command;
  if (options.engine == "zego") {
    zego = std::make_unique<ZegoPeer>(options);
    if (!zego->Start()) return 1;
    command = [&zego](const std::string& line) { zego->Command(line); };
  } else {
    agora = std::make_unique<AgoraPeer>(options);
    if (!agora->Start()) return 1;
    command = [&agora](const std::string& line) { agora->Command(line); };
  }
  std::string line;
  // A closed stdin ends the loop just as quit does, so a peer whose parent has gone away does not
  // linger.
  while (std::getline(std::cin, line) && line != "quit") {
    command(line);
    // Tells that the command's call has returned, not that the SDK has finished the work; that
    // shows in the events of the callbacks, which may come before or after this line. The quit
    // line gets no done.
    Json::Value event = Event("done");
    event["command"] = line;
    Print(event, false);
  }
  // Ending by quit or by a closed stdin still leaves the room and shuts down the SDK, unless a
  // leave command already did.
  if (!talvo_test::peer_events::LeftFlag().load()) command("leave");
  return 0;
}
