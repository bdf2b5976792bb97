// A small libcurl client for the service's e2e tests: signs requests the way the program
// does (digest headers, legacy form signature), resolves every talvo.example host to the
// service and trusts only its certificate.
#pragma once

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <json/json.h>
#include <openssl/evp.h>

#include "e2e/service_fixture.h"
#include "service/protocol.h"

namespace talvo_test {

inline std::string HexDigest(const EVP_MD* md, const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, md, nullptr);
  std::string hex;
  char two[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

inline std::string Base64(const std::string& raw) {
  std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(raw.data()),
                                static_cast<int>(raw.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

inline std::string CompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

struct HttpResult {
  CURLcode curl = CURLE_OK;
  long status = 0;
  std::string body;
  long new_connections = 0;
  Json::Value json;  // the parsed body (null when it is not JSON)
};

class SignedClient {
 public:
  SignedClient(const ServiceFixture& service, std::string signing_key)
      : service_(service), key_(std::move(signing_key)), curl_(curl_easy_init()) {
    namespace p = talvo::service::protocol;
    for (std::string_view host : {p::kPassportHost, p::kTradeHost, p::kRoomHost, p::kContentHost,
                                  p::kLegacyHost, p::kImageHost}) {
      resolve_ = curl_slist_append(
          resolve_, (std::string(host) + ":" + std::to_string(service.port()) + ":127.0.0.1").c_str());
    }
  }
  ~SignedClient() {
    curl_slist_free_all(resolve_);
    curl_easy_cleanup(curl_);
  }

  // The fourteen headers of the main API, "X-Authorization" computed over the first twelve
  // and the signing key.
  std::vector<std::pair<std::string, std::string>> SignedHeaders(const std::string& access_token) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    std::vector<std::pair<std::string, std::string>> headers = {
        {"Content-Type", "application/json; charset=utf-8"},
        {"X-Requested-With", "XMLHttpRequest"},
        {"X-Vnum", "4.0.1"},
        {"X-Channel", "qelm"},
        {"X-Device", "Windows"},
        {"X-Udid", "e2e-device"},
        {"X-Client-Time", std::to_string(seconds * 1000)},
        {"X-Pub-Key", "PHP"},
        {"X-Signature", "PHP"},
        {"X-BundleId", "pc.kestrune.talvo"},
        {"X-SoftVersion", "87"},
        {"X-AccessToken", access_token.empty() ? "null" : access_token},
    };
    std::string text = "{";
    for (const auto& [name, value] : headers) text += "\"" + name + "\":\"" + value + "\",";
    text += "\"X-AppKey\":\"" + key_ + "\"}";
    headers.emplace_back("X-Authorization", HexDigest(EVP_md5(), text));
    headers.emplace_back("X-Equipment", "Microsoft");
    return headers;
  }

  // "X-AccessToken" as the program sends it before login.
  static constexpr const char* kNoAccessToken = "null";

  // Without an access token the request is signed as the program of the account it names as
  // its own ("token", "fromToken" or "fromUser") would sign it: with the access token of that
  // account's latest login through any SignedClient ("null" when there was none).
  HttpResult Post(const std::string& host, const std::string& path, const Json::Value& params,
                  const std::string& access_token = "") {
    HttpResult result = Perform("https://" + host + Port() + path,
                                params.isNull() ? "null" : CompactJson(params),
                                SignedHeaders(access_token.empty() ? OwnAccessToken(params)
                                                                   : access_token),
                                true);
    NoteLogin(result.json);
    return result;
  }

  // The access token of the session token's latest login ("" when none was seen).
  static std::string AccessTokenOf(const std::string& session_token) {
    std::lock_guard lock(logins_mutex());
    auto it = logins().find(session_token);
    return it == logins().end() ? std::string() : it->second;
  }

  HttpResult PostRaw(const std::string& host, const std::string& path, const std::string& body,
                     const std::vector<std::pair<std::string, std::string>>& headers) {
    return Perform("https://" + host + Port() + path, body, headers, true);
  }

  HttpResult Get(const std::string& url) { return Perform(url, "", {}, false); }
  // A signed GET without a body, as the room-information request is made.
  HttpResult SignedGet(const std::string& host, const std::string& path) {
    return Perform("https://" + host + Port() + path, "", SignedHeaders(""), false);
  }

  // The session token a password login of a demo account is given ("" when it fails).
  std::string SessionToken(const std::string& mobile) {
    namespace p = talvo::service::protocol;
    Json::Value params(Json::objectValue);
    params["mobile"] = mobile;
    params["password"] = HexDigest(EVP_md5(), ServiceFixture::kDemoPassword);
    const HttpResult login =
        Post(std::string(p::kPassportHost), std::string(p::kPathLogin), params);
    return login.json["result"]["token"].asString();
  }

  // The legacy form body, signed with `secret`.
  static std::string LegacyBody(const std::string& method, const Json::Value& params,
                                const std::string& secret) {
    std::map<std::string, std::string> form = {
        {"method", method},
        {"platform", "windows"},
        {"timespan", "133500000000000"},
        {"screen", ""},
        {"device_model", Base64("Microsoft")},
        {"soft_version", "80"},
        {"sys_version", "Windows 10"},
        {"request", Base64(CompactJson(params))},
    };
    std::set<std::string> values{secret};
    for (const auto& [key, value] : form) values.insert(value);
    std::string joined;
    for (const auto& value : values) joined += value;
    form["signature"] = HexDigest(EVP_sha1(), joined);
    std::string body;
    for (const auto& [key, value] : form) body += key + "=" + value + "&";
    body.pop_back();
    return body;
  }

  std::string Port() const { return ":" + std::to_string(service_.port()); }
  // How long curl waits for "100 Continue" before it sends a body anyway.
  void set_expect_timeout_ms(long ms) { expect_timeout_ms_ = ms; }

 private:
  static std::map<std::string, std::string>& logins() {
    static std::map<std::string, std::string> tokens;
    return tokens;
  }
  static std::mutex& logins_mutex() {
    static std::mutex mutex;
    return mutex;
  }
  // A login reply: its session token now goes with its access token.
  static void NoteLogin(const Json::Value& reply) {
    if (!reply.isObject() || !reply["result"].isObject()) return;
    const Json::Value& result = reply["result"];
    if (!result["token"].isString() || !result["accessToken"].isString()) return;
    std::lock_guard lock(logins_mutex());
    logins()[result["token"].asString()] = result["accessToken"].asString();
  }
  static std::string OwnAccessToken(const Json::Value& params) {
    if (!params.isObject()) return kNoAccessToken;
    for (const char* key : {"token", "fromToken", "fromUser"}) {
      if (!params[key].isString()) continue;
      const std::string access = AccessTokenOf(params[key].asString());
      if (!access.empty()) return access;
    }
    return kNoAccessToken;
  }

  static size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
  }

  HttpResult Perform(const std::string& url, const std::string& body,
                     const std::vector<std::pair<std::string, std::string>>& headers, bool post) {
    HttpResult result;
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers) {
      list = curl_slist_append(list, (name + ": " + value).c_str());
    }
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_RESOLVE, resolve_);
    curl_easy_setopt(curl_, CURLOPT_CAINFO, service_.cert_path().c_str());
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, 20000L);
    curl_easy_setopt(curl_, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl_, CURLOPT_EXPECT_100_TIMEOUT_MS, expect_timeout_ms_);
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &SignedClient::Collect);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &result.body);
    if (post) {
      curl_easy_setopt(curl_, CURLOPT_POST, 1L);
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    } else {
      curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
    }
    result.curl = curl_easy_perform(curl_);
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_getinfo(curl_, CURLINFO_NUM_CONNECTS, &result.new_connections);
    curl_slist_free_all(list);
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, nullptr);
    Json::CharReaderBuilder reader;
    std::string errors;
    std::istringstream in(result.body);
    if (!Json::parseFromStream(reader, in, &result.json, &errors)) result.json = Json::Value();
    return result;
  }

  const ServiceFixture& service_;
  std::string key_;
  CURL* curl_;
  curl_slist* resolve_ = nullptr;
  long expect_timeout_ms_ = 1000;
};

}  // namespace talvo_test
