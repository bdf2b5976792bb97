// A client's own thread for its links: an Asio loop that runs the client, its timers and its
// links. Calls from the program are posted into it.
#pragma once

#include <functional>
#include <memory>

#include "platform/wslink/link_env.h"

namespace boost::asio {
class io_context;
}  // namespace boost::asio

namespace wslink {

// Makes the links of one LinkThread; called on that thread only.
class LinkMaker {
 public:
  virtual ~LinkMaker() = default;
  virtual std::unique_ptr<LinkTransport> Connect(const LinkTarget& target, LinkEvents& events) = 0;
};

// Runs a task on a LinkThread after those posted before it; callable from any thread.
using LinkPoster = std::function<void(std::function<void()>)>;

// Makes a thread's LinkMaker at its first link, on the thread: `io` is the thread's loop. The
// maker is destroyed once the thread has ended, before the loop is.
using LinkMakerFactory = std::unique_ptr<LinkMaker> (*)(boost::asio::io_context& io,
                                                        LinkPoster post);

class LinkThread : public LinkEnv {
 public:
  explicit LinkThread(LinkMakerFactory make_links);
  // Stops the thread when it still runs.
  ~LinkThread() override;
  LinkThread(const LinkThread&) = delete;
  LinkThread& operator=(const LinkThread&) = delete;

  // Runs `task` on the thread, in posting order.
  void Post(std::function<void()> task);
  // Runs `last` on the thread, then ends the loop (what is still pending is dropped) and waits
  // for the thread. Must not be called on the thread itself.
  void Stop(std::function<void()> last);
  bool IsCurrentThread() const;

  TimerId StartTimer(int delay_ms, std::function<void()> task) override;
  void CancelTimer(TimerId timer) override;
  std::unique_ptr<LinkTransport> Connect(const LinkTarget& target, LinkEvents& events) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wslink
