// The voice-engine interface: the room session drives exactly one engine per entered room
// through it, whichever SDK stands behind.
#pragma once

#include <functional>
#include <string>

class IUserSpeakCallback;

// Music capture from a local player, mixed into what the engine publishes.
class IHookMusicPlayer {
 public:
  virtual bool StartHookMusicPlayer(const std::wstring& player_path) = 0;
  virtual bool IsHookingMusicPlayer() = 0;
  virtual void StopHookMusicPlayer() = 0;
  virtual void SetMusicVolume(double factor) = 0;
  virtual double GetMusicVolume() = 0;

 protected:
  ~IHookMusicPlayer() = default;
};

class ICaptureStereo {
 public:
  virtual void SetCaptureStereo(bool stereo) = 0;
  virtual bool IsCaptureStereo() = 0;

 protected:
  ~ICaptureStereo() = default;
};

class IAudioService : public IHookMusicPlayer, public ICaptureStereo {
 public:
  // The room session owns its engine and deletes it after LeaveChannel.
  virtual ~IAudioService() = default;

  virtual bool Init() = 0;
  // Starts the login into the voice room; the outcome reaches the room session through
  // VoiceRoomHost, never through the completion.
  virtual bool JoinChannel(std::string room_id, std::function<void(bool)> completion) = 0;
  virtual bool LeaveChannel() = 0;
  virtual void StartPublishStream() = 0;
  virtual void StopPublishStream() = 0;
  virtual bool IsPublishing() = 0;
  virtual bool MuteMic(bool mute) = 0;
  virtual bool IsMicMuted() = 0;
  virtual void SetUserSpeakCallback(IUserSpeakCallback* listener) = 0;
};
