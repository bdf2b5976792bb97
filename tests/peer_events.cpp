#include "peer_events.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include "common/json/json_write.h"

namespace talvo_test {

void Emit(const std::string& name, Json::Value fields) {
  static std::mutex mutex;
  fields["event"] = name;
  // The monotonic clock is the same in every process of the machine: the benchmark compares
  // the times of one peer's send and another's receipt.
  fields["t_us"] = Json::Int64(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
  const std::string line = WriteCompactJson(fields) + "\n";
  std::lock_guard lock(mutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace talvo_test
