#include "service/voice/short_slice.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace talvo::service::voice {
namespace {

// The kernel's sched_attr (not every C library declares it).
struct SchedAttr {
  std::uint32_t size = sizeof(SchedAttr);
  std::uint32_t policy = SCHED_OTHER;
  std::uint64_t flags = 0;
  std::int32_t nice = 0;
  std::uint32_t priority = 0;
  std::uint64_t runtime_ns = 0;
  std::uint64_t deadline_ns = 0;
  std::uint64_t period_ns = 0;
  std::uint32_t util_min = 0;
  std::uint32_t util_max = 0;
};

// A packet's work is tens of microseconds: the shortest slice the fair scheduler grants.
constexpr std::uint64_t kShortSliceNs = 100'000;

}  // namespace

std::string AskShortSlice() {
  SchedAttr attr;
  errno = 0;
  attr.nice = getpriority(PRIO_PROCESS, 0);
  attr.runtime_ns = kShortSliceNs;
  if (errno == 0 && syscall(SYS_sched_setattr, 0, &attr, 0) == 0) return {};
  return std::strerror(errno);
}

}  // namespace talvo::service::voice
