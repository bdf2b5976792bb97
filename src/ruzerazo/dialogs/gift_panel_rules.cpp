/*
 * Reads a gift reply's balance as text, so a balance sent as text is never converted to a number.
 */
#include "ruzerazo/dialogs/gift_panel_rules.h"

#include <algorithm>
#include <cctype>

std::optional<std::string> RewardBalance(const Json::Value& result) {
  if (!result.isObject()) return std::nullopt;
  const Json::Value& balance = result["balance"];
  if (balance.isIntegral()) {
    if (balance.isUInt64()) return std::to_string(balance.asUInt64());
    return std::nullopt;  // a negative number
  }
  if (!balance.isString()) return std::nullopt;
  const std::string text = balance.asString();
  // "0012" comes back unchanged, while "", "-5" and "1.5" give nothing. The unsigned char matters:
  // std::isdigit is undefined for negative char values.
  const bool digits = !text.empty() && text.size() <= 20 &&
                      std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
  return digits ? std::optional<std::string>(text) : std::nullopt;
}
