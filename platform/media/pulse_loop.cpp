/*
 * Runs a libpulse threaded main loop and adds a wait with a time limit. A caller takes Locked and
 * then calls WaitUntil, which gives the lock up while it sleeps so that callbacks can run; they
 * change the awaited state and call Signal. Other state under the lock may therefore have changed
 * too by the time a wait returns.
 */
#include "platform/media/pulse_loop.h"

#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>
#include <sys/time.h>

namespace media {

std::unique_ptr<PulseLoop> PulseLoop::Start() {
  pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
  if (!loop) return nullptr;
  pa_threaded_mainloop_set_name(loop, "talvo-media");
  if (pa_threaded_mainloop_start(loop) < 0) {
    pa_threaded_mainloop_free(loop);
    return nullptr;
  }
  return std::unique_ptr<PulseLoop>(new PulseLoop(loop));
}

PulseLoop::~PulseLoop() {
  // Stopping joins the thread, so nothing runs on the loop any more when it is freed.
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
}

pa_mainloop_api* PulseLoop::api() const { return pa_threaded_mainloop_get_api(loop_); }

bool PulseLoop::InLoopThread() const { return pa_threaded_mainloop_in_thread(loop_) != 0; }

void PulseLoop::Signal() { pa_threaded_mainloop_signal(loop_, 0); }

bool PulseLoop::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  if (done()) return true;
  // Sleeping here would block the very thread that has to make `done` true.
  if (InLoopThread()) return false;
  struct Deadline {
    PulseLoop* loop;
    bool passed = false;
  } deadline{this};
  timeval when{};
  gettimeofday(&when, nullptr);
  pa_timeval_add(&when, static_cast<pa_usec_t>(timeout.count()) * 1000);
  pa_mainloop_api* loop_api = api();
  // pa_threaded_mainloop_wait has no time limit of its own, so a timer event wakes it: 5000 ms
  // becomes 5,000,000 microseconds from now.
  pa_time_event* event = loop_api->time_new(
      loop_api, &when,
      [](pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata) {
        auto* d = static_cast<Deadline*>(userdata);
        d->passed = true;
        d->loop->Signal();
      },
      &deadline);
  while (!done() && !deadline.passed) pa_threaded_mainloop_wait(loop_);
  // Must go before `deadline` leaves the stack, since the event's callback writes to it.
  loop_api->time_free(event);
  return done();
}

PulseLoop::Locked::Locked(const PulseLoop& loop) : loop_(loop.get()) { pa_threaded_mainloop_lock(loop_); }
PulseLoop::Locked::~Locked() { pa_threaded_mainloop_unlock(loop_); }

}  // namespace media
