// The voice engine of the room tests: it answers the voice login the way the test asks (at once
// from another thread, refused, or never) and does nothing else. Registered by room_peer
// through the engine maker; never part of the program.
#pragma once

#include <atomic>
#include <string>

#include "voice/audio_service.h"

namespace room_peer {

// kHold keeps the answer until Release says how it comes out.
enum class VoiceAnswer { kAccept, kRefuse, kSilent, kHold };

class TestAudioService : public IAudioService {
 public:
  // How the engines made from now on answer.
  static void SetAnswer(VoiceAnswer answer);
  // Answers the held voice logins; false when none was held.
  static bool Release(bool ok);

  bool Init() override { return true; }
  bool JoinChannel(std::string room_id, std::function<void(bool)> completion) override;
  bool LeaveChannel() override { return true; }
  void StartPublishStream() override { publishing_ = true; }
  void StopPublishStream() override { publishing_ = false; }
  bool IsPublishing() override { return publishing_; }
  bool MuteMic(bool mute) override {
    muted_ = mute;
    return true;
  }
  bool IsMicMuted() override { return muted_; }
  void SetUserSpeakCallback(IUserSpeakCallback*) override {}
  bool StartHookMusicPlayer(const std::wstring&) override { return false; }
  bool IsHookingMusicPlayer() override { return false; }
  void StopHookMusicPlayer() override {}
  void SetMusicVolume(double) override {}
  double GetMusicVolume() override { return 0; }
  void SetCaptureStereo(bool) override {}
  bool IsCaptureStereo() override { return false; }

 private:
  std::atomic<bool> publishing_{false};
  std::atomic<bool> muted_{true};
};

}  // namespace room_peer
