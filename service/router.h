// Routes each request by path: checks its signature first (the digest header for the main
// and room-command APIs, the form signature for the legacy API), then calls the endpoint and
// wraps its reply in the envelope of its API. Unsigned paths (static files) are served as is.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <json/value.h>

#include "service/envelope.h"
#include "service/http_types.h"

namespace talvo::service {

struct ApiCall {
  const HttpRequest& http;
  const Json::Value& params;  // the JSON body (an object; empty for "null")
  std::string path_tail;      // for a prefix route: the rest of the path, percent-decoded
};

class Router {
 public:
  using JsonHandler = std::function<Reply(const ApiCall&)>;
  using RawHandler = std::function<HttpResponse(const HttpRequest&)>;

  // Exact path of the main JSON or room-command API.
  void AddJson(std::string path, JsonHandler handler);
  // Every path that begins with prefix (values appended to a path, such as a room id).
  void AddJsonPrefix(std::string prefix, JsonHandler handler);
  // A method of the legacy form API.
  void AddLegacyMethod(std::string method, JsonHandler handler);
  // Every path that begins with prefix, answered without a signature check.
  void AddRaw(std::string prefix, RawHandler handler);

  HttpResponse Handle(const HttpRequest& request) const;

 private:
  HttpResponse HandleLegacy(const HttpRequest& request) const;
  HttpResponse HandleJson(const HttpRequest& request, const std::string& path) const;

  std::map<std::string, JsonHandler> json_;
  std::vector<std::pair<std::string, JsonHandler>> json_prefixes_;
  std::map<std::string, JsonHandler> legacy_;
  std::vector<std::pair<std::string, RawHandler>> raw_;
};

// The envelope that answers a path: the room one below the room-command prefix.
EnvelopeKind EnvelopeForPath(const std::string& path);

}  // namespace talvo::service
