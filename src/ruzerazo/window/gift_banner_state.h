// What the gift banner shows, without the toolkit: the queue of gift events, the one shown, the
// combo digits and the two hide steps. A gift of the same gift, giver and receiver as the one
// shown only changes the digits; any other rebuilds the banner. UI thread only.
#pragma once

#include <array>
#include <deque>
#include <string>

#include "ruzerazo/session/records/da_shang_info.h"

class GiftBannerState {
 public:
  static constexpr int kDigitSlots = 5;
  static constexpr int kMostCombo = 99999;  // what five slots show

  struct Step {
    bool rebuild = false;  // the whole banner again (else the digits only)
    // The digits to show: a digit character per slot, '\0' for an empty slot; unchanged when
    // `digits_changed` is false.
    bool digits_changed = false;
    std::array<char, kDigitSlots> digits{};
    bool amount_shown = false;  // "x" and the amount, for a rebuild
    std::string amount_text;
  };

  void Enqueue(const DaShangInfo& gift) { queue_.push_back(gift); }
  bool QueueEmpty() const { return queue_.empty(); }
  // Takes the front event and says what to draw of it; nullopt-like `false` when none waits.
  bool TakeNext(Step* step);
  // The banner hid: the next gift starts a new banner whatever it is.
  void Hidden() { current_.boss_token.clear(); }
  const DaShangInfo& current() const { return current_; }
  int combo() const { return combo_; }

  // The leading integer of a text (after blanks, with its sign), 0 when there is none;
  // saturates at the int range.
  static int LeadingInt(const std::string& text);

 private:
  std::deque<DaShangInfo> queue_;
  DaShangInfo current_;
  int combo_ = 0;
};
