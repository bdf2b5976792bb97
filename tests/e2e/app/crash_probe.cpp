// Loaded into the real program by the end-to-end tests (LD_PRELOAD) to crash it at start-up,
// before its UI loop runs: with TALVO_PROBE_CRASH_AT=app_start, a null write as the program's
// Qt application is made. Each copy first waits for the wall clock's second to turn, so a
// crash and the crash of the copy it relaunches never share a dump name. The program itself
// carries no test code for this.
#include <time.h>

#include <QCoreApplication>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kCrashAtEnv[] = "TALVO_PROBE_CRASH_AT";

void WaitForTheNextSecond() {
  timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  const timespec next{now.tv_sec + 1, 0};
  while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &next, nullptr) == EINTR) {
  }
}

}  // namespace

// Outside the unnamed namespace and not inlined, so a dump reader names it. Left out of the
// undefined-behaviour check, so it stays a real fault in the sanitizer build.
// The pointer is read from a volatile, so no optimiser can prove the store undefined.
extern "C" __attribute__((noinline, no_sanitize("undefined"))) void TalvoProbeCrashOnPurpose() {
  int* volatile target = nullptr;
  *static_cast<volatile int*>(target) = 1;
}

namespace {

void CrashIfAsked() {
  const char* at = std::getenv(kCrashAtEnv);
  if (!at || std::strcmp(at, "app_start") != 0) return;
  WaitForTheNextSecond();
  TalvoProbeCrashOnPurpose();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(CrashIfAsked)
