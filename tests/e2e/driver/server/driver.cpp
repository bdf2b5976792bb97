#include "server/driver.h"

#include <QCoreApplication>

#include "server/shown_recorder.h"
#include "server/ui_probe.h"

namespace talvo_driver {

bool Driver::Start(const std::string& socket_path, std::string* error) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    *error = "no application to drive";
    return false;
  }
  recorder_ = new ShownRecorder(app);
  app->installEventFilter(recorder_);
  probe_ = new UiProbe(app);
  app->installEventFilter(probe_);
  handler_ = std::make_unique<CommandHandler>(&invoker_, recorder_, probe_);
  return server_.Start(socket_path, [this](const std::string& line) { return handler_->HandleLine(line); }, error);
}

void Driver::Stop() {
  invoker_.Stop();
  server_.Stop();
}

}  // namespace talvo_driver
