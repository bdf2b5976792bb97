// The SDK's own thread for the IM link: an Asio loop that runs the client session, its timers
// and its links. Calls from the program are posted into it.
#pragma once

#include <functional>
#include <memory>

#include "platform/nim/sdk/link/link_env.h"

namespace nim_sdk {

class LinkThread : public LinkEnv {
 public:
  LinkThread();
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

}  // namespace nim_sdk
