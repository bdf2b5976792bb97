// The test driver's entry when it is preloaded into the program (LD_PRELOAD): as the
// program makes its Qt application, the driver starts listening at the socket the test named
// in the environment; without that variable it stays out of the way. It stops as the process
// exits, before the program's own statics go. Nothing of this is in the program.
#include <unistd.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

#include "protocol.h"
#include "server/driver.h"

namespace {

talvo_driver::Driver* g_driver = nullptr;  // never destroyed: queued work may refer to it
pid_t g_owner = 0;                         // a forked child has no driver threads to stop

void StopDriver() {
  if (g_driver && ::getpid() == g_owner) g_driver->Stop();
}

void StartDriver() {
  const char* path = std::getenv(talvo_driver::kSocketEnv);
  if (!path || !*path || g_driver) return;
  g_driver = new talvo_driver::Driver;
  g_owner = ::getpid();
  std::string error;
  if (!g_driver->Start(path, &error)) {
    std::fprintf(stderr, "talvo test driver: %s\n", error.c_str());
    return;
  }
  std::atexit(StopDriver);
}

}  // namespace

// Runs in the application's constructor, on the UI thread.
Q_COREAPP_STARTUP_FUNCTION(StartDriver)
