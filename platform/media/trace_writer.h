// The media trace: one JSON line per frame that is captured for sending, arrives from the relay
// (into its stream's jitter buffer) or is played out, with its CLOCK_MONOTONIC time in
// microseconds, its stream number and media timestamp, so that the latency from one client's
// capture to another's play-out can be measured, and the jitter buffer's share of it.
//   {"event":"capture","t_us":123,"stream":7,"ts":960}
//   {"event":"arrive","t_us":234,"stream":7,"ts":960}
//   {"event":"play","t_us":456,"stream":7,"ts":960}
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace media {

std::int64_t MonotonicMicros();

class TraceWriter {
 public:
  enum class Event { kCapture, kArrive, kPlay };

  // Null with *error set when the file cannot be made.
  static std::unique_ptr<TraceWriter> Create(const std::string& path, std::string* error);
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  void Write(Event event, std::int64_t t_us, std::uint32_t stream, std::uint32_t timestamp);

 private:
  explicit TraceWriter(std::FILE* file) : file_(file) {}
  std::FILE* file_;
};

}  // namespace media
