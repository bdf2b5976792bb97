/*
 * Reads loosely typed JSON into C++ values without reporting errors. The keyed readers first look
 * up the member, getting a shared null value when there is none, and then convert it by its JSON
 * type. The text and 64-bit integer conversions are the base for others: the int forms clamp the
 * 64-bit result, and number strings pass through the text form first. Because null falls into the
 * default branch of each type switch, a missing key needs no check of its own.
 */
#include "common/json/json_read.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <string>

#include "platform/base/json_reader.h"

namespace {

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view SkipSpace(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  return text.substr(i);
}

int ClampToInt(int64_t value) {
  // Compared as 64-bit values, so the narrowing cast sees only numbers that fit an int.
  return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

int64_t TruncateToInt64(double value) {
  // Casting NaN or a number outside the 64-bit range is undefined in C++, so these cases are
  // answered before the cast.
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (value >= 9223372036854775808.0) return kInt64Max;
  if (value <= -9223372036854775808.0) return kInt64Min;
  return static_cast<int64_t>(value);  // truncates toward zero
}

std::string RealText(double value) {
  char buffer[64];
  // Seventeen significant digits are enough to read the same double back, which is why 0.1 comes
  // out as "0.10000000000000001". Such text is far shorter than the buffer, and to_chars ignores
  // the locale.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
  return std::string(buffer, result.ptr);
}

double LeadingReal(std::string_view text) {
  text = SkipSpace(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // from_chars would also accept "inf", "nan" and a minus sign of its own; asking for a digit or
  // point first turns these, and a second sign as in "--5", into 0.
  if (text.empty() || (!IsDigit(text[0]) && text[0] != '.')) return 0.0;
  double value = 0.0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::invalid_argument) return 0.0;
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value untouched here; tell overflow from underflow by the digits.
    value = (text[0] != '0' && text[0] != '.') ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

}  // namespace

int64_t StringToInt64(std::string_view text) {
  text = SkipSpace(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Accumulate toward the sign so that the most negative value is reachable.
  int64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) break;
    const int digit = c - '0';
    if (negative) {
      // The limit is tested before multiplying, since signed overflow is undefined. At
      // -922337203685477580 a next digit 8 still fits and gives exactly the minimum, while a 9
      // moves the bound to -922337203685477579 and saturates.
      if (value < (kInt64Min + digit) / 10) return kInt64Min;
      value = value * 10 - digit;
    } else {
      if (value > (kInt64Max - digit) / 10) return kInt64Max;
      value = value * 10 + digit;
    }
  }
  return value;
}

// Goes through 64 bits and clamps afterwards, so "3000000000" gives 2147483647 instead of a
// wrapped number.
int StringToInt(std::string_view text) { return ClampToInt(StringToInt64(text)); }

// The result is a reference into `object` or to the library's shared null, so it must not be used
// after `object` is changed or destroyed.
const Json::Value& JsonMember(const Json::Value& object, const char* key) {
  // jsoncpp's find raises an error on values such as arrays or numbers, so the type is checked
  // first.
  if (!object.isObject() || key == nullptr) return Json::Value::nullSingleton();
  const Json::Value* member = object.find(key, key + std::strlen(key));
  return member != nullptr ? *member : Json::Value::nullSingleton();
}

std::string JsonValueText(const Json::Value& value) {
  switch (value.type()) {
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      // Taking both ends of the string keeps text that holds a NUL byte whole.
      return value.getString(&begin, &end) ? std::string(begin, end) : std::string();
    }
    case Json::intValue:
      return std::to_string(value.asLargestInt());
    case Json::uintValue:
      return std::to_string(value.asLargestUInt());
    case Json::realValue:
      return RealText(value.asDouble());
    case Json::booleanValue:
      return value.asBool() ? "true" : "false";
    // Null, arrays and objects have no text reading and give the empty string.
    default:
      return std::string();
  }
}

int64_t JsonValueInt64(const Json::Value& value) {
  switch (value.type()) {
    case Json::stringValue:
      // Digits end at the first other character, so the string "1e3" gives 1, whereas the JSON
      // number 1e3 is read as a real and gives 1000.
      return StringToInt64(JsonValueText(value));
    case Json::intValue:
      return value.asLargestInt();
    case Json::uintValue: {
      const auto unsigned_value = value.asLargestUInt();
      // An unsigned value above the signed maximum would not keep its value in the cast, so it is
      // held at the maximum.
      return unsigned_value > static_cast<uint64_t>(kInt64Max) ? kInt64Max
                                                               : static_cast<int64_t>(unsigned_value);
    }
    case Json::realValue:
      return TruncateToInt64(value.asDouble());
    case Json::booleanValue:
      return value.asBool() ? 1 : 0;
    default:
      return 0;
  }
}

int JsonValueInt(const Json::Value& value) { return ClampToInt(JsonValueInt64(value)); }

std::string JsonString(const Json::Value& object, const char* key) {
  return JsonValueText(JsonMember(object, key));
}

int JsonInt(const Json::Value& object, const char* key) {
  return JsonValueInt(JsonMember(object, key));
}

int64_t JsonInt64(const Json::Value& object, const char* key) {
  return JsonValueInt64(JsonMember(object, key));
}

bool JsonBool(const Json::Value& object, const char* key) {
  const Json::Value& value = JsonMember(object, key);
  switch (value.type()) {
    case Json::intValue:
      return value.asLargestInt() != 0;
    case Json::uintValue:
      return value.asLargestUInt() != 0;
    case Json::realValue:
      return value.asDouble() != 0.0;
    case Json::booleanValue:
      return value.asBool();
    // Strings land here too: "true" and "1" in quotes both read as false.
    default:
      return false;
  }
}

double JsonDouble(const Json::Value& object, const char* key) {
  const Json::Value& value = JsonMember(object, key);
  switch (value.type()) {
    case Json::stringValue:
      // Trailing text is ignored, so "1.5kg" gives 1.5. The temporary string lives until the call
      // returns, which keeps the view into it valid.
      return LeadingReal(JsonValueText(value));
    case Json::intValue:
      return static_cast<double>(value.asLargestInt());
    case Json::uintValue:
      return static_cast<double>(value.asLargestUInt());
    case Json::realValue:
      return value.asDouble();
    case Json::booleanValue:
      return value.asBool() ? 1.0 : 0.0;
    default:
      return 0.0;
  }
}

std::vector<Json::Value> JsonElements(const Json::Value& list) {
  std::vector<Json::Value> elements;
  if (list.isArray() || list.isObject()) {
    // An object's members are kept ordered by key, so iteration gives ascending key order.
    elements.reserve(list.size());
    // Each element is copied, so the result stays usable after `list` is gone.
    for (const Json::Value& element : list) elements.push_back(element);
  }
  return elements;
}

// An element without a text reading, such as null or a nested list, becomes an empty string and
// keeps its place, so positions match those of the source list.
std::vector<std::string> JsonStringList(const Json::Value& object, const char* key) {
  std::vector<std::string> texts;
  for (const Json::Value& element : JsonElements(JsonMember(object, key)))
    texts.push_back(JsonValueText(element));
  return texts;
}

bool ParseJsonObject(std::string_view text, Json::Value& out) {
  std::optional<Json::Value> value = nbase::ReadJson(text);
  if (!value || !value->isObject()) {
    // Resets `out` on failure, so a caller reusing the variable does not see an earlier object.
    out = Json::Value();
    return false;
  }
  out = std::move(*value);
  return true;
}
