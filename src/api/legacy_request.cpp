/*
 * Builds and posts signed requests for the legacy method API. The constructor fills two stores:
 * the outer form and the JSON parameters, to which callers add their own. BuildBody then folds the
 * parameters into the form, signs the form and joins it into one string, which SendLegacyRequest
 * posts as it stands. Parameters must therefore be complete before the body is built.
 */
#include "api/legacy_request.h"

#include <set>

#include "api/api_constants.h"
#include "api/api_hosts.h"
#include "api/sha1.h"
#include "api/transport_post.h"
#include "app/os_version.h"
#include "app/text_util.h"
#include "app/time_text.h"
#include "common/json/json_write.h"
#include "login/context/app_context.h"

namespace ap = api_protocol;

LegacyRequest::LegacyRequest(const std::string& method) {
  form[ap::kFormMethod] = method;
  form[ap::kFormPlatform] = ap::kLegacyPlatform;
  form[ap::kFormTimespan] = GetTimeStampString();
  form[ap::kFormScreen] = "";
  form[ap::kFormDeviceModel] = Base64Encode(ap::kLegacyDeviceModel);
  form[ap::kFormSoftVersion] = ap::kLegacySoftVersion;
  form[ap::kFormSysVersion] = GetOSVersionString();

  // One copy of the account supplies both tokens, so they belong together. Callers' AddParam calls
  // come later and can replace these common values.
  const AccountInfo account = AppContext::GetInstance()->GetAccountInfo();
  AddParam(ap::kLegacyParamPageSize, ap::kLegacyPageSize);
  AddParam(ap::kLegacyParamPlatform, ap::kLegacyPlatform);
  AddParam(ap::kLegacyParamChannel, ap::kChannel);
  AddParam(ap::kLegacyParamVnum, ap::kLegacySoftVersion);
  AddParam(ap::kLegacyParamBundleId, ap::kLegacyBundleId);
  AddParam(ap::kLegacyParamUdid, GetUuid());
  AddParam(ap::kLegacyParamToken, account.token);
  AddParam(ap::kLegacyParamAccessToken, account.accessToken);
}

void LegacyRequest::AddParam(const std::string& key, const std::string& value) {
  params[key] = value;
}

std::string LegacyRequest::BuildBody() {
  // Must come before Sign, which covers the encoded parameters too.
  form[ap::kFormRequest] = Base64Encode(WriteCompactJson(params));
  form[ap::kFormSignature] = Sign();
  return FormEncode();
}

std::string LegacyRequest::Sign() const {
  // The set sorts and drops duplicates: form values "b", "a", "b" with secret "s" are hashed as
  // "abs".
  std::set<std::string> values = {ap::kLegacySigningSecret};
  for (const auto& [key, value] : form) {
    // A body built twice must not sign its own earlier signature.
    if (key != ap::kFormSignature) values.insert(value);
  }
  std::string signed_text;
  for (const std::string& value : values) signed_text += value;
  return Sha1Hex(signed_text);
}

std::string LegacyRequest::FormEncode() const {
  std::string body;
  for (const auto& [key, value] : form) body += key + "=" + value + "&";
  // Drops the last separator: "a=1&b=2&" becomes "a=1&b=2".
  if (!body.empty()) body.pop_back();
  return body;
}

void SendLegacyRequest(const char* body, int length, const ReplyCallback& callback) {
  // A null body or a length of zero or less gives an empty text.
  const std::string text(body ? body : "", body && length > 0 ? length : 0);
  PostToTransport(GetLegacyApiUrl(), &text, callback, [](nim_http::HttpRequestHandle handle) {
    nim_http::SetRequestMethodAsPost(handle);
    nim_http::AddRequestHeader(handle, ap::kHeaderContentType, ap::kLegacyFormContentType);
    nim_http::AddRequestHeader(handle, ap::kHeaderConnection, ap::kKeepAlive);
    nim_http::AddRequestHeader(handle, ap::kHeaderCharset, ap::kUtf8);
  });
}
