// Log lines written to a file descriptor by a thread of their own, so that a request thread
// never waits for the write: lines are handed over under a short lock and written in the order
// handed, many in one write when they come fast (after a write, the writer gathers lines for a
// millisecond, so that a request does not wake it each time). Every line handed is written
// before the writer is destroyed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace talvo::service {

class LineWriter {
 public:
  explicit LineWriter(int fd);
  ~LineWriter();  // writes what is left, then joins the thread
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Hands over `line` (with its newline); from any thread.
  void Write(std::string_view line);
  // Returns once every line handed before it is written.
  void Flush();

 private:
  void Run();
  void WriteAll(const std::string& text);

  const int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string pending_;
  std::uint64_t handed_ = 0;   // lines handed over
  std::uint64_t written_ = 0;  // of those, lines written
  bool gathering_ = false;  // the writer gathers lines after a write: no wake-up needed
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the rest is made
};

}  // namespace talvo::service
