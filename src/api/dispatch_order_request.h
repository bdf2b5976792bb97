// The order-dispatch request the order-dispatch window fills and api::StartDispatchOrder
// sends: eleven texts, in this order.
#pragma once

#include <string>

struct DispatchOrderRequest {
  std::string catName;
  std::string playCategory;
  std::string ruzeRazoId;
  std::string godGender;
  std::string memo;
  std::string playCity;  // kept by the window; the request sends the whole country instead
  std::string dispatchPriceId;
  std::string content;
  std::string page;
  std::string priceStart;
  std::string priceEnd;
};
