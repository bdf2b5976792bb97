// The order a boss leaving the boss seat rates: the last order message that names one, else the
// window's own order, else none.
#include <gtest/gtest.h>

#include <string>

#include "common/json/json_read.h"
#include "ruzerazo/window/order_rating_target.h"

namespace order_rating_target_test {

Json::Value Data(const std::string& text) {
  Json::Value object;
  EXPECT_TRUE(ParseJsonObject(R"({"v":)" + text + "}", object)) << text;
  return object["v"];
}

TEST(OrderRatingTargetTest, TheLastOrderMessageNamingAnOrderElseTheWindowsOwn) {
  OrderRatingTarget target;
  EXPECT_EQ(target.OrderToRate(""), "") << "nothing known: nothing to rate";
  EXPECT_EQ(target.OrderToRate("own"), "own");
  // Messages that name no order leave it as it was.
  for (const char* data : {R"({"msg":"x"})", R"({"dispatch_id":""})", R"("text")", "null", "[1]"}) {
    target.OnOrderMessage(Data(data));
    EXPECT_EQ(target.OrderToRate(""), "") << data;
  }
  target.OnOrderMessage(Data(R"({"dispatch_id":"d1"})"));
  EXPECT_EQ(target.OrderToRate("own"), "d1");
  target.OnOrderMessage(Data(R"({"dispatch_id":42})"));
  EXPECT_EQ(target.OrderToRate(""), "42") << "a number read as its text";
  target.OnOrderMessage(Data(R"({"boss_token":"b"})"));
  EXPECT_EQ(target.OrderToRate(""), "42");
}

}  // namespace order_rating_target_test
