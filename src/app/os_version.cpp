/*
 * Turns the kernel release reported by uname into one comparable number, and such a number into
 * display text.
 */
#include "app/os_version.h"

#include <sys/utsname.h>

#include <atomic>
#include <cstdio>

#include "platform/base/string_util.h"

int ParseKernelRelease(const std::string& release) {
  int major = 0;
  int minor = 0;
  // The minor must stay below 100 or it would spill into the major: 5.100 would give 600, the same
  // as 6.0.
  if (std::sscanf(release.c_str(), "%d.%d", &major, &minor) != 2 || major < 0 || minor < 0 ||
      minor >= 100) {
    return -1;
  }
  return major * 100 + minor;
}

int GetOSVersion() {
  // A negative value means nothing is cached; failures are not stored, so the next call asks uname
  // again.
  static std::atomic<int> cached{-1};
  int version = cached.load();
  if (version >= 0) return version;
  struct utsname name {};
  if (::uname(&name) != 0) return -1;
  version = ParseKernelRelease(name.release);
  if (version >= 0) cached.store(version);
  return version;
}

std::string FormatOSVersion(int version) {
  if (version < 0) return nbase::StringPrintf("[%d]", version);
  return nbase::StringPrintf("Linux %d.%d", version / 100, version % 100);
}

std::string GetOSVersionString() { return FormatOSVersion(GetOSVersion()); }
