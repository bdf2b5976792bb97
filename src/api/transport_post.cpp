#include "api/transport_post.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/base/no_destructor.h"

namespace {

// The callbacks of the requests handed to the transport and not yet answered. The transport
// gives each request's key back through its completion; a request it drops when the process
// exits never completes, and its callback is freed here instead, with the process's other
// objects, without being called.
class OwedReplies {
 public:
  // Keeps `callback` until its reply; the key goes with the request as its user data.
  const void* Add(const ReplyCallback& callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::uintptr_t key = ++last_key_;
    owed_.emplace(key, callback);
    return reinterpret_cast<const void*>(key);
  }

  // The callback kept under `key`, once; empty when it was taken or dropped before.
  ReplyCallback Take(const void* key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto node = owed_.extract(reinterpret_cast<std::uintptr_t>(key));
    return node.empty() ? ReplyCallback() : std::move(node.mapped());
  }

  // Frees every callback still kept; a reply that comes later finds none.
  void DropAll() {
    std::unordered_map<std::uintptr_t, ReplyCallback> dropped;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      dropped.swap(owed_);
    }
  }

 private:
  std::mutex mutex_;
  std::uintptr_t last_key_ = 0;  // keys are never reused, so a late reply cannot take another's
  std::unordered_map<std::uintptr_t, ReplyCallback> owed_;
};

// Never destroyed: the transport's thread may still complete a request while the process
// exits.
OwedReplies& Owed() {
  static nbase::NoDestructor<OwedReplies> owed;
  return *owed;
}

// Frees what is still owed when the process's objects are torn down.
struct DropOwedAtExit {
  ~DropOwedAtExit() { Owed().DropAll(); }
};

void OnTransportReply(const void* user_data, bool result, int response_code,
                      const char* content) {
  const ReplyCallback callback = Owed().Take(user_data);
  if (callback) callback(result, response_code, content ? content : "");
}

}  // namespace

void PostToTransport(const std::string& url, const std::string* body,
                     const ReplyCallback& callback,
                     const std::function<void(nim_http::HttpRequestHandle)>& configure) {
  static DropOwedAtExit drop_at_exit;
  const void* key = Owed().Add(callback);
  nim_http::HttpRequestHandle request =
      nim_http::CreateRequest(url, body ? body->data() : nullptr, body ? body->size() : 0,
                              &OnTransportReply, key);
  if (!request) return;
  configure(request);
  nim_http::PostRequest(request);
}
