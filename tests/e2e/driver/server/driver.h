// The driver inside a program: the recorder of shown windows and the benchmarks' probe on the
// application, the command handler and its socket server. Created and started on the UI thread once the application
// exists; stopped from any thread. What it hands to the UI thread refers to it, so it must
// outlive the application's event loop (the preloaded driver is never destroyed).
#pragma once

#include <memory>
#include <string>

#include "server/command_handler.h"
#include "server/line_server.h"
#include "server/ui_invoker.h"

namespace talvo_driver {

class ShownRecorder;
class UiProbe;

class Driver {
 public:
  Driver() = default;
  ~Driver() { Stop(); }
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  bool Start(const std::string& socket_path, std::string* error);
  // Ends every wait on the UI thread, then the socket threads.
  void Stop();

 private:
  ShownRecorder* recorder_ = nullptr;  // owned by the application
  UiProbe* probe_ = nullptr;           // owned by the application
  UiInvoker invoker_;
  std::unique_ptr<CommandHandler> handler_;
  LineServer server_;
};

}  // namespace talvo_driver
