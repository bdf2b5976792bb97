/*
 * Runs a voice channel for the program. Calls check and change a small state under mutex_, then
 * pass the work to the room session; the session's events come back on the engine's event thread
 * and become handler calls. The channel goes from out to joining to in, and login, stream and link
 * events that do not fit the current state are dropped. Create must have built the media engine,
 * the thread and the room before other calls, since these use them unchecked, and release comes
 * last.
 */
#include "platform/agora/rtc_engine.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/agora/audio_device_manager.h"
#include "platform/agora/rtc_parameters.h"
#include "platform/media/protocol/voice_control.h"
#include "platform/os/folders.h"

namespace agora_sdk {

using namespace agora::rtc;

namespace {

constexpr char kThreadName[] = "agora events";
constexpr std::size_t kMaxChannelBytes = 127;

bool IsHex32(const std::string& text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

// The uid of a stream (its id is the publisher's uid in decimal); 0 when it is not one.
uid_t StreamUid(const std::string& stream_id) {
  // Ten digits are enough for the largest uid, 4294967295, and few enough that stoull cannot
  // overflow. "4294967296" passes this test and is turned into 0 by the range check below.
  if (stream_id.empty() || stream_id.size() > 10 ||
      !std::all_of(stream_id.begin(), stream_id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  const unsigned long long value = std::stoull(stream_id);
  return value <= 0xffffffffULL ? static_cast<uid_t>(value) : 0;
}

}  // namespace

// Builds the parts in the order they depend on each other. Until the last line the unique_ptr owns
// the engine, so an early return destroys the half-built object.
RtcEngine* RtcEngine::Create(voicesdk::VoiceRoomFactory room_factory) {
  std::unique_ptr<RtcEngine> engine(new RtcEngine());
  auto log = [raw = engine.get()](const std::string& line) { raw->Log(line); };
  engine->media_ = media::MediaEngine::Create({media::MediaEngine::ConfiguredEnds(log), log});
  if (!engine->media_) return nullptr;
  engine->thread_ = voicesdk::CallbackThread::Start(kThreadName);
  if (!engine->thread_) return nullptr;
  if (!room_factory) room_factory = voicesdk::ServiceRoomFactory();
  voicelink::SessionOptions options;
  options.engine = engine->media_.get();
  // Needs the thread started above, because Events() binds the callbacks to it.
  options.events = engine->Events();
  options.log = log;
  engine->room_ = room_factory(std::move(options));
  if (!engine->room_) return nullptr;
  return engine.release();
}

// Loading the fault hooks may already log, so log_ has to stay declared before faults_ in the
// class.
RtcEngine::RtcEngine()
    : faults_(voicesdk::LoadFaultConfig(nos::GetProgramDir(), [this](const std::string& line) { Log(line); })) {}

RtcEngine::~RtcEngine() { Teardown(); }

// Also runs on an engine whose creation failed halfway, hence the null checks. The room goes
// before the media session is closed, because it was given the media engine to work with.
void RtcEngine::Teardown() {
  if (thread_) thread_->Close();
  // Destroying the session logs it out; no event of it runs afterwards.
  room_.reset();
  if (media_) media_->CloseSession();
}

voicelink::SessionEvents RtcEngine::Events() {
  // Moved to the event thread. The session ends before the thread does, and a post to a
  // closed thread is dropped, so `this` is alive in each.
  voicelink::SessionEvents events;
  events.login = [this](int code, const std::vector<std::string>& streams) { OnLogin(code, streams); };
  events.publish = [this](const std::string& id, int code) { OnPublish(id, code); };
  events.play = [this](const std::string& id, int code) { OnPlay(id, code); };
  events.streams_added = [this](const std::vector<std::string>& ids) { OnStreamsAdded(ids); };
  events.streams_removed = [this](const std::vector<std::string>& ids) { OnStreamsRemoved(ids); };
  events.link = [this](bool up) { OnLink(up); };
  events.ended = [this](const std::string& reason) { OnEnded(reason); };
  return voicesdk::PostedTo(*thread_, std::move(events));
}

bool RtcEngine::Post(std::function<void()> task) { return thread_->Post(std::move(task)); }

// Takes mutex_, which is not recursive, so a caller must not hold it. The answer can be out of
// date once the lock is released.
bool RtcEngine::InChannel() {
  std::lock_guard lock(mutex_);
  return channel_state_ == ChannelState::kIn;
}

int RtcEngine::initialize(const RtcEngineContext& context) {
  const std::string app_id = context.appId ? context.appId : "";
  // A refused call changes nothing: an earlier application id and handler stay in force.
  if (!IsHex32(app_id)) {
    Log("initialize refused: the application id must be 32 hexadecimal digits");
    return -ERR_INVALID_APP_ID;
  }
  {
    std::lock_guard lock(mutex_);
    app_id_ = app_id;
  }
  // Atomic, since the event thread reads it without the lock; events that fetch it from now on use
  // the new handler.
  handler_ = context.eventHandler;
  Log("initialize " + app_id);
  return ERR_OK;
}

void RtcEngine::release(bool sync) {
  Log(sync ? "release (waiting)" : "release");
  // The fence first: no event after this call returns (one running on another thread is
  // waited for); the channel and the threads end behind it.
  thread_->Close();
  // On the event thread itself, in a handler callback, a waiting delete would wait for its own
  // caller, so such a call takes the deferred path even with sync set.
  if (sync && !thread_->OnThread()) {
    delete this;
    return;
  }
  // The reaper's delete closes the thread again, which waits for an event still running.
  voicesdk::Reap([this] { delete this; });
}

int RtcEngine::queryInterface(INTERFACE_ID_TYPE iid, void** inter) {
  if (!inter) return -ERR_INVALID_ARGUMENT;
  *inter = nullptr;
  // Each successful query makes a new object bound to this engine.
  switch (iid) {
    case AGORA_IID_RTC_ENGINE_PARAMETER:
      if (faults_.config().no_parameter) {
        Log("queryInterface 3 refused (debug fault no_parameter)");
        return -ERR_NOT_SUPPORTED;
      }
      *inter = static_cast<IRtcEngineParameter*>(new RtcParameters(*this));
      return ERR_OK;
    case AGORA_IID_AUDIO_DEVICE_MANAGER:
      *inter = static_cast<IAudioDeviceManager*>(new AudioDeviceManager(*this));
      return ERR_OK;
    default:
      return -ERR_NOT_SUPPORTED;
  }
}

int RtcEngine::joinChannel(const char* /*token*/, const char* channelId, const char* info, uid_t uid) {
  const std::string channel = channelId ? channelId : "";
  if (channel.empty() || channel.size() > kMaxChannelBytes || uid == 0) return -ERR_INVALID_ARGUMENT;
  std::string app_id;
  {
    // Checking for kOut and claiming kJoining under one lock lets only one of two simultaneous
    // calls through.
    std::lock_guard lock(mutex_);
    if (app_id_.empty()) return -ERR_NOT_INITIALIZED;
    if (channel_state_ != ChannelState::kOut) return -ERR_JOIN_CHANNEL_REJECTED;
    if (faults_.config().login_refused) {
      log_.Write("joinChannel refused (debug fault login_refused)");
      return -ERR_JOIN_CHANNEL_REJECTED;
    }
    // Must come before the login starts: OnLogin ignores a result that does not find kJoining.
    channel_state_ = ChannelState::kJoining;
    channel_ = channel;
    uid_ = uid;
    join_started_ = std::chrono::steady_clock::now();
    app_id = app_id_;
  }
  Log("joinChannel " + channel + " uid " + std::to_string(uid) + " info " + (info ? info : ""));
  const voicesdk::FaultConfig& faults = faults_.config();
  // The state stays at kJoining, so another join is rejected until leaveChannel resets it.
  if (faults.join_never) {
    Log("joinChannel: the outcome is held back (debug fault join_never)");
    return ERR_OK;
  }
  if (faults.login_error) {
    const int code = faults.login_error;
    Log("joinChannel: fails with " + std::to_string(code) + " (debug fault login_error)");
    // Goes through the event thread, so the made-up failure takes the same path as a real one.
    Post([this, code] { OnLogin(code, {}); });
    return ERR_OK;
  }
  const auto params = voicelink::LoginParams::Agora(app_id, uid, channel);
  if (faults.join_delay_ms > 0) {
    Log("joinChannel: delayed by " + std::to_string(faults.join_delay_ms) + " ms (debug fault join_delay_ms)");
    thread_->PostDelayed(
        [this, params] {
          {
            // Checked again when the delay is over: if the program has meanwhile left, or is
            // joining another channel, this old request must not log in.
            std::lock_guard lock(mutex_);
            if (channel_state_ != ChannelState::kJoining || channel_ != params.room) return;  // left
          }
          room_->Login(params);
        },
        std::chrono::milliseconds(faults.join_delay_ms));
    return ERR_OK;
  }
  room_->Login(params);
  return ERR_OK;
}

int RtcEngine::leaveChannel() {
  {
    std::lock_guard lock(mutex_);
    // A join still under way can be left too; only kOut is refused.
    if (channel_state_ == ChannelState::kOut) return -ERR_NOT_READY;
    // Changed before the logout, so that a login result or stream event arriving late is dropped
    // instead of reaching the handler.
    channel_state_ = ChannelState::kOut;
  }
  Log("leaveChannel");
  room_->Logout();
  Post([this] {
    if (auto* handler = Handler()) handler->onLeaveChannel();
  });
  return ERR_OK;
}

int RtcEngine::setClientRole(CLIENT_ROLE_TYPE role) {
  if (role != CLIENT_ROLE_BROADCASTER && role != CLIENT_ROLE_AUDIENCE) return -ERR_INVALID_ARGUMENT;
  bool in_channel = false;
  uid_t uid = 0;
  {
    std::lock_guard lock(mutex_);
    // Repeating the current role does nothing, so the stream is not published twice.
    if (role_ == role) return ERR_OK;
    role_ = role;
    // Read under the same lock that stores the role. OnLogin also enters the channel and reads the
    // role in one step, so a change to broadcaster during a join is published by exactly one of
    // the two.
    in_channel = channel_state_ == ChannelState::kIn;
    uid = uid_;
  }
  Log("setClientRole " + std::to_string(role));
  if (in_channel) {
    if (role == CLIENT_ROLE_BROADCASTER) room_->Publish(std::to_string(uid), false);
    else room_->StopPublishing();
  }
  return ERR_OK;
}

// Only validates the value; an accepted profile changes nothing in the engine.
int RtcEngine::setChannelProfile(CHANNEL_PROFILE_TYPE profile) {
  if (profile != CHANNEL_PROFILE_COMMUNICATION && profile != CHANNEL_PROFILE_LIVE_BROADCASTING) {
    return -ERR_INVALID_ARGUMENT;
  }
  return ERR_OK;
}

// Checks both values against their ranges and otherwise has no effect.
int RtcEngine::setAudioProfile(AUDIO_PROFILE_TYPE profile, AUDIO_SCENARIO_TYPE scenario) {
  if (profile < AUDIO_PROFILE_DEFAULT || profile > AUDIO_PROFILE_MUSIC_HIGH_QUALITY_STEREO ||
      scenario < AUDIO_SCENARIO_DEFAULT || scenario > AUDIO_SCENARIO_CHATROOM_GAMING) {
    return -ERR_INVALID_ARGUMENT;
  }
  return ERR_OK;
}

int RtcEngine::disableVideo() { return ERR_OK; }
int RtcEngine::stopPreview() { return ERR_OK; }

void RtcEngine::SetVolumeIndication(int interval_ms) {
  int generation = 0;
  {
    std::lock_guard lock(mutex_);
    // Makes every earlier repeating report obsolete. If report 1 runs each 500 ms and a call asks
    // for 200 ms, the counter becomes 2; report 1 sees the mismatch at its next turn and ends. An
    // interval of 0 only does this step, which switches reports off.
    generation = ++indication_generation_;
  }
  if (interval_ms <= 0) return;
  thread_->PostRepeating(
      [this, generation] {
        {
          std::lock_guard lock(mutex_);
          if (generation != indication_generation_) return false;
        }
        ReportVolumes();
        return true;
      },
      std::chrono::milliseconds(interval_ms));
}

void RtcEngine::ReportVolumes() {
  auto* handler = Handler();
  if (!handler || !InChannel()) return;
  // The local user as uid 0, then every stream played, each 0..255.
  std::vector<AudioVolumeInfo> speakers;
  speakers.push_back({0, static_cast<unsigned int>(media_->CaptureLevel(media::LevelScale::kAgora))});
  // The media core names streams by number and the room by id, so this map joins the two to find
  // the uid behind each level.
  std::map<std::uint32_t, uid_t> uids;
  for (const auto& [id, number] : room_->PlayingStreams()) uids[number] = StreamUid(id);
  for (const media::StreamLevel& level : media_->PlayLevels(media::LevelScale::kAgora)) {
    auto found = uids.find(level.stream);
    // A stream without a valid uid is left out, because uid 0 in the report means the local user.
    if (found == uids.end() || found->second == 0) continue;
    speakers.push_back({found->second, static_cast<unsigned int>(level.level)});
  }
  // The loudest speaker, not the sum: volumes 40, 200 and 90 give 200.
  unsigned int total = 0;
  for (const AudioVolumeInfo& speaker : speakers) total = std::max(total, speaker.volume);
  handler->onAudioVolumeIndication(speakers.data(), static_cast<unsigned int>(speakers.size()),
                                   static_cast<int>(total));
}

// --- the session's events, on the event thread ---

void RtcEngine::OnLogin(int code, const std::vector<std::string>& streams) {
  std::string channel;
  uid_t uid = 0;
  bool broadcaster = false;
  int elapsed = 0;
  {
    std::lock_guard lock(mutex_);
    if (channel_state_ != ChannelState::kJoining) return;  // left meanwhile
    // A failed join goes back to kOut, so the program can try again without leaving first.
    channel_state_ = code == voice_control::kCodeOk ? ChannelState::kIn : ChannelState::kOut;
    channel = channel_;
    uid = uid_;
    broadcaster = role_ == CLIENT_ROLE_BROADCASTER;
    // Counted from the joinChannel call, so a debug delay is included.
    elapsed = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - join_started_)
            .count());
  }
  // The lock is released by now, so the handler may call back into the engine, for example
  // leaveChannel, without a deadlock.
  auto* handler = Handler();
  if (code != voice_control::kCodeOk) {
    Log("join of " + channel + " failed: " + std::to_string(code));
    if (handler) handler->onError(code, "join failed");
    return;
  }
  Log("onJoinChannelSuccess " + channel + " uid " + std::to_string(uid) + ", " + std::to_string(streams.size()) +
      " users sending");
  // Every user who sends is heard.
  for (const std::string& stream : streams) room_->Play(stream);
  if (broadcaster) room_->Publish(std::to_string(uid), false);
  if (handler) handler->onJoinChannelSuccess(channel.c_str(), uid, elapsed);
}

void RtcEngine::OnStreamsAdded(const std::vector<std::string>& streams) {
  // Lists that arrive after leaving are ignored, so no stream is started for a channel already
  // left.
  if (!InChannel()) return;
  for (const std::string& stream : streams) {
    room_->Play(stream);
    // Fetched anew for each stream, since a callback may rebind the handler through initialize.
    if (auto* handler = Handler()) handler->onUserJoined(StreamUid(stream), 0);
  }
}

void RtcEngine::OnStreamsRemoved(const std::vector<std::string>& streams) {
  if (!InChannel()) return;
  for (const std::string& stream : streams) {
    room_->StopPlaying(stream);
    if (auto* handler = Handler()) handler->onUserOffline(StreamUid(stream), 0);
  }
}

void RtcEngine::OnPublish(const std::string& stream_id, int code) {
  // Success is silent. A failure is reported, but the channel stays joined and the other users are
  // still heard.
  if (code == voice_control::kCodeOk) return;
  Log("sending as " + stream_id + " failed: " + std::to_string(code));
  if (auto* handler = Handler()) handler->onError(code, "publish failed");
}

void RtcEngine::OnPlay(const std::string& stream_id, int code) {
  // Only logged: the handler is not told that a user cannot be heard.
  if (code != voice_control::kCodeOk) Log("hearing " + stream_id + " failed: " + std::to_string(code));
}

void RtcEngine::OnLink(bool up) {
  // Link changes during a join are not reported here; the join's own result tells the handler how
  // it went.
  if (!InChannel()) return;
  std::string channel;
  uid_t uid = 0;
  {
    std::lock_guard lock(mutex_);
    channel = channel_;
    uid = uid_;
  }
  Log(up ? "onRejoinChannelSuccess " + channel : "onConnectionLost " + channel);
  auto* handler = Handler();
  if (!handler) return;
  if (up) handler->onRejoinChannelSuccess(channel.c_str(), uid, 0);
  else handler->onConnectionLost();
}

void RtcEngine::OnEnded(const std::string& reason) {
  {
    std::lock_guard lock(mutex_);
    // After a leave or a failed join there is nothing left to lose, so the handler gets no second
    // error. A session that ends while joining does pass, and its later login result is then
    // dropped.
    if (channel_state_ == ChannelState::kOut) return;
    channel_state_ = ChannelState::kOut;
  }
  Log("channel lost: " + reason);
  // Handler codes are positive, unlike the negated codes the engine's methods return.
  if (auto* handler = Handler()) handler->onError(ERR_SESSION_ENDED, reason.c_str());
}

}  // namespace agora_sdk
