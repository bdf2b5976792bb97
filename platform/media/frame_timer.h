// A 20 ms tick on a PulseLoop's thread, from a kernel interval timer so that ticks stay 20 ms
// apart on average however late one runs; the clock of the ends that are not devices (tones,
// files, silence, no output). Made and destroyed with the loop's lock held; no tick runs after
// the destructor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/media/pulse_loop.h"

struct pa_io_event;

namespace media {

class FrameTimer {
 public:
  // A loop that fell behind catches up this many ticks at once and skips the rest.
  static constexpr std::uint64_t kMaxCatchUpTicks = 5;

  // Null when the kernel refuses the timer.
  static std::unique_ptr<FrameTimer> Start(PulseLoop& loop, std::function<void()> on_tick);
  ~FrameTimer();
  FrameTimer(const FrameTimer&) = delete;
  FrameTimer& operator=(const FrameTimer&) = delete;

 private:
  FrameTimer(PulseLoop& loop, std::function<void()> on_tick) : loop_(loop), on_tick_(std::move(on_tick)) {}

  PulseLoop& loop_;
  std::function<void()> on_tick_;
  int fd_ = -1;
  pa_io_event* event_ = nullptr;
};

}  // namespace media
