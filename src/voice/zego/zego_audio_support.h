// The voice engine of rooms whose "mixed" is 1, over the Zego LiveRoom SDK.
//
// Everything the SDK reports arrives in ZegoCallback on the SDK's thread and is posted here to
// the UI thread, where the engine's state lives. Posted work of the room (plays, stops, retries,
// the publication's start) is bound to room_flag_, which LeaveChannel cancels once the SDK has
// stopped calling back, so nothing of a left room reaches the SDK again.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/base/callback.h"
#include "voice/audio_service.h"

class ZegoCallback;

class ZegoAudioSupport : public nbase::SupportWeakCallback, public IAudioService {
 public:
  // A refused stream is tried again after this long, at most kMaxPlayRetries times in a row.
  static constexpr int64_t kRetryDelayUs = 2'000'000;
  static constexpr int kMaxPlayRetries = 5;
  static constexpr int64_t kSoundLevelIntervalUs = 1'000'000;
  // A stream id begins with its publisher's token, which is this long.
  static constexpr size_t kTokenLength = 32;

  ZegoAudioSupport();
  ~ZegoAudioSupport() override;
  ZegoAudioSupport(const ZegoAudioSupport&) = delete;
  ZegoAudioSupport& operator=(const ZegoAudioSupport&) = delete;

  // Music capture through the kit (platform/audiohook), mixed in as the SDK's aux input.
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

  // From ZegoCallback, on the SDK's thread.
  // The SDK's room id may be empty; then the login is taken as the one JoinChannel started.
  void OnVoiceLoginResult(int error_code, const std::string& room_id, const std::vector<std::string>& stream_ids);
  void OnPublishStarted();
  void DelayStartPublishStream();
  void PostStartPlayStream(const std::string& stream_id);
  void PostStopPlayingStream(const std::string& stream_id);
  void DelayStartPlayStream(const std::string& stream_id);
  // The aux input's next block (audio thread): false while no music player is hooked.
  bool FillMusicData(unsigned char* data, int* length, int* sample_rate, int* channels);

  std::string GetMyStreamId() const;
  std::string GetRoomId() const;

 private:
  void RunPublishSteps();
  void OnPublishStartedOnUi();
  void RetryPublish();
  void StopPublishing();

  void StartPlayStream(const std::string& stream_id);
  void OnStartPlayStreamFailed(const std::string& stream_id);
  void RetryRefusedStream(const std::string& stream_id);
  void RestartPlayStream(const std::string& stream_id);
  void StopPlayingStream(const std::string& stream_id);
  void OnStreamAnnounced(const std::string& stream_id);
  void OnStreamRemoved(const std::string& stream_id);

  void StartSoundLevelTimer();
  void OnSoundLevelTimer();

  // Posts to the UI thread, now or after a delay, bound to room_flag_.
  void PostRoomTask(std::function<void()> task, int64_t delay_us = 0);
  // The SDK is this engine's: initialised by it and not released since. A left engine's calls
  // must not reach the SDK of the next room's engine.
  bool OwnsSdk() const;
  // Logs the SDK out and releases it, when this engine is the one it calls back.
  void ReleaseSdk();

  nbase::WeakCallbackFlag soundLevelFlag_;
  nbase::WeakCallbackFlag room_flag_;
  std::unique_ptr<ZegoCallback> callback_;

  mutable std::mutex ids_lock_;  // JoinChannel may run off the UI thread
  std::string myStreamId_;
  std::string room_id_;

  std::atomic<bool> isPublishing_{false};
  // The room wants this user heard: set by StartPublishStream, cleared by StopPublishStream
  // and LeaveChannel. A publication the SDK starts or retries without it is stopped again.
  std::atomic<bool> publishWanted_{false};
  std::atomic<bool> micEnabled_{true};
  std::atomic<bool> captureStereo_{false};
  std::atomic<double> musicVolume_{0.5};
  std::atomic<bool> hookingMusic_{false};
  std::atomic<bool> left_{false};
  std::function<void(bool)> joinCompletion_;  // kept, never called: the host hears the result
  std::atomic<IUserSpeakCallback*> speakCallback_{nullptr};

  // UI thread only.
  std::set<std::string> playingStreams_;
  std::set<std::string> announcedStreams_;     // listed or added and not removed since
  std::map<std::string, int> refusedRetries_;  // refusals in a row per stream
};
