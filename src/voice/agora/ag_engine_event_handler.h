// The Agora engines' event handler: one instance for the process, handed to every engine the
// wrapper initialises. The room's engine attaches itself while it is in a channel; events
// that arrive when no engine is attached belong to a room already left and are dropped.
#pragma once

#include <mutex>

#include "platform/agora/agora_rtc_engine.h"

class AgoraAudioSupport;

class CAGEngineEventHandler : public agora::rtc::IRtcEngineEventHandler {
 public:
  // The join completes the voice login of the attached engine's room.
  void onJoinChannelSuccess(const char* channel, agora::rtc::uid_t uid, int elapsed) override;
  // Marks every user whose volume is not 0 as speaking (uid 0: the local user).
  void onAudioVolumeIndication(const agora::rtc::AudioVolumeInfo* speakers, unsigned int speakerNumber,
                               int totalVolume) override;

  // Attach before joining; detach (waiting for an event being handled) before the engine
  // leaves or goes.
  void Attach(AgoraAudioSupport* engine);
  void Detach(AgoraAudioSupport* engine);

 private:
  std::mutex lock_;
  AgoraAudioSupport* engine_ = nullptr;
};

CAGEngineEventHandler& GetAgEngineEventHandler();
