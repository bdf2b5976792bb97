#include "service/router.h"

#include <iostream>

#include "service/auth.h"
#include "service/json_params.h"
#include "service/protocol.h"

namespace talvo::service {
namespace {

namespace p = protocol;

HttpResponse EnvelopeResponse(EnvelopeKind kind, const Reply& reply) {
  return HttpResponse{200, "application/json; charset=utf-8", WriteEnvelope(kind, reply)};
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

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
  if (!value) return std::nullopt;
  if (value->isNull()) return Json::Value(Json::objectValue);
  if (!value->isObject()) return std::nullopt;
  return value;
}

}  // namespace

EnvelopeKind EnvelopeForPath(const std::string& path) {
  return StartsWith(path, std::string(p::kRoomApiPrefix)) ? EnvelopeKind::kRoom
                                                          : EnvelopeKind::kMain;
}

void Router::AddJson(std::string path, JsonHandler handler) {
  json_[std::move(path)] = std::move(handler);
}

void Router::AddJsonPrefix(std::string prefix, JsonHandler handler) {
  json_prefixes_.emplace_back(std::move(prefix), std::move(handler));
}

void Router::AddLegacyMethod(std::string method, JsonHandler handler) {
  legacy_[std::move(method)] = std::move(handler);
}

void Router::AddRaw(std::string prefix, RawHandler handler) {
  raw_.emplace_back(std::move(prefix), std::move(handler));
}

HttpResponse Router::Handle(const HttpRequest& request) const {
  const std::string path = request.Path();
  for (const auto& [prefix, handler] : raw_) {
    if (StartsWith(path, prefix)) return handler(request);
  }
  try {
    if (path == p::kLegacyPath) return HandleLegacy(request);
    return HandleJson(request, path);
  } catch (const std::exception& e) {
    // A store failure must still reach the client as an answer it can read.
    std::cerr << "talvo-service: " << path << " failed: " << e.what() << std::endl;
    return EnvelopeResponse(EnvelopeForPath(path), Reply::Fail(p::kCodeInternal, p::kMsgInternal));
  }
}

HttpResponse Router::HandleJson(const HttpRequest& request, const std::string& path) const {
  const EnvelopeKind kind = EnvelopeForPath(path);
  if (!CheckRequestDigest(request, p::kAppSigningKey)) {
    return EnvelopeResponse(kind, Reply::Fail(p::kCodeSignatureRefused, p::kMsgSignatureRefused));
  }
  auto params = BodyParams(request.body);
  if (!params) return EnvelopeResponse(kind, Reply::Fail(p::kCodeBadRequest, p::kMsgBadRequest));

  if (auto it = json_.find(path); it != json_.end()) {
    return EnvelopeResponse(kind, it->second(ApiCall{request, *params, {}}));
  }
  for (const auto& [prefix, handler] : json_prefixes_) {
    if (StartsWith(path, prefix)) {
      return EnvelopeResponse(kind, handler(ApiCall{request, *params, PercentDecode(path.substr(prefix.size()))}));
    }
  }
  return EnvelopeResponse(kind, Reply::Fail(p::kCodeNotAvailable, p::kMsgNotAvailable));
}

HttpResponse Router::HandleLegacy(const HttpRequest& request) const {
  const LegacyForm form = ParseLegacyForm(request.body);
  if (!CheckLegacySignature(form, p::kLegacySigningSecret)) {
    return EnvelopeResponse(EnvelopeKind::kMain,
                            Reply::Fail(p::kCodeSignatureRefused, p::kMsgSignatureRefused));
  }
  std::optional<Json::Value> params;
  if (auto it = form.find(std::string(p::kFormRequest)); it != form.end()) {
    if (auto json = Base64Decode(it->second)) params = BodyParams(*json);
  }
  if (!params) {
    return EnvelopeResponse(EnvelopeKind::kMain, Reply::Fail(p::kCodeBadRequest, p::kMsgBadRequest));
  }
  auto method = form.find(std::string(p::kFormMethod));
  auto handler = method == form.end() ? legacy_.end() : legacy_.find(method->second);
  if (handler == legacy_.end()) {
    return EnvelopeResponse(EnvelopeKind::kMain,
                            Reply::Fail(p::kCodeNotAvailable, p::kMsgNotAvailable));
  }
  return EnvelopeResponse(EnvelopeKind::kMain, handler->second(ApiCall{request, *params, {}}));
}

}  // namespace talvo::service
