// nim_comp::Ring: the short sound that announces a new private message. The sound output of
// private chat is not there yet: the ring logs what it would play.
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

  // Prepares the player; the session manager passes no parent.
  bool Init(void* parent);
  void Play(RingType type);

 private:
  bool ready_ = false;
};

}  // namespace nim_comp
