// The gift panel's rules: which balance a paid gift's reply gives.
#include "ruzerazo/dialogs/gift_panel_rules.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <optional>
#include <string>

namespace {

// Checks that RewardBalance gives the balance as text when the reply is an object whose balance is
// digits, as a string or a whole number, and nullopt for the other shapes tried, negative and
// fractional numbers included.
TEST(GiftPanelRulesTest, OnlyABalanceOfDigitsReplacesTheOneShown) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {R"({"balance":"4900"})", "4900"},
      {R"({"balance":4900})", "4900"},
      {R"({"balance":"0"})", "0"},
      {R"({})", std::nullopt},
      {R"({"balance":""})", std::nullopt},
      {R"({"balance":null})", std::nullopt},
      {R"({"balance":"abc"})", std::nullopt},
      {R"({"balance":"-5"})", std::nullopt},
      {R"({"balance":-5})", std::nullopt},
      {R"({"balance":12.5})", std::nullopt},
      {R"({"balance":{"n":1}})", std::nullopt},
      {R"("4900")", std::nullopt},
      {R"([4900])", std::nullopt},
  };
  for (const auto& [text, balance] : cases) {
    Json::Value result;
    // A row that does not parse ends the test, while a wrong balance below lets the later rows
    // run.
    ASSERT_TRUE(Json::Reader().parse(text, result)) << text;
    EXPECT_EQ(RewardBalance(result), balance) << text;
  }
}

}  // namespace
