// The gift panel's rules, without its window.
#pragma once

#include <json/value.h>

#include <optional>
#include <string>

// The balance a paid gift's reply gives: "balance" as digits (a text or a whole number from 0);
// nothing when the reply carries none, so the balance shown stays as it was.
std::optional<std::string> RewardBalance(const Json::Value& result);
