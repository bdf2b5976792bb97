#include "voice/agora/ag_engine_event_handler.h"

#include <string>

#include "app/log/log.h"
#include "platform/base/no_destructor.h"
#include "voice/agora/agora_audio_support.h"
#include "voice/agora/agora_texts.h"
#include "voice/user_speak_callback.h"
#include "voice/voice_room_host.h"

CAGEngineEventHandler& GetAgEngineEventHandler() {
  // Never destroyed: an engine thread may still report while the process ends.
  static nbase::NoDestructor<CAGEngineEventHandler> handler;
  return *handler;
}

void CAGEngineEventHandler::Attach(AgoraAudioSupport* engine) {
  std::lock_guard guard(lock_);
  engine_ = engine;
}

void CAGEngineEventHandler::Detach(AgoraAudioSupport* engine) {
  std::lock_guard guard(lock_);
  if (engine_ == engine) engine_ = nullptr;
}

void CAGEngineEventHandler::onJoinChannelSuccess(const char* channel, agora::rtc::uid_t /*uid*/, int /*elapsed*/) {
  const std::string room_id = channel ? channel : "";
  std::lock_guard guard(lock_);
  if (!engine_) {
    QLOG_APP(agora_text::kStaleJoinLog) << room_id;
    return;
  }
  // The host marks the login answered, unmutes this engine and asks for the chat-room entry,
  // while this engine and room are still the current ones.
  if (VoiceRoomHost* host = GetVoiceRoomHost()) host->OnVoiceLogin(engine_, room_id, true);
}

void CAGEngineEventHandler::onAudioVolumeIndication(const agora::rtc::AudioVolumeInfo* speakers,
                                                    unsigned int speakerNumber, int /*totalVolume*/) {
  if (!speakers) return;
  std::lock_guard guard(lock_);
  IUserSpeakCallback* listener = engine_ ? engine_->GetUserSpeakCallback() : nullptr;
  if (!listener) return;
  for (unsigned int i = 0; i < speakerNumber; ++i) {
    if (speakers[i].volume != 0) listener->OnUserSpeakByUid(speakers[i].uid);
  }
}
