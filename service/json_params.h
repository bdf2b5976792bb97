// Reading request parameters from a JSON object the lenient way the client reads replies:
// any scalar is accepted where a text or a number is expected, a missing key gives "" or 0.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <json/value.h>

namespace talvo::service {

// JSON text to value; nullopt when it is not JSON.
std::optional<Json::Value> ParseJson(std::string_view text);

std::string TextParam(const Json::Value& params, std::string_view key);
// The number of characters (UTF-8 code points) of a text.
std::size_t CharacterCount(std::string_view text);
// Numbers as they are, texts by their leading decimal number; otherwise the fallback.
int IntParam(const Json::Value& params, std::string_view key, int fallback);

}  // namespace talvo::service
