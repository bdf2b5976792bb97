// Records what the transport hands to a request's completion, for tests to wait on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace talvo_test {

struct HttpCompletionRecorder {
  std::mutex mutex;
  std::condition_variable done;
  int calls = 0;
  bool result = false;
  int response_code = 0;
  std::string content;
  std::thread::id thread;

  // Matches nim_http_request_completed_cb; user_data is the recorder.
  static void OnCompleted(const void* user_data, bool result, int response_code,
                          const char* content) {
    auto* self = static_cast<HttpCompletionRecorder*>(const_cast<void*>(user_data));
    std::lock_guard<std::mutex> lock(self->mutex);
    ++self->calls;
    self->result = result;
    self->response_code = response_code;
    self->content = content ? content : "";
    self->thread = std::this_thread::get_id();
    self->done.notify_all();
  }

  bool WaitForCall(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(mutex);
    return done.wait_for(lock, timeout, [this] { return calls > 0; });
  }
};

}  // namespace talvo_test
