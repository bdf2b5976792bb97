// What the drain expects an item to take, learnt from the items it handled: per payload type,
// and apart for items that make msg_list_all drop its 25 oldest rows (destroying them costs
// more than building the item's rows). A text of 300 characters takes several times what a
// member's entry takes; one expected to overrun the slice waits for the next.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>

class DrainItemCosts {
 public:
  using Duration = std::chrono::steady_clock::duration;
  static constexpr size_t kTypes = 16;

  // Nothing until an item of that kind was handled: the first one is taken and measured.
  Duration Expected(size_t type, bool trims) const {
    const size_t slot = Slot(type, trims);
    return slot < costs_.size() ? costs_[slot] : Duration{};
  }

  // A moving average, a quarter for the newest item: it follows costs that change over a run
  // (fonts and pictures cached, lists filled) without one slow item taking over.
  void Record(size_t type, bool trims, Duration took) {
    const size_t slot = Slot(type, trims);
    if (slot >= costs_.size()) return;
    Duration& cost = costs_[slot];
    cost = seen_[slot] ? cost + (took - cost) / 4 : took;
    seen_[slot] = true;
  }

 private:
  static size_t Slot(size_t type, bool trims) { return type * 2 + (trims ? 1 : 0); }

  std::array<Duration, kTypes * 2> costs_{};
  std::array<bool, kTypes * 2> seen_{};
};
