// The SDK's HTTP transport: libcurl's multi interface driven by one thread of its own.
//
// Connections (and their TLS sessions) stay in the multi handle's pool and are reused by
// later requests to the same host. Every host is sent to the service address of the SDK's
// configuration and TLS is always verified, against the configured certificate when there
// is one (the certificates read once per thread, trust_store.h); the configuration may also
// bound every request's time-out. The configuration is
// read when the thread starts (nim_http_init, or the first post after a stop) and holds until
// it stops. Each request's completion runs exactly once on the transport's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/nim/c_api/nim_export.h"
#include "platform/nim/sdk/config/service_config.h"
#include "platform/nim/sdk/http/http_request.h"

namespace nim_sdk::http {

class TrustStore;

class NIM_SDK_SHARED HttpTransport {
 public:
  // The process-wide transport of the SDK (shared by libnim through this library).
  static HttpTransport& Instance();

  HttpTransport();
  ~HttpTransport();
  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;

  // Starts the thread; a Post() starts it too when it is not running.
  void Start();
  // Ends every request still queued or running with a transport failure (on the
  // transport's thread) and stops the thread. It waits for that thread, so it must not be
  // called from a completion.
  void Stop();

  // Takes the request over; returns its id (> 0).
  int Post(std::unique_ptr<HttpRequest> request);

  // The id of the request posted as number `sequence` (counting from 0): always positive,
  // also once the count has gone past the range of int, since callers read 0 as "not taken".
  static int RequestId(uint32_t sequence);

 private:
  struct Transfer;

  void Run();
  void StartLocked();
  void AddPending(void* multi, const ServiceConfig& config, const TrustStore& trust);
  void FinishTransfer(void* multi, void* easy, int curl_code);

  std::mutex mutex_;
  std::deque<std::unique_ptr<HttpRequest>> pending_;
  std::thread thread_;
  void* multi_ = nullptr;   // CURLM*, owned by the running thread
  bool stopping_ = false;   // a Stop() is under way; nothing starts until it is done
  bool silent_stop_ = false;  // at process exit: drop what is left without calling back
  std::atomic<uint32_t> posted_{0};
  // Transfers under way; touched by the transport's thread only.
  std::map<void*, std::unique_ptr<Transfer>> active_;
};

}  // namespace nim_sdk::http
