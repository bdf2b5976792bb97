// Links made by the TLS engine (libtalvo_tls_link.so beside the program): a link's failure
// reaches the link thread's own loop, and an event the engine passed on is dropped when the
// link is destroyed before it runs.
#include "platform/wslink/tls_link_engine.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "refusing_port.h"

namespace {

using namespace std::chrono_literals;

// What one link reported, and on which thread.
class Recorder final : public wslink::LinkEvents {
 public:
  explicit Recorder(wslink::LinkThread& thread) : thread_(thread) {}
  void OnLinkOpen() override { Add("open"); }
  void OnLinkMessage(const std::string& text) override { Add("message " + text); }
  void OnLinkClosed(int code) override { Add("closed " + std::to_string(code)); }

  bool WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, 10s, [&] { return events_.size() >= count; });
  }
  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  void Add(std::string event) {
    if (!thread_.IsCurrentThread()) event += " (off the link thread)";
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    cv_.notify_all();
  }

  wslink::LinkThread& thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> events_;
};

// Runs `task` on the thread and waits for it.
void RunOn(wslink::LinkThread& thread, std::function<void()> task) {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  thread.Post([&] {
    task();
    std::lock_guard lock(mutex);
    done = true;
    cv.notify_all();
  });
  std::unique_lock lock(mutex);
  ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return done; }));
}

TEST(TlsLinkEngineTest, FailuresReachTheLinkThreadAndADestroyedLinkReportsNothing) {
  talvo_test::RefusingPort refused;
  const wslink::LinkTarget target{"127.0.0.1", std::to_string(refused.port()), "localhost", "/"};
  wslink::LinkThread thread(&wslink::EngineLinks);
  Recorder dropped(thread), kept(thread);
  std::unique_ptr<wslink::LinkTransport> first, second;
  RunOn(thread, [&] {
    first = thread.Connect(target, dropped);
    first.reset();
    second = thread.Connect(target, kept);
  });
  ASSERT_TRUE(kept.WaitFor(1));
  // Whatever the engine passed on before that has run on the thread by now.
  RunOn(thread, [&] { second.reset(); });
  EXPECT_EQ(kept.events(), std::vector<std::string>{"closed " + std::to_string(wslink::kFailLinkFailed)});
  EXPECT_TRUE(dropped.events().empty());
  thread.Stop(nullptr);
}

// A poster that only queues what the engine hands it, for the test to run when it chooses.
class HeldTasks {
 public:
  wslink::LinkPoster Poster() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      cv_.notify_all();
    };
  }
  bool WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, 10s, [&] { return tasks_.size() >= count; });
  }
  void RunAll() {
    std::deque<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
};

// Events record themselves here; the link is not on a LinkThread.
class Events final : public wslink::LinkEvents {
 public:
  void OnLinkOpen() override { events.push_back("open"); }
  void OnLinkMessage(const std::string& text) override { events.push_back("message " + text); }
  void OnLinkClosed(int code) override { events.push_back("closed " + std::to_string(code)); }
  std::vector<std::string> events;
};

TEST(TlsLinkEngineTest, AnEventPassedOnRunsOnlyWhileItsLinkLives) {
  struct Case {
    bool destroy_first;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {false, {"closed " + std::to_string(wslink::kFailLinkFailed)}},
      {true, {}},
  };
  talvo_test::RefusingPort refused;
  const wslink::LinkTarget target{"127.0.0.1", std::to_string(refused.port()), "localhost", "/"};
  for (const Case& c : cases) {
    boost::asio::io_context unused;
    HeldTasks held;
    std::unique_ptr<wslink::LinkMaker> engine = wslink::EngineLinks(unused, held.Poster());
    Events events;
    std::unique_ptr<wslink::LinkTransport> link = engine->Connect(target, events);
    ASSERT_TRUE(held.WaitFor(1));  // the refusal, passed on
    if (c.destroy_first) link.reset();
    held.RunAll();
    EXPECT_EQ(events.events, c.expected) << c.destroy_first;
    link.reset();
    engine.reset();
    held.RunAll();
    EXPECT_EQ(events.events, c.expected) << c.destroy_first;
  }
}

}  // namespace
