/*
 * Reads the JSON replies to an order and keeps the order's state between them. An accepted reply
 * yields the id and player count that Started takes. From then on OnTick derives the clock, the
 * cooldown and the growing count from two saved time points. PlanContinue works out the next push
 * without advancing the page. Only Continued does that, so a failed push is planned again with the
 * same page.
 */
#include "ruzerazo/window/dispatch_order_state.h"

#include <algorithm>
#include <random>

#include "common/json/json_read.h"

namespace {

constexpr char kOrderCodeKey[] = "code";
constexpr char kOrderCodeOk[] = "8000";
constexpr char kOrderMsgKey[] = "msg";
constexpr char kOrderResultKey[] = "result";
constexpr char kOrderDispatchIdKey[] = "dispatch_id";
constexpr char kOrderGodNumKey[] = "god_num";
constexpr char kOrderDispatchNoKey[] = "dispatchNo";
constexpr char kOrderFirstPage[] = "1";
constexpr int kOrderMaxGrowth = 5;

// The success code must be the text "8000": a number 8000 is not the service's answer.
bool IsAccepted(const Json::Value& object) {
  const Json::Value& code = JsonMember(object, kOrderCodeKey);
  return code.isString() && code.asString() == kOrderCodeOk;
}

}  // namespace

DispatchReply ReadDispatchReply(bool ok, const std::string& reply) {
  DispatchReply read;
  // A failed request keeps the default kind, kNetwork, and its text is not parsed.
  if (!ok) return read;
  Json::Value object;
  if (!ParseJsonObject(reply, object)) {
    read.kind = DispatchReply::Kind::kBadData;
    return read;
  }
  if (!IsAccepted(object)) {
    read.kind = DispatchReply::Kind::kRefused;
    read.msg = JsonString(object, kOrderMsgKey);
    return read;
  }
  const Json::Value& result = JsonMember(object, kOrderResultKey);
  read.kind = DispatchReply::Kind::kAccepted;
  read.dispatch_id = JsonString(result, kOrderDispatchIdKey);
  // Read as text, as the service words it; a negative count reaches nobody.
  read.god_num = std::max(0, StringToInt(JsonString(result, kOrderGodNumKey)));
  return read;
}

std::optional<int> ReadOrderNo(bool ok, const std::string& reply) {
  Json::Value object;
  if (!ok || !ParseJsonObject(reply, object) || JsonString(object, kOrderCodeKey) != kOrderCodeOk) return std::nullopt;
  const Json::Value& number = JsonMember(JsonMember(object, kOrderResultKey), kOrderDispatchNoKey);
  if (!number.isIntegral()) return std::nullopt;  // "dispatchNo" is an integer, not a text
  return JsonValueInt(number);
}

DispatchOrderState::DispatchOrderState(Now now) : now_(std::move(now)) {}

// Whole seconds, cut towards zero: 59.9 s reads as 59, so the cooldown cannot end early.
int64_t DispatchOrderState::Seconds(TimePoint t) const {
  return std::chrono::duration_cast<std::chrono::seconds>(now_() - t).count();
}

bool DispatchOrderState::BeginStart() {
  if (start_pending_ || running_) return false;
  start_pending_ = true;
  return true;
}

void DispatchOrderState::Started(const std::string& dispatch_id, int god_num, int64_t wall_s) {
  // The pending flag may drop here because running_ now makes BeginStart refuse.
  start_pending_ = false;
  running_ = true;
  order_id_ = dispatch_id;
  start_ = push_ = now_();
  start_wall_s_ = wall_s;
  god_num_ = std::max(0, god_num);
  push_cap_ = std::min(god_num_, kPushSize);
  pushed_ = 0;
  request_.page = kOrderFirstPage;
  continue_enabled_ = false;
  stop_pending_ = false;
}

DispatchOrderState::ContinuePlan DispatchOrderState::PlanContinue() {
  ContinuePlan plan;
  if (god_num_ <= kPushSize) return plan;
  plan.page = std::max(0, StringToInt(request_.page));
  // The page counts the pushes already accepted, 300 players each. With 750 players, page 1 leaves
  // 450, page 2 leaves 150, and page 3 gives -150, so nothing is sent. The product is 64-bit
  // because a large page would overflow an int.
  const int64_t remaining = int64_t{god_num_} - int64_t{kPushSize} * plan.page;
  if (remaining <= 0) return plan;
  plan.send = true;
  plan.remaining = static_cast<int>(remaining);
  push_ = now_();
  continue_enabled_ = false;
  return plan;
}

void DispatchOrderState::Continued(int page, int remaining) {
  request_.page = std::to_string(page + 1);
  // With 750 players the cap goes from 300 to 600, then by the last 150 to 750.
  push_cap_ = static_cast<int>(std::min<int64_t>(int64_t{push_cap_} + std::min(remaining, kPushSize), god_num_));
}

DispatchOrderState::Tick DispatchOrderState::OnTick() {
  Tick tick;
  if (!continue_enabled_) {
    const int64_t wait = Seconds(push_);
    if (wait < kCooldownS) {
      // A wait of 45 s shows 15; at 60 s the other branch enables "continue" once.
      tick.cooldown_left_s = static_cast<int>(kCooldownS - std::max<int64_t>(wait, 0));
    } else {
      continue_enabled_ = true;
      tick.continue_enabled_now = true;
    }
  }
  const int64_t elapsed = std::max<int64_t>(Seconds(start_), 0);
  tick.h = static_cast<int>(elapsed / 3600);
  tick.m = static_cast<int>((elapsed % 3600) / 60);
  tick.s = static_cast<int>(elapsed % 60);
  // The count grows by a draw of 0 to 5 seeded by the second: two ticks of one second draw alike.
  std::mt19937 draw(static_cast<std::mt19937::result_type>(
      std::chrono::duration_cast<std::chrono::seconds>(now_().time_since_epoch()).count()));
  // The count never passes the cap: at 298 of 300, a draw of 4 gives 300. It stays there until
  // Continued raises the cap.
  pushed_ = std::min(pushed_ + std::uniform_int_distribution<int>(0, kOrderMaxGrowth)(draw), push_cap_);
  tick.pushed = pushed_;
  return tick;
}

bool DispatchOrderState::BeginStop() {
  if (!running_ || stop_pending_) return false;
  // running_ stays set until Stopped, so a refused stop only has to clear this flag.
  stop_pending_ = true;
  return true;
}

void DispatchOrderState::Stopped() {
  // The order id, counts and start time are left readable until the next Started overwrites them.
  running_ = false;
  stop_pending_ = false;
  start_pending_ = false;
  continue_enabled_ = false;
}
