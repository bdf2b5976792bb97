// JSON texts as the SDK and its wrapper exchange them: one-line objects.
#pragma once

#include <json/json.h>

#include <string>

#include "platform/base/json_reader.h"

namespace nim_common {

// The object the text holds; an empty object for anything else (no text, not JSON, an array).
inline Json::Value ParseJsonObject(const std::string& text) {
  std::optional<Json::Value> root = nbase::ReadJson(text);
  if (!root || !root->isObject()) return Json::Value(Json::objectValue);
  return std::move(*root);
}

// The array the text holds; an empty array for anything else.
inline Json::Value ParseJsonArray(const std::string& text) {
  std::optional<Json::Value> root = nbase::ReadJson(text);
  if (!root || !root->isArray()) return Json::Value(Json::arrayValue);
  return std::move(*root);
}

inline std::string CompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, value);
}

}  // namespace nim_common
