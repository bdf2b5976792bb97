// Which order the local user rates when he leaves the boss seat. Only the host's own start names
// an order in his window; a boss learns the order he took from the room's order message (406),
// which names it: the last one heard is kept. UI thread only.
#pragma once

#include <string>

#include <json/value.h>

class OrderRatingTarget {
 public:
  // An order message's "data": its "dispatch_id", when it has one, is the order to rate.
  void OnOrderMessage(const Json::Value& data);
  // The order to rate: the last order message's, else the window's own (`own_order_id`); empty
  // when neither names one.
  std::string OrderToRate(const std::string& own_order_id) const;

 private:
  std::string last_heard_;
};
