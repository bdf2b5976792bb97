// A hand-driven stand-in for a client's link thread (wslink::LinkEnv): a clock that moves only
// when the test says so, and links whose opening, messages and failures the test scripts. Lets
// a client's timing (time-outs, heartbeat, back-off) be checked to the millisecond.
#pragma once

#include <json/json.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/wslink/link_env.h"

namespace talvo_test {

class FakeLinkEnv : public wslink::LinkEnv {
 public:
  // One link the session asked for.
  struct Link {
    wslink::LinkTarget target;
    wslink::LinkEvents* events = nullptr;
    std::vector<std::string> sent;
    bool closed_by_owner = false;
    bool ended = false;  // closed by either side

    void Open() { events->OnLinkOpen(); }
    void Receive(const std::string& text) { events->OnLinkMessage(text); }
    void Fail(int code) {
      ended = true;
      events->OnLinkClosed(code);
    }
    bool usable() const { return !ended && !closed_by_owner; }
    // The sent frames, parsed.
    std::vector<Json::Value> SentFrames() const {
      std::vector<Json::Value> frames;
      for (const std::string& text : sent) {
        Json::Value frame;
        Json::Reader().parse(text, frame);
        frames.push_back(frame);
      }
      return frames;
    }
    Json::Value LastSent() const { return SentFrames().back(); }
  };

  TimerId StartTimer(int delay_ms, std::function<void()> task) override {
    const TimerId id = next_timer_++;
    timers_[id] = {now_ms_ + delay_ms, std::move(task)};
    return id;
  }

  void CancelTimer(TimerId timer) override { timers_.erase(timer); }

  std::unique_ptr<wslink::LinkTransport> Connect(const wslink::LinkTarget& target,
                                                  wslink::LinkEvents& events) override {
    auto link = std::make_shared<Link>();
    link->target = target;
    link->events = &events;
    links_.push_back(link);
    connect_times_.push_back(now_ms_);
    return std::make_unique<Transport>(link);
  }

  // Moves the clock forward by `ms`, running every timer that falls due on the way, in order.
  void Advance(long long ms) {
    const long long target = now_ms_ + ms;
    for (;;) {
      auto next = timers_.end();
      for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.due <= target &&
            (next == timers_.end() || it->second.due < next->second.due)) {
          next = it;
        }
      }
      if (next == timers_.end()) break;
      now_ms_ = next->second.due;
      auto task = std::move(next->second.task);
      timers_.erase(next);
      task();
    }
    now_ms_ = target;
  }

  long long now_ms() const { return now_ms_; }
  std::size_t pending_timers() const { return timers_.size(); }
  const std::vector<std::shared_ptr<Link>>& links() const { return links_; }
  Link& last_link() { return *links_.back(); }
  // When each link was asked for, in clock time.
  const std::vector<long long>& connect_times() const { return connect_times_; }

 private:
  struct Timer {
    long long due = 0;
    std::function<void()> task;
  };

  class Transport : public wslink::LinkTransport {
   public:
    explicit Transport(std::shared_ptr<Link> link) : link_(std::move(link)) {}
    ~Transport() override {
      link_->closed_by_owner = true;
      link_->ended = true;
    }
    void Send(const std::string& text) override {
      if (!link_->ended) link_->sent.push_back(text);
    }

   private:
    std::shared_ptr<Link> link_;
  };

  long long now_ms_ = 0;
  TimerId next_timer_ = 1;
  std::map<TimerId, Timer> timers_;
  std::vector<std::shared_ptr<Link>> links_;
  std::vector<long long> connect_times_;
};

}  // namespace talvo_test
