// The voice session as both SDKs use it: log into a voice room, publish the one local stream,
// play others, with the session's events (voicelink::SessionEvents, on the session's own
// thread). The real one is the service's voice control link (voicelink::VoiceSession); the
// SDKs' tests give a scripted one.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/voicelink/voice_session.h"
#include "platform/voicesdk/callback_thread.h"

namespace voicesdk {

class VoiceRoom {
 public:
  virtual ~VoiceRoom() = default;
  virtual void Login(const voicelink::LoginParams& params) = 0;
  virtual void Publish(const std::string& stream_id, bool stereo) = 0;
  virtual void StopPublishing() = 0;
  virtual void Play(const std::string& stream_id) = 0;
  virtual void StopPlaying(const std::string& stream_id) = 0;
  virtual void Logout() = 0;
  // The played streams' numbers on the relay (what the media engine's levels name).
  virtual std::map<std::string, std::uint32_t> PlayingStreams() const = 0;
};

// Makes the room session an SDK instance uses; null when it cannot.
using VoiceRoomFactory = std::function<std::unique_ptr<VoiceRoom>(voicelink::SessionOptions options)>;

// The service's voice control link.
VoiceRoomFactory ServiceRoomFactory();

// `handlers` as the session's events, each moved to `thread` (and dropped once it is closed):
// the session calls them on its own thread, an SDK calls its user back on its own.
voicelink::SessionEvents PostedTo(CallbackThread& thread, voicelink::SessionEvents handlers);

}  // namespace voicesdk
