/*
 * Lets a test follow and steer a run through environment variables: one hook reports a shown
 * window in a file, the other tells the caller where a crash is wanted.
 */
#include "app/test_hooks.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/app_constants.h"
#include "platform/base/string_util.h"

namespace shell_test_hooks {

void NotifyWindowShown(const std::wstring& what, const std::wstring& detail) {
  const char* path = std::getenv(app_names::kTestReadyFile);
  if (!path || !*path) return;
  // The temporary file lies beside the target, so the rename stays within one directory.
  const std::string temp = std::string(path) + ".tmp";
  {
    // The inner block closes the stream, and so flushes it, before the rename.
    std::ofstream out(temp, std::ios::trunc);
    out << getpid() << "\n" << nbase::WideToUTF8(what) << "\n" << nbase::WideToUTF8(detail) << "\n";
  }
  std::rename(temp.c_str(), path);  // readers never see half a file
}

CrashPoint RequestedCrashPoint() {
  const char* at = std::getenv(app_names::kTestCrashAt);
  if (!at) return CrashPoint::kNone;
  const std::string value = at;
  if (value == "startup") return CrashPoint::kStartup;
  if (value == "loop") return CrashPoint::kLoop;
  return CrashPoint::kNone;
}

void CrashNow() {
  *static_cast<volatile int*>(nullptr) = 1;
  // Keeps the noreturn promise should the write above not end the process.
  std::abort();
}

}  // namespace shell_test_hooks
