// The order-dispatch request the order-dispatch window fills and api::StartDispatchOrder
// sends: eleven texts, in this order. The push sends "playCity" as the whole
// country whatever the window asks.
#pragma once

#include <string>

struct DispatchOrderRequest {
  std::string catName;
  std::string playCategory;
  std::string ruzeRazoId;
  std::string godGender;
  std::string memo;
  std::string godType;  // the player kind: "1" new, "2" old, else any; the push always sends "0"
  std::string dispatchPriceId;
  std::string content;
  std::string page;
  std::string priceStart;
  std::string priceEnd;
};
