// The inside of the Agora SDK stand-in: one engine object per factory call, with its own
// event thread (where its room session lives and its events run), media engine and fault
// hooks, and the parameter interface and device manager it hands out.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/agora/agora_rtc_engine.h"
#include "platform/media/media_engine.h"
#include "platform/voicesdk/callback_thread.h"
#include "platform/voicesdk/fault_hooks.h"
#include "platform/voicesdk/sdk_log.h"
#include "platform/voicesdk/voice_room.h"

namespace agora_sdk {

// The engine's parameter keys.
inline constexpr char kKeyLogFile[] = "rtc.log_file";
inline constexpr char kKeyMuteMe[] = "rtc.audio.mute_me";
inline constexpr char kKeyCheMuteMe[] = "che.audio.mute_me";
inline constexpr char kKeyLoopback[] = "che.audio.loopback.recording";
inline constexpr char kKeySignalVolume[] = "che.audio.playout.signal.volume";
inline constexpr char kKeyCodec[] = "che.audio.specify.codec";
inline constexpr char kKeyVolumeIndication[] = "che.audio.volume_indication";
inline constexpr char kKeyFilePlayoutVolume[] = "che.audio.set_file_as_playout_volume";

inline constexpr int kMinIndicationMs = 200;
inline constexpr int kMaxSignalVolume = 400;
inline constexpr int kMaxDeviceVolume = 255;

class RtcEngine final : public agora::rtc::IRtcEngine {
 public:
  // Null when its threads, media engine or room session cannot start. `room_factory` empty:
  // the service's voice control link.
  static RtcEngine* Create(voicesdk::VoiceRoomFactory room_factory);
  // Through release(); public for the factory's clean-up when creation fails.
  ~RtcEngine();

  int initialize(const agora::rtc::RtcEngineContext& context) override;
  void release(bool sync) override;
  int queryInterface(agora::rtc::INTERFACE_ID_TYPE iid, void** inter) override;
  int joinChannel(const char* token, const char* channelId, const char* info, agora::rtc::uid_t uid) override;
  int leaveChannel() override;
  int setClientRole(agora::rtc::CLIENT_ROLE_TYPE role) override;
  int setChannelProfile(agora::rtc::CHANNEL_PROFILE_TYPE profile) override;
  int setAudioProfile(agora::rtc::AUDIO_PROFILE_TYPE profile, agora::rtc::AUDIO_SCENARIO_TYPE scenario) override;
  int disableVideo() override;
  int stopPreview() override;

  // For the parameter interface and the device manager.
  media::MediaEngine& media() { return *media_; }
  const voicesdk::FaultHooks& faults() const { return faults_; }
  void Log(const std::string& line) { log_.Write(line); }
  bool OpenLog(const std::string& path) { return log_.Open(path); }
  // Every `interval_ms` (0: never) the volumes of the channel's users.
  void SetVolumeIndication(int interval_ms);
  void SetFilePlayoutVolume(int volume) { file_playout_volume_ = volume; }

 private:
  RtcEngine();
  // Ends the threads and the room; after it no event runs.
  void Teardown();
  bool Post(std::function<void()> task);
  voicelink::SessionEvents Events();
  agora::rtc::IRtcEngineEventHandler* Handler() const { return handler_.load(); }
  bool InChannel();
  void ReportVolumes();

  // The session's events, on the event thread.
  void OnLogin(int code, const std::vector<std::string>& streams);
  void OnStreamsAdded(const std::vector<std::string>& streams);
  void OnStreamsRemoved(const std::vector<std::string>& streams);
  void OnPublish(const std::string& stream_id, int code);
  void OnPlay(const std::string& stream_id, int code);
  void OnLink(bool up);
  void OnEnded(const std::string& reason);

  voicesdk::SdkLog log_;
  voicesdk::FaultHooks faults_;
  std::unique_ptr<media::MediaEngine> media_;
  std::unique_ptr<voicesdk::CallbackThread> thread_;
  std::unique_ptr<voicesdk::VoiceRoom> room_;

  std::atomic<agora::rtc::IRtcEngineEventHandler*> handler_{nullptr};
  std::atomic<int> file_playout_volume_{100};

  // Guarded by mutex_: what the calls answer at once.
  std::mutex mutex_;
  std::string app_id_;
  enum class ChannelState { kOut, kJoining, kIn };
  ChannelState channel_state_ = ChannelState::kOut;
  std::string channel_;
  agora::rtc::uid_t uid_ = 0;
  agora::rtc::CLIENT_ROLE_TYPE role_ = agora::rtc::CLIENT_ROLE_AUDIENCE;
  std::chrono::steady_clock::time_point join_started_;
  int indication_generation_ = 0;  // the volume report in force
};

}  // namespace agora_sdk
