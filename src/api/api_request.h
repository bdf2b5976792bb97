// One request of the main JSON API or the room-command API: a path and named parameters.
#pragma once

#include <string>

#include <json/value.h>

class ApiRequest {
 public:
  ApiRequest() = default;
  explicit ApiRequest(std::string request_path) : path(std::move(request_path)) {}

  // Sets `key` to a text (replacing an earlier value).
  void AddParam(const std::string& key, const std::string& value);
  // Sets `key` to a JSON number.
  void AddIntParam(const std::string& key, int value);
  // Appends a text to the array `key`.
  void AppendParam(const std::string& key, const std::string& value);

  // `body` when set, else the compact JSON of the parameters (members in ascending key order,
  // no white space); "null" without parameters.
  std::string GetBody() const;
  // The same text with the values of secret parameters (tokens, passwords, SMS codes)
  // masked, for the log.
  std::string GetLogBody() const;

  std::string path;     // begins with "/"
  Json::Value params;   // null until the first parameter
  std::string body;     // no endpoint sets it
};
