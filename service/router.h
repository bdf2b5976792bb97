// Routes each request by host and path: a path belongs to the host of its most specific route
// (an exact path before a prefix, a longer prefix before a shorter one), and the same path
// through any other host is not found. For the APIs it checks the signature first (the digest
// header for the main and room-command APIs, the form signature for the legacy API), then calls
// the endpoint and wraps its reply in the envelope of its API. Raw routes (static files) are
// served as they are, unsigned.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <json/value.h>

#include "service/envelope.h"
#include "service/http_types.h"

namespace talvo::service {

struct ApiCall {
  const HttpRequest& http;
  const Json::Value& params;  // the JSON body (an object; empty for "null")
  std::string path_tail;      // for a prefix route: the rest of the path, percent-decoded
  // The access token the request carries: "X-AccessToken" of the JSON APIs, the parameter
  // "access_token" of the legacy form API. Endpoints that act for a user find him by it
  // (SessionUser in endpoints/endpoints.h), never by a token parameter alone.
  std::string access_token;
};

class Router {
 public:
  // The service's clock in milliseconds since 1970: signed times further than
  // protocol::kMaxClockSkewMs from it are refused.
  using Clock = std::function<std::int64_t()>;
  explicit Router(Clock now_ms = SystemMilliseconds) : now_ms_(std::move(now_ms)) {}
  static std::int64_t SystemMilliseconds();

  using JsonHandler = std::function<Reply(const ApiCall&)>;
  using RawHandler = std::function<HttpResponse(const HttpRequest&)>;

  // Where an endpoint runs: on the service's one thread, with the IM link and every state kept
  // there (the default), or on any request thread, side by side with others: only an endpoint
  // that reads nothing but the store's thread-safe reads and its own arguments.
  enum class Runs { kServiceThread, kAnyThread };

  // Exact path of the main JSON or room-command API on host.
  void AddJson(std::string_view host, std::string_view path, JsonHandler handler,
               Runs runs = Runs::kServiceThread);
  // Every path on host that begins with prefix (values appended to a path, such as a room id).
  void AddJsonPrefix(std::string_view host, std::string_view prefix, JsonHandler handler,
                     Runs runs = Runs::kServiceThread);
  // A method of the legacy form API, posted to its path on host.
  void AddLegacyMethod(std::string_view host, std::string_view method, JsonHandler handler);
  // Every path on host that begins with prefix, answered without a signature check.
  void AddRaw(std::string_view host, std::string_view prefix, RawHandler handler,
              Runs runs = Runs::kServiceThread);

  // Where the request's endpoint runs; what is answered "not found" runs anywhere.
  Runs WhereRuns(const HttpRequest& request) const;
  // Thread-safe once every route is added.
  HttpResponse Handle(const HttpRequest& request) const;

 private:
  enum class Kind { kJson, kLegacy, kRaw };
  struct Route {
    Kind kind = Kind::kJson;
    JsonHandler json;
    RawHandler raw;
    Runs runs = Runs::kServiceThread;
  };
  // The routes of one path or prefix, by lower-case host name.
  using RoutesByHost = std::map<std::string, Route, std::less<>>;
  // Paths or prefixes to their routes.
  using RouteTable = std::map<std::string, RoutesByHost, std::less<>>;

  static void Add(RouteTable& table, std::string_view host, std::string_view path, Route route);
  // The routes of the most specific match for path (nullptr when nothing matches); *tail gets
  // the rest of the path after a matching prefix.
  const RoutesByHost* Match(const std::string& path, std::string* tail) const;
  // The request's route, nullptr when nothing answers it.
  const Route* Find(const HttpRequest& request, std::string* tail) const;
  HttpResponse HandleJson(const HttpRequest& request, const std::string& path,
                          const JsonHandler& handler, const std::string& tail) const;
  HttpResponse HandleLegacy(const HttpRequest& request, const std::string& host) const;

  Clock now_ms_;
  RouteTable exact_;
  RouteTable prefixes_;
  // Legacy methods by (host, method).
  std::map<std::pair<std::string, std::string>, JsonHandler> legacy_methods_;
};

// The envelope that answers a path: the room one below the room-command prefix.
EnvelopeKind EnvelopeForPath(const std::string& path);

}  // namespace talvo::service
