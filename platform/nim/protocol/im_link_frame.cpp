/*
 * Turns link frames into one-line JSON text and back, and reads single members of a payload.
 * ParseFrame checks the envelope only; what lies inside the data is left to the member readers.
 * These keep an absent member apart from one of the wrong type, so a caller can default the first
 * and refuse the second.
 */
#include "platform/nim/protocol/im_link_frame.h"

#include <json/json.h>

#include "platform/base/json_reader.h"
#include "platform/nim/protocol/im_link_protocol.h"

namespace im_link {

namespace {

// isInt, not isIntegral: the library throws when asked for a whole number out of its range.
bool FitsInt(const Json::Value& value) { return value.isInt(); }

}  // namespace

// For type "ping" and rid 7 alone the text is {"rid":7,"type":"ping"}; a negative rid is left out
// like 0.
std::string BuildFrame(const std::string& type, std::int64_t rid, std::optional<int> code,
                       const Json::Value& data) {
  Json::Value frame(Json::objectValue);
  frame[kKeyType] = type;
  if (rid > 0) frame[kKeyRequestId] = Json::Int64(rid);
  if (code) frame[kKeyCode] = *code;
  if (data.isObject() && !data.empty()) frame[kKeyData] = data;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, frame);
}

std::optional<Frame> ParseFrame(const std::string& text, std::string* error) {
  nbase::JsonReadError read_error = nbase::JsonReadError::kNone;
  const std::optional<Json::Value> parsed = nbase::ReadJson(text, &read_error);
  if (!parsed) {
    *error = nbase::JsonReadErrorText(read_error);
    return std::nullopt;
  }
  const Json::Value& root = *parsed;
  if (!root.isObject()) {
    *error = "not a JSON object";
    return std::nullopt;
  }
  Frame frame;
  // Indexing a const value yields null for a missing key, so absence fails the string test below.
  const Json::Value& type = root[kKeyType];
  if (!type.isString() || type.asString().empty()) {
    *error = "no frame type";
    return std::nullopt;
  }
  frame.type = type.asString();
  if (root.isMember(kKeyRequestId)) {
    const Json::Value& rid = root[kKeyRequestId];
    // The range test comes first because asInt64 throws on a number that does not fit. An explicit
    // 0 passes and reads as a notice.
    if (!rid.isInt64() || rid.asInt64() < 0) {
      *error = "request id is not a whole number";
      return std::nullopt;
    }
    frame.rid = rid.asInt64();
  }
  if (root.isMember(kKeyCode)) {
    const Json::Value& code = root[kKeyCode];
    // 3000000000 is whole but exceeds int, so it is refused here.
    if (!FitsInt(code)) {
      *error = "code is not a whole number";
      return std::nullopt;
    }
    frame.code = code.asInt();
  }
  if (root.isMember(kKeyData)) {
    const Json::Value& data = root[kKeyData];
    // An explicit null counts as present and is refused; only a missing key leaves the empty
    // object.
    if (!data.isObject()) {
      *error = "data is not an object";
      return std::nullopt;
    }
    frame.data = data;
  }
  return frame;
}

// The object must be a JSON object or null, since isMember throws on other kinds.
std::optional<int> IntMember(const Json::Value& object, const char* key, int fallback) {
  if (!object.isMember(key)) return fallback;
  const Json::Value& value = object[key];
  if (!FitsInt(value)) return std::nullopt;
  return value.asInt();
}

// An absent member and an empty text give the same result.
std::optional<std::string> TextMember(const Json::Value& object, const char* key) {
  if (!object.isMember(key)) return std::string();
  const Json::Value& value = object[key];
  if (!value.isString()) return std::nullopt;
  return value.asString();
}

std::optional<bool> BoolMember(const Json::Value& object, const char* key, bool fallback) {
  if (!object.isMember(key)) return fallback;
  const Json::Value& value = object[key];
  // Numbers are not converted: 1 gives nullopt, not true.
  if (!value.isBool()) return std::nullopt;
  return value.asBool();
}

}  // namespace im_link
