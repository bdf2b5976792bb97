// What the API tests share: a recorder of toasts and a reply recorder to wait on. The
// stand-in UI thread, where toasts are shown, is ui_thread_fixture.h.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/reply_callback.h"
#include "api/toast.h"
#include "app/threads.h"
#include "ui_thread_fixture.h"

// The stand-in UI thread is the one the program posts to.
static_assert(kThreadUI == talvo_test::kUiThreadId);

namespace talvo_test {

// Collects the toasts shown (text, duration and whether on the UI thread) while it lives.
class ToastRecorder {
 public:
  struct Toast {
    std::wstring text;
    int duration_ms = 0;
    bool on_ui_thread = false;
  };

  ToastRecorder() {
    SetToastPresenter([this](const std::wstring& text, int duration_ms) {
      std::lock_guard<std::mutex> lock(mutex_);
      toasts_.push_back({text, duration_ms, TestUiThread::IsCurrent()});
      shown_.notify_all();
    });
  }
  ~ToastRecorder() { SetToastPresenter(nullptr); }

  // Waits until `count` toasts have been shown; false after the time-out.
  bool WaitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return shown_.wait_for(lock, timeout, [&] { return toasts_.size() >= count; });
  }

  // Every toast posted so far, once the UI thread has run what was queued before this call.
  std::vector<Toast> Flush() {
    std::mutex done_mutex;
    std::condition_variable done;
    bool ran = false;
    PostTask(kThreadUI, [&] {
      std::lock_guard<std::mutex> lock(done_mutex);
      ran = true;
      done.notify_all();
    });
    std::unique_lock<std::mutex> lock(done_mutex);
    done.wait_for(lock, std::chrono::seconds(10), [&] { return ran; });
    std::lock_guard<std::mutex> toasts_lock(mutex_);
    return toasts_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable shown_;
  std::vector<Toast> toasts_;
};

// A ReplyCallback that records its call.
class ReplyRecorder {
 public:
  ReplyCallback Callback() {
    return [this](bool ok, int response_code, const std::string& reply) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++calls_;
      ok_ = ok;
      response_code_ = response_code;
      reply_ = reply;
      thread_ = std::this_thread::get_id();
      done_.notify_all();
    };
  }

  bool Wait(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return done_.wait_for(lock, timeout, [this] { return calls_ > 0; });
  }

  int calls() { std::lock_guard<std::mutex> lock(mutex_); return calls_; }
  bool ok() { std::lock_guard<std::mutex> lock(mutex_); return ok_; }
  int response_code() { std::lock_guard<std::mutex> lock(mutex_); return response_code_; }
  std::string reply() { std::lock_guard<std::mutex> lock(mutex_); return reply_; }
  std::thread::id thread() { std::lock_guard<std::mutex> lock(mutex_); return thread_; }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  int calls_ = 0;
  bool ok_ = false;
  int response_code_ = 0;
  std::string reply_;
  std::thread::id thread_;
};

}  // namespace talvo_test
