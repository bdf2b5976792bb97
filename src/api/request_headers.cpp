/*
 * Builds and signs the header set sent with a request. AddRequestHeaders gathers the device id,
 * the current time and the access token, BuildRequestHeaders lays them out and digests them, and
 * the result goes onto the request without the signing key. The order of the list is part of the
 * signature, since BuildDigestText writes the headers as they come.
 */
#include "api/request_headers.h"

#include <chrono>

#include "api/api_constants.h"
#include "api/user_token.h"
#include "app/app_constants.h"
#include "app/config/settings.h"
#include "app/text_util.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"

namespace ap = api_protocol;

std::vector<HeaderField> BuildRequestHeaders(const std::string& udid,
                                             const std::string& client_time,
                                             const std::string& access_token) {
  std::vector<HeaderField> headers = {
      {ap::kHeaderContentType, ap::kJsonContentType},
      {ap::kHeaderRequestedWith, ap::kRequestedWith},
      {ap::kHeaderVnum, ap::kVnum},
      {ap::kHeaderChannel, ap::kChannel},
      {ap::kHeaderDevice, ap::kDevice},
      {ap::kHeaderUdid, udid},
      {ap::kHeaderClientTime, client_time},
      {ap::kHeaderPubKey, ap::kPubKey},
      {ap::kHeaderSignature, ap::kSignature},
      {ap::kHeaderBundleId, ap::kBundleId},
      {ap::kHeaderSoftVersion, ap::kSoftVersion},
      {ap::kHeaderAccessToken, access_token},
      {ap::kHeaderAppKey, ap::kSigningKey},
  };
  // Runs while the list ends with the signing key, so the key is digested but kEquipment, added
  // afterwards, is not. Moving either line changes the signature.
  headers.emplace_back(ap::kHeaderAuthorization, GetMd5(BuildDigestText(headers)));
  headers.emplace_back(ap::kHeaderEquipment, ap::kEquipment);
  return headers;
}

std::string BuildDigestText(const std::vector<HeaderField>& headers) {
  std::string text = "{";
  for (const auto& [name, value] : headers) {
    text += "\"" + name + "\":\"" + value + "\",";
  }
  // Drops the last comma; the size check keeps the opening brace when there are no headers, giving
  // "{}".
  if (text.size() > 1) text.pop_back();
  text += "}";
  return text;
}

// 1700000000 gives "1700000000000".
std::string ClientTimeText(int64_t unix_seconds) { return std::to_string(unix_seconds * 1000); }

std::string CurrentClientTime() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return ClientTimeText(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

std::string GetDeviceId() {
  return AppContext::GetInstance()->EnsureUdid([] {
    const std::string stored = nbase::WideToUTF8(ReadGlobalConfig(app_names::kUdid));
    return stored.empty() ? GetUuid() : stored;
  });
}

void AddRequestHeaders(nim_http::HttpRequestHandle request) {
  for (const auto& [name, value] :
       BuildRequestHeaders(GetDeviceId(), CurrentClientTime(), GetAccessToken())) {
    // The key serves only as input to the digest; it does not go out with the request.
    if (name == ap::kHeaderAppKey) continue;
    nim_http::AddRequestHeader(request, name, value);
  }
}
