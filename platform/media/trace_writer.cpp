/*
 * Appends media events to a file as JSON lines and supplies the monotonic clock value for their
 * times. Create opens the file and hands it to the writer, whose destructor closes it. Write reads
 * no clock itself: the caller passes the time in.
 */
#include "platform/media/trace_writer.h"

#include <time.h>

#include <cinttypes>

namespace media {

namespace {

const char* Name(TraceWriter::Event event) {
  switch (event) {
    case TraceWriter::Event::kCapture:
      return "capture";
    case TraceWriter::Event::kArrive:
      return "arrive";
    case TraceWriter::Event::kPlay:
      return "play";
  }
  return "";
}

}  // namespace

std::int64_t MonotonicMicros() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Seconds are widened before multiplying, so a narrow time_t cannot overflow; 2 s and 345678999
  // ns give 2345678.
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

std::unique_ptr<TraceWriter> TraceWriter::Create(const std::string& path, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (!file) {
    *error = "trace file " + path + " cannot be opened";
    return nullptr;
  }
  return std::unique_ptr<TraceWriter>(new TraceWriter(file));
}

TraceWriter::~TraceWriter() { std::fclose(file_); }

void TraceWriter::Write(Event event, std::int64_t t_us, std::uint32_t stream, std::uint32_t timestamp) {
  std::fprintf(file_, "{\"event\":\"%s\",\"t_us\":%" PRId64 ",\"stream\":%" PRIu32 ",\"ts\":%" PRIu32 "}\n",
               Name(event), t_us, stream, timestamp);
  // Line by line, so a reader sees whole lines while the engine runs.
  std::fflush(file_);
}

}  // namespace media
