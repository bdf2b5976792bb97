#include "platform/nim/sdk/http/http_transport.h"

#include <curl/curl.h>

#include <cstdio>
#include <limits>
#include <map>
#include <utility>

#include "platform/nim/c_api/nim_http_def.h"
#include "platform/nim/sdk/config/service_config.h"
#include "platform/nim/sdk/http/trust_store.h"

namespace nim_sdk::http {

namespace {

// How long the thread sleeps in the poll when nothing wakes it; only bounds the latency of
// curl's own timers, which the poll honours anyway.
constexpr int kPollTimeoutMs = 1000;

size_t AppendToString(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

size_t AppendToFile(char* data, size_t size, size_t count, void* target) {
  return std::fwrite(data, size, count, static_cast<FILE*>(target)) * size;
}

int FailureCode(CURLcode code) {
  return code == CURLE_OPERATION_TIMEDOUT ? NIM_HTTP_RES_TIMEOUT : NIM_HTTP_RES_CONNECTION_ERROR;
}

void Complete(HttpRequest& request, const HttpResult& result) {
  if (!request.on_complete) return;
  try {
    request.on_complete(result);
  } catch (...) {
    // A throwing completion must not take the transport's thread down with it.
  }
}

}  // namespace

// A request while libcurl works on it: the easy handle and everything it points into.
struct HttpTransport::Transfer {
  explicit Transfer(std::unique_ptr<HttpRequest> r) : request(std::move(r)) {}
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    curl_slist_free_all(connect_to);
    if (file) std::fclose(file);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Sets the easy handle up; false when the request cannot even start.
  bool Prepare(const ServiceConfig& config, const TrustStore& trust) {
    easy = curl_easy_init();
    if (!easy) return false;
    if (!request->download_file.empty()) {
      file = std::fopen(request->download_file.c_str(), "wb");
      if (!file) return false;
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendToFile);
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
    } else {
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendToString);
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, &response);
    }
    curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    if (request->post) {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request->body.data());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request->body.size()));
    }
    for (const std::string& header : request->headers) {
      headers = curl_slist_append(headers, header.c_str());
    }
    // The service answers at once; waiting for "100 Continue" only adds a round trip.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                     EffectiveTimeoutMs(request->timeout_ms, kDefaultTimeoutMs, config));
    if (!config.address.empty()) {
      connect_to = curl_slist_append(nullptr, ("::" + config.address).c_str());
      curl_easy_setopt(easy, CURLOPT_CONNECT_TO, connect_to);
    }
    trust.Apply(easy);
    return true;
  }

  std::unique_ptr<HttpRequest> request;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  curl_slist* connect_to = nullptr;
  FILE* file = nullptr;
  std::string response;
};

HttpTransport& HttpTransport::Instance() {
  static HttpTransport transport;
  return transport;
}

HttpTransport::HttpTransport() { curl_global_init(CURL_GLOBAL_DEFAULT); }

HttpTransport::~HttpTransport() {
  {
    // At process exit the program's own objects may be gone: drop, do not call back.
    std::lock_guard<std::mutex> lock(mutex_);
    silent_stop_ = true;
  }
  Stop();
}

void HttpTransport::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  StartLocked();
}

void HttpTransport::StartLocked() {
  if (thread_.joinable() || stopping_) return;
  thread_ = std::thread([this] { Run(); });
}

void HttpTransport::Stop() {
  std::thread thread;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) return;
    stopping_ = true;
    if (multi_) curl_multi_wakeup(multi_);
    thread = std::move(thread_);
  }
  thread.join();
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = false;
  // A request posted while the thread was ending waits for a new one.
  if (!pending_.empty() && !silent_stop_) StartLocked();
}

int HttpTransport::RequestId(uint32_t sequence) {
  constexpr uint32_t kIds = static_cast<uint32_t>(std::numeric_limits<int>::max());
  return static_cast<int>(sequence % kIds) + 1;
}

int HttpTransport::Post(std::unique_ptr<HttpRequest> request) {
  const int id = RequestId(posted_++);
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.push_back(std::move(request));
  StartLocked();
  if (multi_) curl_multi_wakeup(multi_);
  return id;
}

void HttpTransport::AddPending(void* multi, const ServiceConfig& config, const TrustStore& trust) {
  std::deque<std::unique_ptr<HttpRequest>> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(pending_);
  }
  for (auto& request : batch) {
    auto transfer = std::make_unique<Transfer>(std::move(request));
    if (!transfer->Prepare(config, trust) || curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
      Complete(*transfer->request, {false, NIM_HTTP_RES_CONNECTION_ERROR, ""});
      continue;
    }
    void* key = transfer->easy;
    active_[key] = std::move(transfer);
  }
}

void HttpTransport::FinishTransfer(void* multi, void* easy, int curl_code) {
  auto found = active_.find(easy);
  if (found == active_.end()) return;
  std::unique_ptr<Transfer> transfer = std::move(found->second);
  active_.erase(found);
  curl_multi_remove_handle(multi, easy);
  auto code = static_cast<CURLcode>(curl_code);
  if (transfer->file) {
    // The last buffered bytes reach the file only here: a file that cannot take them (a full
    // disk) fails the download as a write error during the transfer would.
    if (std::fclose(transfer->file) != 0 && code == CURLE_OK) code = CURLE_WRITE_ERROR;
    transfer->file = nullptr;
  }
  HttpResult result;
  if (code == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    result = {true, static_cast<int>(status), std::move(transfer->response)};
  } else {
    result = {false, FailureCode(code), ""};
  }
  Complete(*transfer->request, result);
}

void HttpTransport::Run() {
  // Once for the life of this thread, not per request.
  const ServiceConfig config = LoadServiceConfig();
  const TrustStore trust(config.ca_file);
  CURLM* multi = curl_multi_init();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    multi_ = multi;
  }
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) break;
    }
    AddPending(multi, config, trust);
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg == CURLMSG_DONE) {
        FinishTransfer(multi, message->easy_handle, message->data.result);
      }
    }
    curl_multi_poll(multi, nullptr, 0, kPollTimeoutMs, nullptr);
  }

  // Whatever is left ends as a transport failure, still on this thread.
  std::deque<std::unique_ptr<HttpRequest>> left;
  bool silent = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    left.swap(pending_);
    silent = silent_stop_;
    multi_ = nullptr;
  }
  if (silent) {
    for (auto& [easy, transfer] : active_) transfer->request->on_complete = nullptr;
    for (auto& request : left) request->on_complete = nullptr;
  }
  while (!active_.empty()) FinishTransfer(multi, active_.begin()->first, CURLE_ABORTED_BY_CALLBACK);
  for (auto& request : left) Complete(*request, {false, NIM_HTTP_RES_CONNECTION_ERROR, ""});
  curl_multi_cleanup(multi);
}

}  // namespace nim_sdk::http
