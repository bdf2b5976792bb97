#include "api/api_request.h"

#include "api/api_constants.h"
#include "common/json/json_write.h"

void ApiRequest::AddParam(const std::string& key, const std::string& value) {
  params[key] = value;
}

void ApiRequest::AddIntParam(const std::string& key, int value) { params[key] = value; }

void ApiRequest::AppendParam(const std::string& key, const std::string& value) {
  Json::Value& list = params[key];
  if (!list.isArray()) list = Json::Value(Json::arrayValue);
  list.append(value);
}

std::string ApiRequest::GetBody() const {
  return body.empty() ? WriteCompactJson(params) : body;
}

std::string ApiRequest::GetLogBody() const {
  if (!body.empty() || !params.isObject()) return GetBody();
  Json::Value masked = params;
  for (const char* secret : api_protocol::kSecretParams) {
    if (masked.isMember(secret)) masked[secret] = api_protocol::kMaskedValue;
  }
  return WriteCompactJson(masked);
}
