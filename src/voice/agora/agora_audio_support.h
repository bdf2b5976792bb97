// The voice engine of rooms whose "mixed" is 2, over the Agora RTC SDK: audio-only live
// broadcasting in the channel named after the room, the user's number as uid. Publishing is
// the client role (1 sends, 2 only receives); muting goes through engine parameters. Its
// events arrive in CAGEngineEventHandler. No music capture, no stereo switch.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "platform/agora/agora_rtc_engine.h"
#include "voice/audio_service.h"

class AgoraEngineWrapper;

class AgoraAudioSupport : public IAudioService {
 public:
  // The channel name's buffer and the log path's buffer, NUL included.
  static constexpr size_t kChannelBufferSize = 128;
  static constexpr size_t kLogPathBufferSize = 260;
  static constexpr double kMusicVolume = 0.5;

  AgoraAudioSupport() = default;
  ~AgoraAudioSupport() override;
  AgoraAudioSupport(const AgoraAudioSupport&) = delete;
  AgoraAudioSupport& operator=(const AgoraAudioSupport&) = delete;

  bool StartHookMusicPlayer(const std::wstring& player_path) override;
  bool IsHookingMusicPlayer() override;
  void StopHookMusicPlayer() override;
  void SetMusicVolume(double factor) override;
  double GetMusicVolume() override;
  void SetCaptureStereo(bool stereo) override;
  bool IsCaptureStereo() override;

  bool Init() override;
  bool JoinChannel(std::string room_id, std::function<void(bool)> completion) override;
  bool LeaveChannel() override;
  void StartPublishStream() override;
  void StopPublishStream() override;
  bool IsPublishing() override;
  bool MuteMic(bool mute) override;
  bool IsMicMuted() override;
  void SetUserSpeakCallback(IUserSpeakCallback* listener) override;

  // For the event handler's volume reports.
  IUserSpeakCallback* GetUserSpeakCallback() const { return speakCallback_.load(); }

 private:
  void SetLogFile();
  void ApplyPlaybackSignalVolume();

  std::atomic<bool> isPublishing_{false};
  std::atomic<bool> micMuted_{false};
  AgoraEngineWrapper* wrapper_ = nullptr;
  agora::rtc::IRtcEngine* engine_ = nullptr;
  std::function<void(bool)> joinCompletion_;  // kept, never called: the host hears the join
  std::atomic<IUserSpeakCallback*> speakCallback_{nullptr};
};
