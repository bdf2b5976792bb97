// The legacy method API: one URL, a form-encoded POST naming the method, its parameters as
// Base64 JSON in "request", and a SHA-1 "signature" over the set of form values and the
// signing secret.
#pragma once

#include <map>
#include <string>

#include <json/value.h>

#include "api/reply_callback.h"

class LegacyRequest {
 public:
  // Sets "method", the common form fields and the common JSON parameters.
  explicit LegacyRequest(const std::string& method);

  // Sets a JSON parameter of the method (replacing an earlier value).
  void AddParam(const std::string& key, const std::string& value);
  // Completes the form ("request" and "signature") and returns the body.
  std::string BuildBody();

  // SHA-1 of the distinct form values (the signature itself left out) and the secret,
  // concatenated in ascending byte order.
  std::string Sign() const;
  // key=value pairs in ascending key order joined by "&", nothing escaped.
  std::string FormEncode() const;

  std::map<std::string, std::string> form;
  Json::Value params;
};

// Posts a legacy form body; the reply arrives on the transport's thread.
void SendLegacyRequest(const char* body, int length, const ReplyCallback& callback);
