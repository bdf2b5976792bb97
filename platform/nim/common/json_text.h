// JSON texts as the SDK and its wrapper exchange them: one-line objects.
#pragma once

#include <json/json.h>

#include <memory>
#include <string>

namespace nim_common {

// The object the text holds; an empty object for anything else (no text, not JSON, an array).
inline Json::Value ParseJsonObject(const std::string& text) {
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  if (text.empty() || !reader->parse(text.data(), text.data() + text.size(), &root, &errors) ||
      !root.isObject()) {
    return Json::Value(Json::objectValue);
  }
  return root;
}

// The array the text holds; an empty array for anything else.
inline Json::Value ParseJsonArray(const std::string& text) {
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  if (text.empty() || !reader->parse(text.data(), text.data() + text.size(), &root, &errors) ||
      !root.isArray()) {
    return Json::Value(Json::arrayValue);
  }
  return root;
}

inline std::string CompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, value);
}

}  // namespace nim_common
