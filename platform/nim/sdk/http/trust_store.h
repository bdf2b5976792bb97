// The certificates the HTTP transport trusts, read once for the transport's thread: the
// configured certificate file (libcurl's own bundle without one) and libcurl's certificate
// folder, the same places libcurl reads for every new connection otherwise. Each connection's
// TLS context takes this store instead, verified as strictly as before: the same certificates,
// the same chain rules; the host name is still checked by libcurl. When the files cannot be
// read, or libcurl's TLS takes no store of ours, connections read them themselves as before
// (and fail as before).
#pragma once

#include <memory>
#include <string>

typedef void CURL;
struct x509_store_st;

namespace nim_sdk::http {

class TrustStore {
 public:
  explicit TrustStore(const std::string& ca_file);
  ~TrustStore();
  TrustStore(const TrustStore&) = delete;
  TrustStore& operator=(const TrustStore&) = delete;

  // Sets up the request's handle to verify its peer against this store.
  void Apply(CURL* easy) const;

 private:
  struct Free {
    void operator()(x509_store_st* store) const;
  };
  std::string ca_file_;
  std::unique_ptr<x509_store_st, Free> store_;
};

}  // namespace nim_sdk::http
