// The service's checks of signed requests, on requests of any content: the main and room APIs'
// MD5 digest over the signed headers and the client's time, the legacy form API's SHA-1 form
// signature, and the parameters each then reads (JSON body, Base64 "request" field, the path's
// percent-encoded tail). The input is lines: host, target, then the signed headers' values,
// then the body; its first byte says whether the request is signed right, in which case it
// must reach its handler whatever else it holds.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <json/value.h>

#include "fuzz/fuzz_target.h"
#include "service/auth.h"
#include "service/envelope.h"
#include "service/json_params.h"
#include "service/protocol.h"
#include "service/router.h"

namespace {

namespace p = talvo::service::protocol;
using talvo::service::ApiCall;
using talvo::service::HttpRequest;
using talvo::service::Reply;

constexpr std::int64_t kNowMs = 1'800'000'000'000;

bool g_reached = false;

Reply Reached(const ApiCall& call) {
  g_reached = true;
  talvo::service::TextParam(call.params, "roomId");
  talvo::service::IntParam(call.params, "page", 0);
  talvo::service::CharacterCount(call.path_tail);
  return Reply::Ok();
}

const talvo::service::Router& TheRouter() {
  static const talvo::service::Router* router = [] {
    auto* r = new talvo::service::Router([] { return kNowMs; });
    r->AddJson(p::kRoomHost, "/room/api/v1/info/open", Reached);
    r->AddJsonPrefix(p::kRoomHost, "/room/api/v1/info/", Reached);
    r->AddLegacyMethod(p::kLegacyHost, "user.info", Reached);
    return r;
  }();
  return *router;
}

std::vector<std::string> Lines(std::string_view text, std::size_t most) {
  std::vector<std::string> lines;
  while (lines.size() + 1 < most) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) break;
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  lines.emplace_back(text);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool sign = data[0] & 1;
  const std::size_t headers = std::size(p::kSignedHeaders);
  std::vector<std::string> lines = Lines(talvo_fuzz::Text(data + 1, size - 1), headers + 3);
  lines.resize(headers + 3);
  HttpRequest request;
  request.method = "POST";
  request.host = lines[0];
  request.target = lines[1];
  for (std::size_t i = 0; i < headers; ++i) {
    if (!lines[2 + i].empty()) request.headers[std::string(p::kSignedHeaders[i])] = lines[2 + i];
  }
  request.body = lines.back();

  g_reached = false;
  const talvo::service::Router& router = TheRouter();
  router.Handle(request);
  if (!sign) return 0;

  // Signed right and fresh: the checks let it through to a handler that reads its parameters.
  request.headers[std::string(p::kHeaderClientTime)] = std::to_string(kNowMs);
  request.headers[std::string(p::kHeaderAuthorization)] = talvo::service::Md5Hex(
      talvo::service::RequestDigestText(request, p::kAppSigningKey));
  if (!talvo::service::CheckRequestDigest(request, p::kAppSigningKey)) std::abort();
  request.host = std::string(p::kRoomHost);
  request.target = "/room/api/v1/info/" + lines[1];
  request.body = "{}";
  g_reached = false;
  router.Handle(request);
  const bool plain_tail = std::all_of(lines[1].begin(), lines[1].end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
  });
  if (plain_tail && !g_reached) std::abort();

  // The legacy form, signed right over whatever fields it holds.
  talvo::service::LegacyForm form = talvo::service::ParseLegacyForm(lines.back());
  form.erase("signature");
  if (talvo::service::LegacySignature(form, p::kLegacySigningSecret) !=
      talvo::service::LegacySignature(talvo::service::ParseLegacyForm(lines.back()),
                                      p::kLegacySigningSecret))
    std::abort();  // the signature field never counts in the signature
  for (const auto& [key, value] : form) talvo::service::Base64Decode(value);
  return 0;
}
