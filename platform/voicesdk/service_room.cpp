/*
 * A voice room that passes its calls straight to the voicelink::VoiceSession it holds, and the
 * factory that makes such rooms. The factory's function creates the session first and wraps it
 * only when that worked, so the room's methods use the pointer without checking it.
 */
#include <utility>

#include "platform/voicesdk/voice_room.h"

namespace voicesdk {

namespace {

class ServiceRoom : public VoiceRoom {
 public:
  explicit ServiceRoom(std::unique_ptr<voicelink::VoiceSession> session) : session_(std::move(session)) {}
  void Login(const voicelink::LoginParams& params) override { session_->Login(params); }
  void Publish(const std::string& stream_id, bool stereo) override { session_->Publish(stream_id, stereo); }
  void StopPublishing() override { session_->StopPublishing(); }
  void Play(const std::string& stream_id) override { session_->Play(stream_id); }
  void StopPlaying(const std::string& stream_id) override { session_->StopPlaying(stream_id); }
  void Logout() override { session_->Logout(); }
  std::map<std::string, std::uint32_t> PlayingStreams() const override { return session_->PlayingStreams(); }

 private:
  // The room is the session's only owner, so destroying the room destroys the session too.
  std::unique_ptr<voicelink::VoiceSession> session_;
};

}  // namespace

VoiceRoomFactory ServiceRoomFactory() {
  return [](voicelink::SessionOptions options) -> std::unique_ptr<VoiceRoom> {
    auto session = voicelink::VoiceSession::Create(std::move(options));
    if (!session) return nullptr;
    return std::make_unique<ServiceRoom>(std::move(session));
  };
}

}  // namespace voicesdk
