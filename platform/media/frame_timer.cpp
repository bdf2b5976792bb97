/*
 * Turns a periodic kernel timer into callbacks on the PulseAudio loop. Start creates and arms the
 * descriptor, then registers it with the loop, whose handler reads how many periods have passed
 * and runs the callback that often, up to a bound.
 */
#include "platform/media/frame_timer.h"

#include <pulse/mainloop-api.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>

#include "platform/media/media_constants.h"

namespace media {

std::unique_ptr<FrameTimer> FrameTimer::Start(PulseLoop& loop, std::function<void()> on_tick) {
  // Owned from here on, so each early return below lets the destructor release what exists.
  std::unique_ptr<FrameTimer> timer(new FrameTimer(loop, std::move(on_tick)));
  timer->fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timer->fd_ < 0) return nullptr;
  const itimerspec every{{0, kFrameMs * 1000000L}, {0, kFrameMs * 1000000L}};
  if (timerfd_settime(timer->fd_, 0, &every, nullptr) < 0) return nullptr;
  timer->event_ = loop.api()->io_new(
      loop.api(), timer->fd_, PA_IO_EVENT_INPUT,
      [](pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* userdata) {
        std::uint64_t expirations = 0;
        if (read(fd, &expirations, sizeof expirations) != sizeof expirations) return;
        auto* self = static_cast<FrameTimer*>(userdata);
        // Eight expirations give five ticks; the other three are dropped.
        for (std::uint64_t i = 0; i < std::min(expirations, kMaxCatchUpTicks); ++i) self->on_tick_();
      },
      timer.get());
  if (!timer->event_) return nullptr;
  return timer;
}

FrameTimer::~FrameTimer() {
  if (event_) loop_.api()->io_free(event_);
  if (fd_ >= 0) close(fd_);
}

}  // namespace media
