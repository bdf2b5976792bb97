/*
 * Runs one voice room session over the media engine and turns its outcomes into the application's
 * callbacks. A request checks and updates the room state, the playing set and the published id
 * under mutex_, then goes to room_ with the lock released. Outcomes come back on the callback
 * thread and are dropped if that state shows the application has moved on. Init must succeed
 * before Current yields an instance, and UnInit detaches it before shutting it down.
 */
#include "platform/zego/zego_sdk.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/base/no_destructor.h"
#include "platform/media/protocol/voice_control.h"
#include "platform/os/folders.h"

namespace zego_sdk {

using namespace ZEGO;

namespace {

constexpr char kThreadName[] = "zego callback";

struct Globals {
  std::mutex mutex;
  std::shared_ptr<Instance> current;
  voicesdk::VoiceRoomFactory room_factory;
};

Globals& GetGlobals() {
  static nbase::NoDestructor<Globals> globals;
  return *globals;
}

// Cuts text to size - 1 bytes and terminates it, so 40 bytes into a 32-byte field keep the first
// 31. size must be at least 1, since size - 1 is unsigned and would wrap at 0.
void CopyText(char* out, std::size_t size, const std::string& text) {
  const std::size_t length = std::min(size - 1, text.size());
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

// The records of streams: a stream id begins with its publisher's token, the user id here.
std::vector<LIVEROOM::ZegoStreamInfo> ToZego(const std::vector<std::string>& streams) {
  std::vector<LIVEROOM::ZegoStreamInfo> records(streams.size());
  for (std::size_t i = 0; i < streams.size(); ++i) {
    CopyText(records[i].szUserId, sizeof records[i].szUserId, streams[i].substr(0, voice_control::kTokenLength));
    CopyText(records[i].szUserName, sizeof records[i].szUserName, "");
    CopyText(records[i].szStreamId, sizeof records[i].szStreamId, streams[i]);
  }
  return records;
}

// The link's own failures ask for another try; the service's refusals do not.
bool IsLinkFailure(int code) {
  return code == voice_control::kCodeLinkFailed || code == voice_control::kCodeTimeout ||
         code == voice_control::kCodeLoggedOut;
}

}  // namespace

Setup& GetSetup() {
  static nbase::NoDestructor<Setup> setup;
  return *setup;
}

void Log(const std::string& line) { GetSetup().log.Write(line); }

void SetRoomFactory(voicesdk::VoiceRoomFactory factory) {
  std::lock_guard lock(GetGlobals().mutex);
  GetGlobals().room_factory = std::move(factory);
}

// Hands out shared ownership, so an instance picked up here stays alive through the call even if
// UnInit detaches it meanwhile.
std::shared_ptr<Instance> Current() {
  std::lock_guard lock(GetGlobals().mutex);
  return GetGlobals().current;
}

bool Init(std::uint32_t app_id, std::vector<std::uint8_t> sign) {
  Globals& globals = GetGlobals();
  {
    // Spares building a second instance when one exists. The lock has to be released before
    // Create, which takes the same non-recursive mutex to read the room factory.
    std::lock_guard lock(globals.mutex);
    if (globals.current) return false;
  }
  std::shared_ptr<Instance> instance = Instance::Create(app_id, std::move(sign));
  if (!instance) return false;
  // Declared after instance, so on the losing path the lock is released before the destructor
  // tears down the thread and session.
  std::lock_guard lock(globals.mutex);
  if (globals.current) return false;  // another InitSDK won meanwhile
  globals.current = std::move(instance);
  return true;
}

bool UnInit() {
  std::shared_ptr<Instance> instance;
  {
    std::lock_guard lock(GetGlobals().mutex);
    // Of two concurrent calls one gets the instance and the other finds null. Shutdown then runs
    // unlocked, because it may wait for a running callback that itself needs this mutex through
    // Current.
    instance = std::move(GetGlobals().current);
  }
  if (!instance) return false;
  instance->Shutdown();
  return true;
}

// Builds in dependency order: media engine, callback thread, room session. The session's options
// carry a raw pointer to the engine and events bound to the thread, so both must exist first. An
// early return drops the half-built instance, whose destructor copes with the parts not yet made.
std::shared_ptr<Instance> Instance::Create(std::uint32_t app_id, std::vector<std::uint8_t> sign) {
  std::shared_ptr<Instance> instance(new Instance(app_id, std::move(sign)));
  instance->media_ = media::MediaEngine::Create({media::MediaEngine::ConfiguredEnds(Log), Log});
  if (!instance->media_) {
    Log("InitSDK: the media engine could not start");
    return nullptr;
  }
  instance->thread_ = voicesdk::CallbackThread::Start(kThreadName);
  if (!instance->thread_) return nullptr;
  voicesdk::VoiceRoomFactory factory;
  {
    std::lock_guard lock(GetGlobals().mutex);
    factory = GetGlobals().room_factory;
  }
  if (!factory) factory = voicesdk::ServiceRoomFactory();
  voicelink::SessionOptions options;
  options.engine = instance->media_.get();
  options.events = instance->Events();
  options.log = Log;
  instance->room_ = factory(std::move(options));
  if (!instance->room_) return nullptr;
  instance->Post([] {
    Log("OnInitSDK 0");
    if (auto* room = GetSetup().room.load()) room->OnInitSDK(LIVEROOM::kZegoOk);
  });
  return instance;
}

Instance::Instance(std::uint32_t app_id, std::vector<std::uint8_t> sign)
    : app_id_(app_id), sign_(std::move(sign)), faults_(voicesdk::LoadFaultConfig(nos::GetProgramDir(), Log)) {}

Instance::~Instance() {
  // thread_ is null when Create gave up early. Closing it before the session ends keeps queued
  // events from reaching a half-destroyed object.
  if (thread_) thread_->Close();
  EndSession();
}

voicelink::SessionEvents Instance::Events() {
  // Moved to the callback thread. The session ends before the thread does, and a post to a
  // closed thread is dropped, so `this` is alive in each.
  voicelink::SessionEvents events;
  events.login = [this](int code, const std::vector<std::string>& streams) { OnLogin(code, streams); };
  events.publish = [this](const std::string& id, int code) { OnPublish(id, code); };
  events.play = [this](const std::string& id, int code) { OnPlay(id, code); };
  events.streams_added = [this](const std::vector<std::string>& ids) { OnStreams(LIVEROOM::StreamAdded, ids); };
  events.streams_removed = [this](const std::vector<std::string>& ids) { OnStreams(LIVEROOM::StreamDeleted, ids); };
  events.link = [this](bool up) { OnLink(up); };
  events.ended = [this](const std::string& reason) { OnEnded(reason); };
  return voicesdk::PostedTo(*thread_, std::move(events));
}

void Instance::Shutdown() {
  // The first caller passes and repeats return at once. The flag must go up before aux_mutex_ is
  // taken below, since EnableAux checks it under that mutex.
  if (shut_down_.exchange(true)) return;
  // No callback from here on: the thread first (it waits for a callback that is running on
  // another thread), then the audio thread's aux requests.
  thread_->Close();
  {
    std::lock_guard lock(aux_mutex_);
    media_->SetAuxSource(nullptr);
  }
  {
    std::lock_guard lock(mutex_);
    room_state_ = RoomState::kOut;
    playing_.clear();
    publishing_.clear();
  }
  if (thread_->OnThread()) {
    // Inside our own callback: the code beneath it still uses this instance. The reaper's
    // Close waits for that callback to return.
    voicesdk::Reap([self = shared_from_this()] {
      // self keeps the instance alive until the reaper has finished, even after UnInit drops its
      // own pointer.
      self->thread_->Close();
      self->EndSession();
    });
    return;
  }
  EndSession();
}

void Instance::EndSession() {
  // Destroying the session logs it out; no event of it runs afterwards.
  room_.reset();
  // Comes after room_ is gone because the room was given a raw pointer to this engine. The null
  // check serves an instance whose engine did not start.
  if (media_) media_->CloseSession();
}

bool Instance::Post(std::function<void()> task) { return thread_->Post(std::move(task)); }

std::string Instance::RoomId() {
  std::lock_guard lock(mutex_);
  return room_id_;
}

bool Instance::LoginRoom(const std::string& room_id, const std::string& room_name) {
  std::string user_id;
  {
    Setup& setup = GetSetup();
    std::lock_guard lock(setup.mutex);
    user_id = setup.user_id;
  }
  if (user_id.empty() || room_id.empty()) {
    Log("LoginRoom refused: no user or no room id");
    return false;
  }
  if (faults_.config().login_refused) {
    Log("LoginRoom refused (debug fault login_refused)");
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    if (room_state_ != RoomState::kOut || shut_down_) return false;
    // Changes before the request goes out, because OnLogin ignores an outcome unless it finds
    // kLoggingIn. It also makes a second LoginRoom return false until this login fails or the room
    // is left.
    room_state_ = RoomState::kLoggingIn;
    room_id_ = room_id;
  }
  Log("LoginRoom " + room_id + " as " + voicesdk::MaskedId(user_id) + (room_name.empty() ? "" : " (" + room_name + ")"));
  const voicesdk::FaultConfig& faults = faults_.config();
  if (faults.join_never) {
    Log("LoginRoom: the outcome is held back (debug fault join_never)");
    return true;
  }
  if (faults.login_error) {
    const int code = faults.login_error;
    Log("LoginRoom: fails with " + std::to_string(code) + " (debug fault login_error)");
    return Post([this, code] { OnLogin(code, {}); });
  }
  const auto params = voicelink::LoginParams::Zego(app_id_, sign_.data(), sign_.size(), user_id, room_id);
  if (faults.join_delay_ms > 0) {
    Log("LoginRoom: delayed by " + std::to_string(faults.join_delay_ms) + " ms (debug fault join_delay_ms)");
    return thread_->PostDelayed(
        [this, params] {
          {
            std::lock_guard lock(mutex_);
            // With a delay of 500 ms, a logout at 200 ms leaves kOut, and a login to another room
            // leaves a different room_id_; either way the old request is discarded.
            if (room_state_ != RoomState::kLoggingIn || room_id_ != params.room) return;  // logged out
          }
          room_->Login(params);
        },
        std::chrono::milliseconds(faults.join_delay_ms));
  }
  room_->Login(params);
  return true;
}

bool Instance::LogoutRoom() {
  {
    std::lock_guard lock(mutex_);
    // The state goes first, so outcomes still queued for the callback thread are stopped by the
    // checks in OnLogin, OnStreams and the two Report methods. Being out of the room already is no
    // error.
    room_state_ = RoomState::kOut;
    playing_.clear();
    publishing_.clear();
  }
  Log("LogoutRoom");
  room_->Logout();
  return true;
}

bool Instance::StartPublishing(const std::string& stream_id) {
  bool stereo = false;
  {
    std::lock_guard lock(mutex_);
    if (room_state_ != RoomState::kIn || stream_id.empty()) return false;
    // Set before Publish so that ReportPublishState can match the outcome to it. A second call
    // with another id replaces it, and states for the earlier id are then dropped.
    publishing_ = stream_id;
    // Stereo needs both settings: capture_stereo_ with channel_count_ 1 still publishes mono. They
    // are read here, so a later change waits for the next StartPublishing.
    stereo = capture_stereo_ && channel_count_ == 2;
  }
  Log("StartPublishing " + voicesdk::MaskedId(stream_id) + (stereo ? " (stereo)" : ""));
  if (faults_.TakePublishRetry()) {
    Log("StartPublishing: state 7 (debug fault publish_state7)");
    return Post([this, stream_id] { ReportPublishState(LIVEROOM::kPublishRetry, stream_id); });
  }
  room_->Publish(stream_id, stereo);
  return true;
}

bool Instance::StopPublishing() {
  {
    std::lock_guard lock(mutex_);
    publishing_.clear();
  }
  Log("StopPublishing");
  room_->StopPublishing();
  return true;
}

bool Instance::StartPlaying(const std::string& stream_id) {
  {
    std::lock_guard lock(mutex_);
    if (room_state_ != RoomState::kIn || stream_id.empty()) return false;
    // An id already in the set skips the limit and the refusal hook and is passed on again. With
    // 12 ids held, a different 13th is refused, while a repeat of one of the twelve goes through.
    if (!playing_.count(stream_id)) {
      if (playing_.size() >= static_cast<std::size_t>(LIVEROOM::kMaxPlayingStreams)) {
        Log("StartPlayingStream " + voicesdk::MaskedId(stream_id) + " refused: 12 streams are played already");
        return false;
      }
      if (faults_.TakePlayRefusal()) {
        Log("StartPlayingStream " + voicesdk::MaskedId(stream_id) + " refused (debug fault play_refused)");
        return false;
      }
      playing_.insert(stream_id);
    }
  }
  Log("StartPlayingStream " + voicesdk::MaskedId(stream_id));
  // A nonzero forced state replaces the call to Play and is posted, so it arrives on the callback
  // thread like a real outcome.
  if (const int state = faults_.TakePlayState()) {
    Log("StartPlayingStream: state " + std::to_string(state) + " (debug fault play_state)");
    return Post([this, stream_id, state] { ReportPlayState(state, stream_id); });
  }
  room_->Play(stream_id);
  return true;
}

bool Instance::StopPlaying(const std::string& stream_id) {
  {
    std::lock_guard lock(mutex_);
    if (!playing_.erase(stream_id)) return false;
  }
  Log("StopPlayingStream " + voicesdk::MaskedId(stream_id));
  room_->StopPlaying(stream_id);
  return true;
}

bool Instance::SetPlayVolume(int volume, const std::string& stream_id) {
  volume = std::clamp(volume, 0, 200);
  if (stream_id.empty()) {
    media_->SetMasterPlayVolume(volume);
    return true;
  }
  // The engine is addressed by the value the session maps the id to. A stream missing from that
  // map gives false, even if StartPlaying accepted it.
  const auto streams = room_->PlayingStreams();
  auto found = streams.find(stream_id);
  return found != streams.end() && media_->SetPlayVolume(found->second, volume);
}

bool Instance::EnableAux(bool enable) {
  // Makes the shut_down_ check and the source change one step against Shutdown; otherwise a source
  // could be set after Shutdown had removed it.
  std::lock_guard lock(aux_mutex_);
  if (shut_down_) return false;
  if (!enable) {
    media_->SetAuxSource(nullptr);
    return true;
  }
  // Asked on the audio thread every 20 ms while publishing; the sink is read at each request.
  media_->SetAuxSource([](media::AuxRequest& request) {
    auto* publisher = GetSetup().publisher.load();
    if (!publisher) {
      request.length = 0;
      return;
    }
    publisher->OnAuxCallback(request.data, &request.length, &request.sample_rate, &request.channels);
  });
  return true;
}

void Instance::SetCaptureStereo(bool on) {
  std::lock_guard lock(mutex_);
  capture_stereo_ = on;
}

bool Instance::SetAudioChannelCount(int count) {
  if (count != 1 && count != 2) return false;
  std::lock_guard lock(mutex_);
  channel_count_ = count;
  return true;
}

AV::DeviceInfo* Instance::DeviceList(AV::AudioDeviceType type, int& count) {
  const bool input = type == AV::AudioDevice_Input;
  const std::vector<media::AudioDevice> devices =
      media_->Devices(input ? media::DeviceKind::kInput : media::DeviceKind::kOutput);
  std::lock_guard lock(mutex_);
  // Input and output have separate arrays, so asking for one leaves the pointer handed out for the
  // other valid. A call of the same type rewrites the array and may move it.
  std::vector<AV::DeviceInfo>& list = devices_[input ? 0 : 1];
  list.assign(devices.size(), AV::DeviceInfo{});
  for (std::size_t i = 0; i < devices.size(); ++i) {
    CopyText(list[i].szDeviceId, sizeof list[i].szDeviceId, devices[i].id);
    CopyText(list[i].szDeviceName, sizeof list[i].szDeviceName, devices[i].name);
  }
  count = static_cast<int>(list.size());
  return list.empty() ? nullptr : list.data();
}

// --- the session's events, on the callback thread ---

void Instance::OnLogin(int code, const std::vector<std::string>& streams) {
  std::string room_id;
  {
    std::lock_guard lock(mutex_);
    if (room_state_ != RoomState::kLoggingIn) return;  // logged out meanwhile
    // Set before the callback, so the application can start playing or publishing from inside
    // OnLoginRoom. The lock ends with this block because those calls take mutex_ again.
    room_state_ = code == LIVEROOM::kZegoOk ? RoomState::kIn : RoomState::kOut;
    room_id = room_id_;
  }
  Log("OnLoginRoom " + std::to_string(code) + " room " + room_id + ", " + std::to_string(streams.size()) +
      " streams");
  const std::vector<LIVEROOM::ZegoStreamInfo> records = ToZego(streams);
  if (auto* room = GetSetup().room.load()) {
    room->OnLoginRoom(code, room_id.c_str(), records.empty() ? nullptr : records.data(),
                      static_cast<unsigned int>(records.size()));
  }
}

void Instance::OnStreams(LIVEROOM::ZegoStreamUpdateType type, const std::vector<std::string>& streams) {
  {
    std::lock_guard lock(mutex_);
    // Updates before a successful login or after leaving are dropped. The block must close before
    // RoomId, which locks mutex_ itself.
    if (room_state_ != RoomState::kIn) return;
  }
  const std::string room_id = RoomId();
  std::vector<LIVEROOM::ZegoStreamInfo> records = ToZego(streams);
  Log("OnStreamUpdated " + std::to_string(type) + ", " + std::to_string(records.size()) + " streams");
  if (auto* room = GetSetup().room.load()) {
    room->OnStreamUpdated(type, records.data(), static_cast<unsigned int>(records.size()), room_id.c_str());
  }
}

void Instance::OnPublish(const std::string& stream_id, int code) {
  ReportPublishState(code == voice_control::kCodeOk ? LIVEROOM::kPublishStarted
                     : IsLinkFailure(code)          ? LIVEROOM::kPublishRetry
                                                    : LIVEROOM::kPublishRefused,
                     stream_id);
}

void Instance::ReportPublishState(int state, const std::string& stream_id) {
  {
    std::lock_guard lock(mutex_);
    // A state for a publication stopped meanwhile is not reported.
    if (publishing_ != stream_id) return;
    // Retry and refused both end the publication here, so another attempt needs a new
    // StartPublishing, which may come from within the callback.
    if (state != LIVEROOM::kPublishStarted) publishing_.clear();
  }
  Log("OnPublishStateUpdate " + std::to_string(state) + " " + voicesdk::MaskedId(stream_id));
  if (auto* publisher = GetSetup().publisher.load()) publisher->OnPublishStateUpdate(state, stream_id.c_str());
}

void Instance::OnPlay(const std::string& stream_id, int code) {
  ReportPlayState(code == voice_control::kCodeOk ? LIVEROOM::kPlayStarted
                  : IsLinkFailure(code)          ? LIVEROOM::kPlayRetry
                                                 : LIVEROOM::kPlayNotFound,
                  stream_id);
}

void Instance::ReportPlayState(int state, const std::string& stream_id) {
  {
    std::lock_guard lock(mutex_);
    if (!playing_.count(stream_id)) return;  // stopped meanwhile
    // A play that did not start no longer counts towards the limit.
    if (state != LIVEROOM::kPlayStarted) playing_.erase(stream_id);
  }
  Log("OnPlayStateUpdate " + std::to_string(state) + " " + voicesdk::MaskedId(stream_id));
  // The session drops the failed play before the callback runs, so a StartPlaying made inside
  // OnPlayStateUpdate comes after this stop and is not undone by it.
  if (state != LIVEROOM::kPlayStarted) room_->StopPlaying(stream_id);
  if (auto* player = GetSetup().player.load()) player->OnPlayStateUpdate(state, stream_id.c_str());
}

void Instance::OnLink(bool up) {
  {
    std::lock_guard lock(mutex_);
    // A broken link leaves the room state, playing_ and publishing_ untouched: the room still
    // counts as joined while the link is down.
    if (room_state_ != RoomState::kIn) return;
  }
  const std::string room_id = RoomId();
  Log(up ? "OnReconnect room " + room_id : "OnTempBroken room " + room_id);
  auto* room = GetSetup().room.load();
  if (!room) return;
  if (up) room->OnReconnect(0, room_id.c_str());
  else room->OnTempBroken(voice_control::kCodeLinkFailed, room_id.c_str());
}

void Instance::OnEnded(const std::string& reason) {
  std::string room_id;
  {
    std::lock_guard lock(mutex_);
    if (room_state_ == RoomState::kOut) return;
    room_state_ = RoomState::kOut;
    room_id = room_id_;
    playing_.clear();
    publishing_.clear();
  }
  // A refused restore names its code; the service's own reasons are words.
  int code = LIVEROOM::kZegoErrorSessionEnded;
  // A reason of digits such as 1203 becomes code 1203; one with other characters keeps
  // kZegoErrorSessionEnded. The empty test is needed because all_of is true for an empty range and
  // stoi would then throw.
  if (!reason.empty() && std::all_of(reason.begin(), reason.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    code = std::stoi(reason);
  }
  Log("OnDisconnect " + std::to_string(code) + " (" + reason + ") room " + room_id);
  if (auto* room = GetSetup().room.load()) room->OnDisconnect(code, room_id.c_str());
}

}  // namespace zego_sdk
