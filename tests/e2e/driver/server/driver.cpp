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
  // from the loop's first turn: while the application is still being made there is no platform
  // to turn it on in; the commands the driver answers come after it.
  QMetaObject::invokeMethod(app, [] { QAccessible::setActive(true); }, Qt::QueuedConnection);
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
