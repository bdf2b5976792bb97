#include "service/line_writer.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

namespace talvo::service {
namespace {

constexpr std::chrono::milliseconds kGathering{1};

}  // namespace

LineWriter::LineWriter(int fd) : fd_(fd), thread_([this] { Run(); }) {}

LineWriter::~LineWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void LineWriter::Write(std::string_view line) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    // The writer sleeps only when nothing is pending and it is not gathering: other lines ride
    // along with what is pending or are picked up at the end of the gathering.
    wake = pending_.empty() && !gathering_;
    pending_.append(line);
    ++handed_;
  }
  if (wake) changed_.notify_all();
}

void LineWriter::Flush() {
  std::unique_lock lock(mutex_);
  const std::uint64_t target = handed_;
  changed_.wait(lock, [&] { return written_ >= target; });
}

void LineWriter::Run() {
  std::string batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
    if (pending_.empty()) return;  // stopping with nothing left
    batch.clear();
    batch.swap(pending_);
    const std::uint64_t lines = handed_;
    lock.unlock();
    WriteAll(batch);
    lock.lock();
    written_ = lines;
    changed_.notify_all();
    // Lines come one a request: while they come, the writer gathers them for a while rather
    // than being woken for each one.
    gathering_ = true;
    changed_.wait_for(lock, kGathering, [&] { return stopping_; });
    gathering_ = false;
  }
}

void LineWriter::WriteAll(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to write (closed): the lines are lost as a plain write loses them
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace talvo::service
