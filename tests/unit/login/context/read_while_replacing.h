// Runs `replace` once on a second thread while this thread calls `read` over and over, until
// the writer has finished and at least `min_reads` reads were made. `read` returns false for
// a read that saw a torn or mixed value; the result is the number of such reads.
#pragma once

#include <atomic>
#include <thread>

template <typename Replace, typename Read>
int ReadWhileReplacing(Replace replace, Read read, int min_reads = 100) {
  std::atomic<bool> done{false};
  std::thread writer([&] {
    replace();
    done = true;
  });
  int bad_reads = 0;
  for (int reads = 0; !done || reads < min_reads; ++reads) {
    if (!read()) ++bad_reads;
  }
  writer.join();
  return bad_reads;
}
