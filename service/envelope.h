// The two reply envelopes: the main one {"code", "msg", "result"} (main JSON API and legacy
// form API) and the room one {"mcode", "msg", "data"} (room-command API).
#pragma once

#include <string>
#include <string_view>

#include <json/value.h>

namespace talvo::service {

enum class EnvelopeKind { kMain, kRoom };

// What an endpoint answers; the router puts it into the envelope of the endpoint's API.
struct Reply {
  bool ok = true;
  std::string code;  // failure code; the envelope's success code when ok
  std::string msg;
  Json::Value payload;  // "result" / "data" on success
  // The payload written as JSON text already (large lists): the envelope takes it as it is.
  std::string payload_text;

  static Reply Ok(Json::Value payload = Json::Value());
  // `json`: one JSON value as text.
  static Reply OkText(std::string json);
  static Reply Fail(std::string_view code, std::string_view msg);
  // An account error whose code also serves as the message the client translates.
  static Reply Error(std::string_view code);
};

// Takes the reply by value: a moved one is written without copying its payload.
std::string WriteEnvelope(EnvelopeKind kind, Reply reply);
// Compact JSON text with UTF-8 kept as is.
std::string WriteJson(const Json::Value& value);

}  // namespace talvo::service
