// Building and reading the IM link's frames (vocabulary in platform/nim/protocol). Reading
// checks every field's type: a frame that does not hold together is refused whole, so the
// session never acts on half a frame.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/nim/sdk/link/client_records.h"

namespace nim_sdk {

struct LinkFrame {
  std::string type;
  std::int64_t rid = 0;            // 0 for a notice
  std::optional<int> code;         // answers only
  Json::Value data{Json::objectValue};
};

// The frame's text; rid 0 leaves "rid" out, a null or empty data leaves "data" out.
std::string BuildFrame(const std::string& type, std::int64_t rid, const Json::Value& data = {});

// The frame, or nullopt with *error set: not JSON, not an object, or an envelope field of the
// wrong type.
std::optional<LinkFrame> ParseFrame(const std::string& text, std::string* error);

// The client objects of an array; nullopt when it is not an array of well-formed clients.
std::optional<std::vector<ClientInfo>> ParseClients(const Json::Value& value);

// Reads an int / text / bool member: nullopt when present with another type; `fallback` when
// absent.
std::optional<int> IntMember(const Json::Value& object, const char* key, int fallback);
std::optional<std::string> TextMember(const Json::Value& object, const char* key);

}  // namespace nim_sdk
