// What the engines need of the room session above them. The session implements it and
// registers itself once; the engines never include the session's headers.
#pragma once

#include <string>

class IAudioService;

class VoiceRoomHost {
 public:
  // The outcome of a voice login started by `engine` for the voice room `room_id`. The host
  // acts on it only while that engine and room are current, once, on the UI thread.
  virtual void OnVoiceLogin(IAudioService* engine, const std::string& room_id, bool ok) = 0;
  // The voice login was answered (a refusal reported at once): the voice time-out stays quiet.
  virtual void MarkVoiceAnswered() = 0;
  // Reports a failure to the open room's window, when one waits for the room to open.
  virtual void ReportOpenError(const std::wstring& text) = 0;
  // Asks for the chat-room entry token of the current room and goes on with the entry.
  virtual void RequestEnter() = 0;
  // The token sits on a guest seat or the host seat of the open room window.
  virtual bool IsSpeaker(const std::string& token) = 0;
  // Sends the local user's sound level to the room (message 319).
  virtual void SendSoundLevel(const std::string& token, float level) = 0;

 protected:
  ~VoiceRoomHost() = default;
};

// Set by the room session when it is made; null before and in programs without one.
void SetVoiceRoomHost(VoiceRoomHost* host);
VoiceRoomHost* GetVoiceRoomHost();
