// The inside of the Zego SDK stand-in: the process-wide set-up (user, log, callback sinks) and
// the one instance between InitSDK and UnInitSDK, on which the exported functions act.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/media/media_engine.h"
#include "platform/voicesdk/callback_thread.h"
#include "platform/voicesdk/fault_hooks.h"
#include "platform/voicesdk/sdk_log.h"
#include "platform/voicesdk/voice_room.h"
#include "platform/zego/zego_callbacks.h"
#include "platform/zego/zego_defines.h"

namespace zego_sdk {

// The set-up that outlives instances.
struct Setup {
  std::mutex mutex;  // guards the strings
  std::string user_id;
  std::string user_name;
  int business_type = 0;
  std::atomic<ZEGO::LIVEROOM::IRoomCallback*> room{nullptr};
  std::atomic<ZEGO::LIVEROOM::ILivePublisherCallback*> publisher{nullptr};
  std::atomic<ZEGO::LIVEROOM::ILivePlayerCallback*> player{nullptr};
  std::atomic<ZEGO::AV::IZegoDeviceStateCallback*> device{nullptr};
  voicesdk::SdkLog log;
};
Setup& GetSetup();
void Log(const std::string& line);

// The room session the next InitSDK uses (empty: the service's voice control link).
void SetRoomFactory(voicesdk::VoiceRoomFactory factory);

class Instance : public std::enable_shared_from_this<Instance> {
 public:
  // Null when a thread, the media engine or the room session cannot start.
  static std::shared_ptr<Instance> Create(std::uint32_t app_id, std::vector<std::uint8_t> sign);
  ~Instance();
  // The fence of UnInitSDK: after it no callback of this instance runs. The room is left at
  // once, or (when called from one of the SDK's own callbacks, still running) on the reaper
  // thread as soon as that callback has returned.
  void Shutdown();

  media::MediaEngine& media() { return *media_; }
  voicesdk::FaultHooks& faults() { return faults_; }

  bool LoginRoom(const std::string& room_id, const std::string& room_name);
  bool LogoutRoom();
  bool StartPublishing(const std::string& stream_id);
  bool StopPublishing();
  bool StartPlaying(const std::string& stream_id);
  bool StopPlaying(const std::string& stream_id);
  // 0..200 for one played stream, or (empty id) for all.
  bool SetPlayVolume(int volume, const std::string& stream_id);
  bool EnableAux(bool enable);
  void SetCaptureStereo(bool on);
  bool SetAudioChannelCount(int count);

  // The SDK's own device list of a type (valid until the next call of that type).
  ZEGO::AV::DeviceInfo* DeviceList(ZEGO::AV::AudioDeviceType type, int& count);

 private:
  Instance(std::uint32_t app_id, std::vector<std::uint8_t> sign);
  bool Post(std::function<void()> task);
  voicelink::SessionEvents Events();
  void EndSession();

  // The session's events, on the callback thread.
  void OnLogin(int code, const std::vector<std::string>& streams);
  void OnStreams(ZEGO::LIVEROOM::ZegoStreamUpdateType type, const std::vector<std::string>& streams);
  void OnPublish(const std::string& stream_id, int code);
  void OnPlay(const std::string& stream_id, int code);
  void OnLink(bool up);
  void OnEnded(const std::string& reason);

  void ReportPublishState(int state, const std::string& stream_id);
  void ReportPlayState(int state, const std::string& stream_id);
  std::string RoomId();

  const std::uint32_t app_id_;
  const std::vector<std::uint8_t> sign_;
  voicesdk::FaultHooks faults_;
  std::unique_ptr<media::MediaEngine> media_;
  std::unique_ptr<voicesdk::CallbackThread> thread_;
  std::unique_ptr<voicesdk::VoiceRoom> room_;
  std::atomic<bool> shut_down_{false};
  std::mutex aux_mutex_;  // held while the aux source changes

  // The answers the functions give at once; guarded by mutex_.
  std::mutex mutex_;
  enum class RoomState { kOut, kLoggingIn, kIn };
  RoomState room_state_ = RoomState::kOut;
  std::string room_id_;
  std::string publishing_;         // the stream asked for by StartPublishing, until stopped
  std::set<std::string> playing_;  // accepted by StartPlayingStream, until stopped
  bool capture_stereo_ = false;
  int channel_count_ = 1;
  std::vector<ZEGO::AV::DeviceInfo> devices_[2];
};

// The instance while the SDK is initialised. Callers keep the pointer only within a call.
std::shared_ptr<Instance> Current();
bool Init(std::uint32_t app_id, std::vector<std::uint8_t> sign);
bool UnInit();

}  // namespace zego_sdk
