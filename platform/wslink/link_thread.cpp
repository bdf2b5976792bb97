/*
 * Runs an Asio loop on a thread of its own and puts timers and links on it. Work from other
 * threads comes in through posting; the timer and link calls touch the shared state without a
 * lock, so they must be made on the loop's thread. Stopping is itself a posted task, so it runs
 * behind what was posted earlier, and then the thread is joined.
 */
#include "platform/wslink/link_thread.h"

#include <chrono>
#include <map>
#include <thread>
#include <utility>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

namespace wslink {

namespace asio = boost::asio;

struct LinkThread::Impl {
  explicit Impl(LinkMakerFactory factory) : make_links(factory) {}

  const LinkMakerFactory make_links;
  asio::io_context io;
  // Without this guard the loop would return as soon as it had nothing to do, and later posts
  // would not run.
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  std::thread thread;
  // Touched on the thread only.
  std::map<TimerId, std::unique_ptr<asio::steady_timer>> timers;
  TimerId next_timer = 1;
  // Made on the thread at its first link; destroyed first, after the thread has ended.
  std::unique_ptr<LinkMaker> links;
};

LinkThread::LinkThread(LinkMakerFactory make_links)
    : impl_(std::make_unique<Impl>(make_links)) {
  // The thread starts only once Impl is complete, and the plain pointer holds because Impl stays
  // in place until the thread has been joined.
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

LinkThread::~LinkThread() {
  // After an explicit Stop the thread is no longer joinable, so it is not stopped twice.
  if (impl_->thread.joinable()) Stop(nullptr);
}

void LinkThread::Post(std::function<void()> task) { asio::post(impl_->io, std::move(task)); }

void LinkThread::Stop(std::function<void()> last) {
  asio::post(impl_->io, [impl = impl_.get(), last = std::move(last)] {
    if (last) last();
    // Cleared here because the timers belong to this thread; their tasks do not run any more.
    impl->timers.clear();
    impl->io.stop();
  });
  impl_->thread.join();
}

bool LinkThread::IsCurrentThread() const {
  return std::this_thread::get_id() == impl_->thread.get_id();
}

LinkEnv::TimerId LinkThread::StartTimer(int delay_ms, std::function<void()> task) {
  const TimerId id = impl_->next_timer++;
  auto timer = std::make_unique<asio::steady_timer>(impl_->io, std::chrono::milliseconds(delay_ms));
  // The wait cannot finish before the timer is in the map below, as its handler needs this same
  // thread.
  timer->async_wait([impl = impl_.get(), id, task = std::move(task)](boost::system::error_code ec) {
    if (ec) return;
    // A timer cancelled after it had expired still comes here without an error.
    if (impl->timers.erase(id) == 0) return;
    // The timer has left the map by now, so the task may start others, and cancelling its own id
    // does nothing.
    task();
  });
  impl_->timers.emplace(id, std::move(timer));
  return id;
}

void LinkThread::CancelTimer(TimerId timer) {
  auto found = impl_->timers.find(timer);
  if (found == impl_->timers.end()) return;
  found->second->cancel();
  impl_->timers.erase(found);
}

std::unique_ptr<LinkTransport> LinkThread::Connect(const LinkTarget& target, LinkEvents& events) {
  if (!impl_->links) {
    impl_->links = impl_->make_links(impl_->io, [impl = impl_.get()](std::function<void()> task) {
      asio::post(impl->io, std::move(task));
    });
  }
  return impl_->links->Connect(target, events);
}

}  // namespace wslink
