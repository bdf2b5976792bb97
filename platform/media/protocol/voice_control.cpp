/*
 * Reads typed members out of a message's JSON data and builds string arrays for it, turning a
 * missing or mistyped member into nullopt so that a malformed message does not raise a JsonCpp
 * exception.
 */
#include "platform/media/protocol/voice_control.h"

namespace voice_control {

std::optional<std::string> StringMember(const Json::Value& data, const char* key) {
  // isObject comes first because isMember fails on a value such as an array or number.
  if (!data.isObject() || !data.isMember(key)) return std::nullopt;
  const Json::Value& value = data[key];
  if (!value.isString()) return std::nullopt;
  return value.asString();
}

std::optional<std::int64_t> IntMember(const Json::Value& data, const char* key) {
  if (!data.isObject() || !data.isMember(key)) return std::nullopt;
  const Json::Value& value = data[key];
  if (!value.isIntegral()) return std::nullopt;
  // Values from 2^63 up are integral but would make asInt64 throw.
  if (value.isUInt64() && !value.isInt64()) return std::nullopt;
  return value.asInt64();
}

std::optional<std::vector<std::string>> StringsMember(const Json::Value& data, const char* key) {
  if (!data.isObject() || !data.isMember(key)) return std::nullopt;
  const Json::Value& value = data[key];
  if (!value.isArray()) return std::nullopt;
  std::vector<std::string> items;
  for (const Json::Value& item : value) {
    if (!item.isString()) return std::nullopt;
    items.push_back(item.asString());
  }
  return items;
}

Json::Value StringsJson(const std::vector<std::string>& items) {
  // Typed as an array from the start, so an empty list becomes [] and not null.
  Json::Value array(Json::arrayValue);
  for (const std::string& item : items) array.append(item);
  return array;
}

}  // namespace voice_control
