// Answers one request line of the protocol (README.md): parses it on the socket thread, runs
// the command on the UI thread and returns the answer line. Requests are taken one at a time,
// whatever connection they come on.
#pragma once

#include <QJsonObject>

#include <mutex>
#include <string>

#include "server/ui_invoker.h"

namespace talvo_driver {

class ShownRecorder;
class UiProbe;

class CommandHandler {
 public:
  // The recorder lives on the UI thread and outlives the handler's work.
  CommandHandler(UiInvoker* invoker, const ShownRecorder* recorder, UiProbe* probe)
      : invoker_(invoker), recorder_(recorder), probe_(probe) {}

  std::string HandleLine(const std::string& line);

 private:
  // On the UI thread: the answer's fields, or {"error": ...}.
  // In a batch, double clicks are delivered without turning Qt's loop after them.
  QJsonObject Execute(const QJsonObject& request, bool in_batch = false) const;

  UiInvoker* invoker_;
  const ShownRecorder* recorder_;
  UiProbe* probe_;
  std::mutex one_at_a_time_;
};

}  // namespace talvo_driver
