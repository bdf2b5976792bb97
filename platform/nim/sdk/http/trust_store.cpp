#include "platform/nim/sdk/http/trust_store.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace nim_sdk::http {

namespace {

// libcurl's callback for a new connection's TLS context.
CURLcode UseStore(CURL*, void* ssl_ctx, void* store) {
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_ctx), static_cast<X509_STORE*>(store));
  return CURLE_OK;
}

}  // namespace

void TrustStore::Free::operator()(x509_store_st* store) const { X509_STORE_free(store); }

TrustStore::TrustStore(const std::string& ca_file) : ca_file_(ca_file) {
  const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
  const char* file = !ca_file.empty() ? ca_file.c_str() : curl->cainfo;
  const char* folder = curl->capath;
  std::unique_ptr<X509_STORE, Free> store(X509_STORE_new());
  if (!store || !file) return;
  if (!X509_STORE_load_file(store.get(), file)) return;
  if (folder && !X509_STORE_load_path(store.get(), folder)) return;
  // The chain rules libcurl sets on the store it makes for a connection.
  X509_STORE_set_flags(store.get(), X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
  store_ = std::move(store);
}

TrustStore::~TrustStore() = default;

void TrustStore::Apply(CURL* easy) const {
  if (store_ && curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, UseStore) == CURLE_OK) {
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, store_.get());
    // Nothing read per connection: the context gets the store above.
    curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    return;
  }
  if (!ca_file_.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, ca_file_.c_str());
}

}  // namespace nim_sdk::http
