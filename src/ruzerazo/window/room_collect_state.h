// The room's collect mark ("is_collect" "1": the user collected it) and the one request that
// may be under way to change it. The mark changes only when that request succeeds, to what
// the request asked for, so a late or repeated reply cannot flip it twice.
#pragma once

#include <string>

class RoomCollectState {
 public:
  void Reset(const std::string& is_collect) {
    is_collect_ = is_collect;
    pending_ = false;
  }
  bool collected() const { return is_collect_ == kCollected; }
  const std::string& is_collect() const { return is_collect_; }
  bool pending() const { return pending_; }

  // Starts a change; false while one is under way. `collect`: the request to send collects.
  bool Begin(bool& collect) {
    if (pending_) return false;
    pending_ = true;
    requested_ = collected() ? kNotCollected : kCollected;
    collect = requested_ == kCollected;
    return true;
  }
  // The request's answer; the new mark when it succeeded.
  void Finish(bool succeeded) {
    if (!pending_) return;
    pending_ = false;
    if (succeeded) is_collect_ = requested_;
  }

  static constexpr char kCollected[] = "1";
  static constexpr char kNotCollected[] = "0";

 private:
  std::string is_collect_;
  std::string requested_;
  bool pending_ = false;
};
