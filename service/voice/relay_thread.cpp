/*
 * Runs the relay's socket on an event loop with one dedicated thread. Other threads hand it work
 * by posting to that loop, which keeps the socket's state and the session-ended callback on a
 * single thread. Stop closes the socket from within the loop and then waits for the loop to run
 * out of work.
 */
#include "service/voice/relay_thread.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <pthread.h>

#include <atomic>
#include <iostream>
#include <optional>
#include <thread>

#include "service/voice/relay_socket.h"
#include "service/voice/short_slice.h"

namespace talvo::service::voice {

namespace asio = boost::asio;

namespace {

// What ps, top and perf call the thread.
constexpr char kRelayThreadName[] = "voice relay";

// Its wakeups come before the listener's pool busy with page after page.
void AskRelaySlice() {
  // Called on the new thread because the request applies to the calling thread. A refusal is only
  // reported; the relay runs on with its usual slice.
  const std::string refused = AskShortSlice();
  if (!refused.empty()) std::cerr << "talvo-service: voice relay: no short scheduler slice (" + refused + ")\n";
}

}  // namespace

struct RelayThread::Impl {
  Impl(const std::string& host, std::uint16_t port, RelayCore& core)
      : socket(io, host, port, core), thread([this] {
          pthread_setname_np(pthread_self(), kRelayThreadName);
          AskRelaySlice();
          io.run();
        }) {}

  // Member order matters: the socket needs the loop, and the thread comes last because it starts
  // running at once. A failed bind throws before any thread exists.
  asio::io_context io{1};
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work{io.get_executor()};
  RelaySocket socket;
  std::atomic<bool> stopping{false};
  std::thread thread;
};

RelayThread::RelayThread(const std::string& host, std::uint16_t port, RelayCore& core)
    : impl_(std::make_unique<Impl>(host, port, core)) {}

RelayThread::~RelayThread() { Stop(); }

std::uint16_t RelayThread::port() const { return impl_->socket.port(); }

bool RelayThread::Post(std::function<void()> task) {
  if (impl_->stopping.load()) return false;
  asio::post(impl_->io, std::move(task));
  return true;
}

bool RelayThread::OnRelayThread() const { return std::this_thread::get_id() == impl_->thread.get_id(); }

void RelayThread::SetSessionEnded(std::function<void(const EndedSession&)> on_ended) {
  asio::post(impl_->io, [this, on_ended = std::move(on_ended)]() mutable {
    impl_->socket.SetSessionEnded(std::move(on_ended));
  });
}

void RelayThread::Stop() {
  // After the first join the thread is no longer joinable, so the destructor may follow an
  // explicit Stop.
  if (!impl_->thread.joinable()) return;
  impl_->stopping = true;
  asio::post(impl_->io, [this] { impl_->socket.Close(); });
  // The guard keeps run() from returning while the loop is idle. Once it is gone, run() returns
  // after the posted close and the cancelled handlers are done; without the reset, join would wait
  // forever.
  impl_->work.reset();
  impl_->thread.join();
}

}  // namespace talvo::service::voice
