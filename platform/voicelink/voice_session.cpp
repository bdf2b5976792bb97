#include "platform/voicelink/voice_session.h"

namespace voicelink {

LoginParams LoginParams::Zego(std::uint32_t app_id, const std::uint8_t* sign, std::size_t sign_size,
                              std::string user_id, std::string room_id) {
  LoginParams params;
  params.engine = EngineKind::kZego;
  params.app_id = std::to_string(app_id);
  if (sign) params.sign.assign(sign, sign + sign_size);
  params.user = std::move(user_id);
  params.room = std::move(room_id);
  return params;
}

LoginParams LoginParams::Agora(std::string app_id, std::uint32_t uid, std::string channel) {
  LoginParams params;
  params.engine = EngineKind::kAgora;
  params.app_id = std::move(app_id);
  params.user = std::to_string(uid);
  params.room = std::move(channel);
  return params;
}

struct VoiceSession::Impl {};

std::unique_ptr<VoiceSession> VoiceSession::Create(SessionOptions) {
  return std::unique_ptr<VoiceSession>(new VoiceSession(std::make_shared<Impl>()));
}
VoiceSession::VoiceSession(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
VoiceSession::~VoiceSession() = default;
void VoiceSession::Login(const LoginParams&) {}
void VoiceSession::Publish(const std::string&, bool) {}
void VoiceSession::StopPublishing() {}
void VoiceSession::Play(const std::string&) {}
void VoiceSession::StopPlaying(const std::string&) {}
void VoiceSession::Logout() {}
bool VoiceSession::IsLoggedIn() const { return false; }
std::map<std::string, std::uint32_t> VoiceSession::PlayingStreams() const { return {}; }
std::uint32_t VoiceSession::PublishedStream() const { return 0; }

}  // namespace voicelink
