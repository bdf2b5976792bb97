// What the drain expects an item to take, learnt from the items it handled: per kind of item
// (room_queue::CostKind: its payload type, and for a text how long it is),
// and apart for items that make msg_list_all drop its 25 oldest rows; also what destroying one
// of the rows a trim took out takes. A text of 300 characters takes several times what a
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
    return slot < kItemSlots ? costs_[slot] : Duration{};
  }

  // A moving average, a quarter for the newest item: it follows costs that change over a run
  // (fonts and pictures cached, lists filled) without one slow item taking over.
  void Record(size_t type, bool trims, Duration took) {
    const size_t slot = Slot(type, trims);
    if (slot >= kItemSlots) return;
    Add(slot, took);
  }

  // Destroying one row a trim took out of its list (the drain does it in later slices).
  Duration ExpectedRowDestroyed() const { return costs_[kRowDestroyedSlot]; }
  void RecordRowDestroyed(Duration took) { Add(kRowDestroyedSlot, took); }

 private:
  static constexpr size_t kItemSlots = kTypes * 2;
  static constexpr size_t kRowDestroyedSlot = kItemSlots;
  static size_t Slot(size_t type, bool trims) { return type * 2 + (trims ? 1 : 0); }
  void Add(size_t slot, Duration took) {
    Duration& cost = costs_[slot];
    cost = seen_[slot] ? cost + (took - cost) / 4 : took;
    seen_[slot] = true;
  }

  std::array<Duration, kItemSlots + 1> costs_{};
  std::array<bool, kItemSlots + 1> seen_{};
};
