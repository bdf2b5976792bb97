// The adaptive jitter buffer of one remote stream, on speexdsp's: frames go in as they arrive
// (in any order), and one frame slot comes out every 20 ms. Play-out begins 40 ms after the
// first frame arrived; from there speexdsp moves the delay with the lateness it sees, kept
// within 20..200 ms. A stream silent for a while, or jumping far in time (a new
// publication), starts afresh.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

struct JitterBuffer_;
struct _JitterBufferPacket;

namespace media {

class JitterBuffer {
 public:
  using Clock = std::chrono::steady_clock;

  struct Slot {
    enum class Kind {
      kIdle,   // nothing to play: not started, or the stream went quiet
      kFrame,  // `payload` is the frame for `timestamp`
      kLost,   // the frame is missing: conceal it; `payload` is the next frame when that is
               // here already (its FEC data rebuilds the lost one), else empty
    };
    Kind kind = Kind::kIdle;
    std::uint32_t timestamp = 0;
    std::vector<std::uint8_t> payload;
  };

  JitterBuffer();
  ~JitterBuffer();
  JitterBuffer(const JitterBuffer&) = delete;
  JitterBuffer& operator=(const JitterBuffer&) = delete;

  // `timestamp` in samples; frames are kFrameSamples apart.
  void Put(std::uint32_t timestamp, std::vector<std::uint8_t> payload, Clock::time_point now);
  Slot Next(Clock::time_point now);

  bool playing() const { return playing_; }
  // What waits to be played, in ms.
  int BufferedMs() const;

 private:
  void Restart();
  int Available() const;
  // Takes the next slot from speexdsp into scratch_; its result code.
  int Take(_JitterBufferPacket* taken = nullptr);

  JitterBuffer_* buffer_;
  bool playing_ = false;
  std::optional<Clock::time_point> first_arrival_;
  Clock::time_point last_arrival_{};
  // The payloads put and not yet played, by timestamp, for the FEC look-up of a lost frame.
  std::map<std::uint32_t, std::vector<std::uint8_t>> waiting_;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace media
