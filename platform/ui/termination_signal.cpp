/*
 * Carries signals to the UI loop through a pipe: the handler writes one byte, and a socket
 * notifier reads it and runs the stored callback.
 */
#include "platform/ui/termination_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>
#include <memory>

namespace ui {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler only writes the signal number into a pipe (async-signal-safe); the UI loop
// watches the pipe's other end.
int g_pipe[2] = {-1, -1};

void OnSignal(int sig) {
  // The handler may interrupt code that has yet to check errno after its own call.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(sig);
  [[maybe_unused]] ssize_t n = write(g_pipe[1], &byte, 1);
  errno = saved;
}

struct Watcher {
  std::unique_ptr<QSocketNotifier> notifier;
  std::function<void(int)> callback;
};

Watcher& TheWatcher() {
  static Watcher watcher;
  return watcher;
}

}  // namespace

void WatchTerminationSignals(std::function<void(int)> on_signal) {
  Watcher& w = TheWatcher();
  w.callback = std::move(on_signal);
  // The pipe is created once and kept after a stop. Being non-blocking, it lets the read loop end
  // when drained and keeps the handler from hanging on a full pipe.
  if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  if (!w.notifier) {
    w.notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(w.notifier.get(), &QSocketNotifier::activated, [] {
      unsigned char byte = 0;
      while (read(g_pipe[0], &byte, 1) == 1) {
        if (TheWatcher().callback) TheWatcher().callback(byte);
      }
    });
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : kSignals) sigaction(sig, &action, nullptr);
}

void StopWatchingTerminationSignals() {
  // Handlers go first, before the notifier that serves them.
  for (int sig : kSignals) signal(sig, SIG_DFL);
  Watcher& w = TheWatcher();
  w.notifier.reset();
  w.callback = nullptr;
}

}  // namespace ui
