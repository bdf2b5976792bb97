// Reading request parameters from a JSON object the lenient way the client reads replies:
// any scalar is accepted where a text or a number is expected, a missing key gives "" or 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <json/value.h>

namespace talvo::service {

// The service's one reader of JSON that comes from outside (request bodies, link frames' texts,
// stored messages, operator commands): the text's value, or nullopt when it is not JSON, larger
// than a request body may be or nested deeper than any message of ours. Never throws; the
// reason, when asked for, is a short text fit for a log or an error answer.
std::optional<Json::Value> ParseJson(std::string_view text, std::string* error = nullptr);

std::string TextParam(const Json::Value& params, std::string_view key);
// The number of characters (UTF-8 code points) of a text.
std::size_t CharacterCount(std::string_view text);
// Numbers as they are, texts by their leading decimal number; otherwise the fallback.
int IntParam(const Json::Value& params, std::string_view key, int fallback);
// Digits only, as a whole number that fits; nothing for signs, blanks, fractions, junk or "".
std::optional<std::int64_t> DigitsNumber(std::string_view text);

}  // namespace talvo::service
