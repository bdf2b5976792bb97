// A dispatch order of the room window, without the window: the start and its reply, pushes of
// 300 players each, the 60 s cooldown of "continue", the elapsed time and the count of players
// reached that the 500 ms ticker shows, and the stop.
//
// Times are read on a monotonic clock: a wall clock set back or forward while an order runs must
// neither freeze the cooldown nor show a negative order time. Only the start's wall time is kept
// for "发起时间". One click of the start button is handled at a time: until the dialog is
// cancelled or the start reply is handled, another click starts nothing (one order, one ticker).
// UI thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "api/dispatch_order_request.h"

// What a start or continue reply says.
struct DispatchReply {
  enum class Kind { kNetwork, kBadData, kRefused, kAccepted } kind = Kind::kNetwork;
  std::string msg;          // the server's "msg" of a refusal
  std::string dispatch_id;  // "result"."dispatch_id" as text
  int god_num = 0;          // "result"."god_num" read as text; 0 when not a count
};
DispatchReply ReadDispatchReply(bool ok, const std::string& reply);

// "result"."dispatchNo" of an order-number reply; nullopt for a failed, refused or unreadable one.
std::optional<int> ReadOrderNo(bool ok, const std::string& reply);

class DispatchOrderState {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Now = std::function<TimePoint()>;
  static constexpr int kPushSize = 300;
  static constexpr int kCooldownS = 60;

  explicit DispatchOrderState(Now now = [] { return std::chrono::steady_clock::now(); });

  // ---- Start
  // The start button was clicked while no order runs: false when a click is still being handled.
  bool BeginStart();
  // The dialog was cancelled, the categories failed or the start reply was handled.
  void EndStart() { start_pending_ = false; }
  bool start_pending() const { return start_pending_; }
  // The request handed over by the dialog, kept for "continue".
  void SetRequest(const DispatchOrderRequest& request) { request_ = request; }
  const DispatchOrderRequest& request() const { return request_; }
  // A start the server accepted: the order runs from now; its first push reaches at most 300.
  void Started(const std::string& dispatch_id, int god_num, int64_t wall_s);

  // ---- Continue
  struct ContinuePlan {
    bool send = false;  // false: every player has been reached
    int page = 0;
    int remaining = 0;
  };
  // A click of "continue": when players are left the cooldown starts again now.
  ContinuePlan PlanContinue();
  // The push of `page` was accepted: the next one is page + 1 and the cap rises by at most 300.
  void Continued(int page, int remaining);
  // The push failed: "continue" may be pressed again at once.
  void ContinueFailed() { continue_enabled_ = true; }
  bool continue_enabled() const { return continue_enabled_; }

  // ---- The 500 ms ticker
  struct Tick {
    std::optional<int> cooldown_left_s;  // shown as "(Ns)" while "continue" waits
    bool continue_enabled_now = false;   // the wait ended with this tick
    int h = 0, m = 0, s = 0;
    int pushed = 0;
  };
  Tick OnTick();

  // ---- Stop
  // A stop is sent: false while one is under way (the room state may say the host seat was lost
  // several times before the reply comes).
  bool BeginStop();
  // The stop was refused or failed: the order runs on and may be stopped again.
  void StopFailed() { stop_pending_ = false; }
  void Stopped();

  bool running() const { return running_; }
  const std::string& order_id() const { return order_id_; }
  int god_num() const { return god_num_; }
  int push_cap() const { return push_cap_; }
  int pushed() const { return pushed_; }
  int64_t start_wall_s() const { return start_wall_s_; }

 private:
  int64_t Seconds(TimePoint t) const;

  Now now_;
  bool start_pending_ = false;
  bool stop_pending_ = false;
  bool running_ = false;
  std::string order_id_;
  DispatchOrderRequest request_;
  TimePoint start_{};
  TimePoint push_{};
  int64_t start_wall_s_ = 0;
  int god_num_ = 0;
  int push_cap_ = 0;
  int pushed_ = 0;
  bool continue_enabled_ = false;
};
