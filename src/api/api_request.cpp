/*
 * Builds a request's parameters as one JSON object and turns them into the text to send or to log.
 * The first parameter makes `params` an object. A non-empty `body` takes precedence over the
 * parameters in both texts.
 */
#include "api/api_request.h"

#include <optional>
#include <utility>

#include "app/log/log_secrets.h"
#include "platform/base/json_reader.h"
#include "common/json/json_write.h"

void ApiRequest::AddParam(const std::string& key, const std::string& value) {
  params[key] = value;
}

void ApiRequest::AddIntParam(const std::string& key, int value) { params[key] = value; }

void ApiRequest::AppendParam(const std::string& key, const std::string& value) {
  Json::Value& list = params[key];
  // A new key starts as null and becomes an array here. An earlier plain value is dropped: "x" set
  // by AddParam, then "y" appended, gives ["y"].
  if (!list.isArray()) list = Json::Value(Json::arrayValue);
  list.append(value);
}

std::string ApiRequest::GetBody() const {
  return body.empty() ? WriteCompactJson(params) : body;
}

std::string ApiRequest::GetLogBody() const {
  Json::Value masked;
  if (body.empty()) {
    masked = params;
  } else {
    // A body that is not JSON is read as a form.
    std::optional<Json::Value> parsed = nbase::ReadJson(body);
    if (!parsed) return MaskSecretsInForm(body);
    masked = std::move(*parsed);
  }
  // Works on a copy, so the request itself still carries the real values.
  MaskSecretMembers(masked);
  return WriteCompactJson(masked);
}
