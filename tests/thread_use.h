// What this process's threads cost: their ids, time on a CPU and wake-ups (Linux /proc).
#pragma once

#include <dirent.h>

#include <fstream>
#include <set>
#include <string>

namespace talvo_test {

inline std::set<std::string> ThreadIds() {
  std::set<std::string> ids;
  if (DIR* dir = ::opendir("/proc/self/task")) {
    while (dirent* entry = ::readdir(dir)) {
      if (entry->d_name[0] != '.') ids.insert(entry->d_name);
    }
    ::closedir(dir);
  }
  return ids;
}

struct ThreadUse {
  double cpu_seconds = 0;  // on a CPU, in user and kernel mode
  long switches = 0;       // switched to: each wait it woke from, each time it was put off a CPU
};

inline ThreadUse UseOf(const std::set<std::string>& ids) {
  ThreadUse use;
  for (const std::string& id : ids) {
    const std::string task = "/proc/self/task/" + id + "/";
    std::ifstream sched(task + "schedstat");
    double run_ns = 0;
    if (sched >> run_ns) use.cpu_seconds += run_ns / 1e9;
    std::ifstream status(task + "status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:")) {
        use.switches += std::stol(line.substr(line.find(':') + 1));
      }
    }
  }
  return use;
}

}  // namespace talvo_test
