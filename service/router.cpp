/*
 * Answers HTTP requests from tables of routes that are filled beforehand and only read while
 * requests are served. Handle looks up the path, then the lower-case host, and passes the request
 * to a raw handler, the JSON path or the legacy form path. The two API paths verify the request,
 * turn its parameters into a JSON object and call the endpoint with an ApiCall. Their refusals and
 * an endpoint's exceptions become failure replies in the same envelope as successes, so the client
 * parses one format.
 */
#include "service/router.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <iostream>

#include "service/auth.h"
#include "service/json_params.h"
#include "service/protocol.h"

namespace talvo::service {
namespace {

namespace p = protocol;

// The HTTP status is 200 for failures too; the code inside the envelope tells the client what went
// wrong.
HttpResponse EnvelopeResponse(EnvelopeKind kind, Reply reply) {
  return HttpResponse{200, "application/json; charset=utf-8", WriteEnvelope(kind, std::move(reply))};
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  // A text shorter than the prefix compares unequal, so no length check is needed.
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Returns -1 for a character that is no hex digit, which PercentDecode uses to tell an escape from
// a plain "%".
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Values the client appends to a path (room ids) arrive percent-encoded; a "%" that does not
// start an escape stays as it is.
std::string PercentDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so "%4" at the end is copied unchanged. "%2F" gives 2
    // * 16 + 15 = 47, the character "/".
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The body of a JSON request as an object: "null" (no parameters) gives an empty one.
std::optional<Json::Value> BodyParams(const std::string& body) {
  if (body.empty()) return Json::Value(Json::objectValue);
  auto value = ParseJson(body);
  // nullopt stands for a body that is not usable, which callers answer as a bad request; an empty
  // object is a valid call without parameters.
  if (!value) return std::nullopt;
  if (value->isNull()) return Json::Value(Json::objectValue);
  if (!value->isObject()) return std::nullopt;
  return value;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char above 127 may have.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

std::int64_t Router::SystemMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

EnvelopeKind EnvelopeForPath(const std::string& path) {
  return StartsWith(path, std::string(p::kRoomApiPrefix)) ? EnvelopeKind::kRoom
                                                          : EnvelopeKind::kMain;
}

void Router::Add(RouteTable& table, std::string_view host, std::string_view path, Route route) {
  // Host names are stored in lower case and looked up the same way, so their case does not matter.
  // Adding the same path and host again replaces the earlier route.
  table[std::string(path)][LowerCase(host)] = std::move(route);
}

void Router::AddJson(std::string_view host, std::string_view path, JsonHandler handler, Runs runs) {
  Add(exact_, host, path, Route{Kind::kJson, std::move(handler), {}, runs});
}

void Router::AddJsonPrefix(std::string_view host, std::string_view prefix, JsonHandler handler,
                           Runs runs) {
  Add(prefixes_, host, prefix, Route{Kind::kJson, std::move(handler), {}, runs});
}

void Router::AddLegacyMethod(std::string_view host, std::string_view method, JsonHandler handler) {
  // Every method of a host sets this same route again, which changes nothing; the handlers are
  // told apart in legacy_methods_. The route keeps the default Runs, so legacy methods run on the
  // service thread.
  Add(exact_, host, p::kLegacyPath, Route{Kind::kLegacy, {}, {}});
  legacy_methods_[{LowerCase(host), std::string(method)}] = std::move(handler);
}

void Router::AddRaw(std::string_view host, std::string_view prefix, RawHandler handler, Runs runs) {
  Add(prefixes_, host, prefix, Route{Kind::kRaw, {}, std::move(handler), runs});
}

const Router::RoutesByHost* Router::Match(const std::string& path, std::string* tail) const {
  // An exact match leaves *tail untouched, so callers pass in an empty string.
  if (auto it = exact_.find(path); it != exact_.end()) return &it->second;
  // The prefixes that match a path are prefixes of one another, so the longest of them is the
  // greatest: the first match from the end of the ordered table.
  for (auto it = prefixes_.rbegin(); it != prefixes_.rend(); ++it) {
    if (StartsWith(path, it->first)) {
      *tail = path.substr(it->first.size());
      return &it->second;
    }
  }
  return nullptr;
}

const Router::Route* Router::Find(const HttpRequest& request, std::string* tail) const {
  const RoutesByHost* routes = Match(request.Path(), tail);
  if (!routes) return nullptr;
  // Nothing here at all, or the path of another host.
  auto route = routes->find(LowerCase(request.host));
  return route == routes->end() ? nullptr : &route->second;
}

Router::Runs Router::WhereRuns(const HttpRequest& request) const {
  std::string tail;
  const Route* route = Find(request, &tail);
  // A request without a route needs no endpoint state, only the fixed "not found" answer, so any
  // thread may give it.
  return route ? route->runs : Runs::kAnyThread;
}

HttpResponse Router::Handle(const HttpRequest& request) const {
  const std::string path = request.Path();
  std::string tail;
  const Route* route = Find(request, &tail);
  if (!route) return NotFoundResponse();
  if (route->kind == Kind::kRaw) return route->raw(request);
  try {
    // The host is lowered again because the keys of legacy_methods_ hold it in lower case.
    if (route->kind == Kind::kLegacy) return HandleLegacy(request, LowerCase(request.host));
    return HandleJson(request, path, route->json, tail);
  } catch (const std::exception& e) {
    // A store failure must still reach the client as an answer it can read.
    std::cerr << "talvo-service: " << path << " failed: " << e.what() << std::endl;
    return EnvelopeResponse(EnvelopeForPath(path), Reply::Fail(p::kCodeInternal, p::kMsgInternal));
  }
}

HttpResponse Router::HandleJson(const HttpRequest& request, const std::string& path,
                                const JsonHandler& handler, const std::string& tail) const {
  const EnvelopeKind kind = EnvelopeForPath(path);
  if (!CheckRequestDigest(request, p::kAppSigningKey)) {
    return EnvelopeResponse(kind, Reply::Fail(p::kCodeSignatureRefused, p::kMsgSignatureRefused));
  }
  // The digest covers neither body nor path, but it does cover the time: an old request sent
  // again is refused.
  if (!IsFreshClientTime(request.Header(std::string(p::kHeaderClientTime)), now_ms_())) {
    return EnvelopeResponse(kind, Reply::Fail(p::kCodeStaleRequest, p::kMsgStaleRequest));
  }
  // The body is parsed only after the digest and the time have been accepted.
  auto params = BodyParams(request.body);
  if (!params) return EnvelopeResponse(kind, Reply::Fail(p::kCodeBadRequest, p::kMsgBadRequest));
  // ApiCall refers to the request and to the local params, so a handler must not keep the call
  // beyond its return.
  return EnvelopeResponse(kind, handler(ApiCall{request, *params, PercentDecode(tail),
                                                request.Header(std::string(p::kHeaderAccessToken))}));
}

HttpResponse Router::HandleLegacy(const HttpRequest& request, const std::string& host) const {
  const LegacyForm form = ParseLegacyForm(request.body);
  if (!CheckLegacySignature(form, p::kLegacySigningSecret)) {
    return EnvelopeResponse(EnvelopeKind::kMain,
                            Reply::Fail(p::kCodeSignatureRefused, p::kMsgSignatureRefused));
  }
  std::optional<Json::Value> params;
  // A missing field, broken Base64 and a body that is no JSON object all leave params empty and
  // share the one bad-request answer below.
  if (auto it = form.find(std::string(p::kFormRequest)); it != form.end()) {
    if (auto json = Base64Decode(it->second)) params = BodyParams(*json);
  }
  if (!params) {
    return EnvelopeResponse(EnvelopeKind::kMain, Reply::Fail(p::kCodeBadRequest, p::kMsgBadRequest));
  }
  auto method = form.find(std::string(p::kFormMethod));
  // A form without a method field ends up at end() just like an unknown method, so both get the
  // same "not available" reply. The host is part of the key: a method added for one host is not
  // found through another.
  auto handler = method == form.end() ? legacy_methods_.end()
                                      : legacy_methods_.find({host, method->second});
  if (handler == legacy_methods_.end()) {
    return EnvelopeResponse(EnvelopeKind::kMain,
                            Reply::Fail(p::kCodeNotAvailable, p::kMsgNotAvailable));
  }
  const std::string access_token = TextParam(*params, p::kFormAccessToken);
  return EnvelopeResponse(EnvelopeKind::kMain,
                          handler->second(ApiCall{request, *params, {}, access_token}));
}

}  // namespace talvo::service
