/*
 * Turns outside JSON into values and reads single parameters from them without failing on odd
 * types. ParseJson bounds and parses the text; TextParam and IntParam then look up a key and
 * convert what they find, falling back when it is absent or unsuitable. DigitsNumber is the strict
 * counterpart for plain text.
 */
#include "service/json_params.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "platform/base/json_reader.h"

namespace talvo::service {

namespace {

// A request body's own bound (http_server.cpp): nothing the service reads is larger.
constexpr std::size_t kJsonParamsMaxBytes = 8 * 1024 * 1024;

}  // namespace

// `error` is written only on failure; after a success it keeps what it held.
std::optional<Json::Value> ParseJson(std::string_view text, std::string* error) {
  nbase::JsonReadError failure = nbase::JsonReadError::kNone;
  std::optional<Json::Value> value = nbase::ReadJson(text, &failure, kJsonParamsMaxBytes);
  if (!value && error) *error = nbase::JsonReadErrorText(failure);
  return value;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++count;  // every byte but a continuation byte starts one
  }
  return count;
}

// Null, arrays and objects give "", the same as a missing key.
std::string TextParam(const Json::Value& params, std::string_view key) {
  if (!params.isObject()) return {};
  const Json::Value* value = params.find(key.data(), key.data() + key.size());
  if (value == nullptr) return {};
  switch (value->type()) {
    case Json::stringValue: return value->asString();
    case Json::intValue: return std::to_string(value->asLargestInt());
    case Json::uintValue: return std::to_string(value->asLargestUInt());
    case Json::booleanValue: return value->asBool() ? "true" : "false";
    case Json::realValue: {
      char buffer[40];
      // 17 significant digits are enough to read back the same double, at the price of texts such
      // as 0.10000000000000001 for 0.1.
      std::snprintf(buffer, sizeof buffer, "%.17g", value->asDouble());
      return buffer;
    }
    default: return {};
  }
}

// "12abc" gives 12, while "abc" and "3000000000" give the fallback. A fraction is cut toward zero,
// so 3.7 gives 3; booleans give the fallback.
int IntParam(const Json::Value& params, std::string_view key, int fallback) {
  if (!params.isObject()) return fallback;
  const Json::Value* value = params.find(key.data(), key.data() + key.size());
  if (value == nullptr) return fallback;
  if (value->isInt()) return value->asInt();
  if (value->isString()) {
    const std::string text = value->asString();
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || parsed < INT32_MIN || parsed > INT32_MAX) return fallback;
    return static_cast<int>(parsed);
  }
  // The range is checked before the cast because converting a double that does not fit an int is
  // undefined.
  if (value->isDouble() && value->asDouble() > INT32_MIN && value->asDouble() < INT32_MAX) {
    return static_cast<int>(value->asDouble());
  }
  return fallback;
}

// from_chars already refuses blanks and a plus sign but accepts a minus, hence the separate test.
// Comparing `end` refuses trailing text such as "12a", and an overflow comes back as an error.
std::optional<std::int64_t> DigitsNumber(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || text.front() == '-' || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace talvo::service
