/*
 * Remembers the last order id heard and falls back to the caller's own.
 */
#include "ruzerazo/window/order_rating_target.h"

#include "common/json/json_read.h"

namespace {
constexpr char kOrderIdKey[] = "dispatch_id";
}  // namespace

void OrderRatingTarget::OnOrderMessage(const Json::Value& data) {
  std::string id = JsonString(data, kOrderIdKey);
  // A message without an id leaves the earlier order in place.
  if (!id.empty()) last_heard_ = std::move(id);
}

std::string OrderRatingTarget::OrderToRate(const std::string& own_order_id) const {
  return last_heard_.empty() ? own_order_id : last_heard_;
}
