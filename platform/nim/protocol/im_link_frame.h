// Building and reading the envelope of the IM link's frames (im_link_protocol.h), for both ends.
// Reading checks every field's type: a frame that does not hold together is refused whole, so
// neither end acts on half a frame.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>

namespace im_link {

struct Frame {
  std::string type;
  std::int64_t rid = 0;     // 0 for a notice
  std::optional<int> code;  // answers only
  Json::Value data{Json::objectValue};
};

// The frame's text; rid 0 leaves "rid" out, no code leaves "code" out, a null or empty data
// leaves "data" out.
std::string BuildFrame(const std::string& type, std::int64_t rid, std::optional<int> code = {},
                       const Json::Value& data = {});

// The frame, or nullopt with *error set: not JSON, not an object, no type, or an envelope field
// of the wrong type.
std::optional<Frame> ParseFrame(const std::string& text, std::string* error);

// A member of a payload: nullopt when it is present with another type; `fallback` (or "") when
// it is absent.
std::optional<int> IntMember(const Json::Value& object, const char* key, int fallback);
std::optional<std::string> TextMember(const Json::Value& object, const char* key);
std::optional<bool> BoolMember(const Json::Value& object, const char* key, bool fallback);

}  // namespace im_link
