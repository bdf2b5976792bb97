// nim_comp::Ring: the short sound that announces a new private message, played once by the
// IM SDK's audio module on its output (the media core's end: a device, a WAV file or nothing).
// A new play starts the sound again from its beginning.
#pragma once

namespace nim_comp {

enum RingType {
  kRingNewMessage = 0,  // "new_message.wav"
};

class Ring {
 public:
  Ring() = default;
  virtual ~Ring();
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;

  // The session manager passes no parent. False, logged, when the audio module has no sound
  // entry point; Play then does nothing.
  bool Init(void* parent);
  // Logs the module's refusal (no such file, not a sound, the module not started yet); a later
  // play tries again.
  void Play(RingType type);

 private:
  bool ready_ = false;
};

}  // namespace nim_comp
