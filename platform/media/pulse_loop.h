// PulseAudio's threaded main loop: one thread that runs the sound server connection, the
// device streams, the media timer and the relay socket of one media engine. Everything the
// engine keeps is guarded by the loop's lock: its callbacks run with the lock held, and a
// caller on another thread takes it with Locked.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

struct pa_threaded_mainloop;
struct pa_mainloop_api;

namespace media {

class PulseLoop {
 public:
  // Null when the loop cannot be made or started.
  static std::unique_ptr<PulseLoop> Start();
  // Stops the thread; never call it on the loop's thread or with the lock held.
  ~PulseLoop();
  PulseLoop(const PulseLoop&) = delete;
  PulseLoop& operator=(const PulseLoop&) = delete;

  pa_mainloop_api* api() const;
  pa_threaded_mainloop* get() const { return loop_; }
  bool InLoopThread() const;

  // Wakes every WaitUntil (lock held).
  void Signal();
  // With the lock held and off the loop's thread: waits until `done` holds, or `timeout`
  // has passed; true when it held. Whatever may change `done` calls Signal.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  class Locked {
   public:
    explicit Locked(const PulseLoop& loop);
    ~Locked();
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };

 private:
  explicit PulseLoop(pa_threaded_mainloop* loop) : loop_(loop) {}
  pa_threaded_mainloop* loop_;
};

}  // namespace media
