#include "server/driver.h"

#include <QAccessible>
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
  // The driver looks at the program as assistive tools do: with Qt's accessibility on, the
  // toolkit describes its painted controls (their stand-ins) in Qt's object model. Turned on
  // at once, so a window shown before the loop first turns (a box at start-up) is recorded with
  // its texts.
  QAccessible::setActive(true);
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
