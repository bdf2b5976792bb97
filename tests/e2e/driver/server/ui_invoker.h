// Runs work on the program's UI thread (Qt's main thread) from the driver's socket threads and
// waits for its answer. The wait ends early when the driver stops (the program is exiting) or
// when the UI thread drops the work (its application went away), and is bounded besides.
#pragma once

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace talvo_driver {

class UiInvoker {
 public:
  explicit UiInvoker(std::chrono::milliseconds bound = std::chrono::seconds(30));

  // The work's answer, or nullopt with `error` set. What the work touches must outlive it: it
  // may run after a wait that gave up. `allowance` lengthens this one wait beyond the bound.
  std::optional<QJsonObject> Run(std::function<QJsonObject()> work, QString* error,
                                 std::chrono::milliseconds allowance = {});
  // Wakes every wait; later runs fail at once.
  void Stop();

  struct State;

 private:
  const std::chrono::milliseconds bound_;
  std::shared_ptr<State> state_;  // shared with the queued work, which may outlive the invoker
};

}  // namespace talvo_driver
