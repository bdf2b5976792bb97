#include "peer_events.h"

#include <cstdio>
#include <mutex>

#include "common/json/json_write.h"

namespace talvo_test {

void Emit(const std::string& name, Json::Value fields) {
  static std::mutex mutex;
  fields["event"] = name;
  const std::string line = WriteCompactJson(fields) + "\n";
  std::lock_guard lock(mutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace talvo_test
