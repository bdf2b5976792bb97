/*
 * Posts work to the application object's thread and blocks the caller until it is answered,
 * dropped, stopped or out of time. Each call has its own Outcome, guarded by the mutex in the
 * shared State. The queued closure holds both through shared pointers, so it can still finish
 * after Run has given up.
 */
#include "server/ui_invoker.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <condition_variable>
#include <mutex>

namespace talvo_driver {

// One condition variable serves all calls: a notify wakes every waiter, and each checks its own
// outcome.
struct UiInvoker::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool stopped = false;
};

namespace {

// One call's outcome, filled once: by the work, or by the UI thread dropping it.
struct Outcome {
  bool done = false;
  std::optional<QJsonObject> answer;
  QString error;
};

// Owned by the queued closure: whatever happens to the closure, the caller hears of it.
class Completion {
 public:
  Completion(std::shared_ptr<UiInvoker::State> state, std::shared_ptr<Outcome> outcome)
      : state_(std::move(state)), outcome_(std::move(outcome)) {}
  // Does nothing after an answer, since the first Finish wins.
  ~Completion() { Finish(std::nullopt, QStringLiteral("the UI thread dropped the request")); }
  Completion(const Completion&) = delete;
  Completion& operator=(const Completion&) = delete;

  void Finish(std::optional<QJsonObject> answer, const QString& error) {
    std::lock_guard lock(state_->mutex);
    if (outcome_->done) return;
    outcome_->done = true;
    outcome_->answer = std::move(answer);
    outcome_->error = error;
    state_->changed.notify_all();
  }

 private:
  std::shared_ptr<UiInvoker::State> state_;
  std::shared_ptr<Outcome> outcome_;
};

}  // namespace

UiInvoker::UiInvoker(std::chrono::milliseconds bound) : bound_(bound), state_(std::make_shared<State>()) {}

// Not for the application's own thread: it would wait for a closure that only it can run.
std::optional<QJsonObject> UiInvoker::Run(std::function<QJsonObject()> work, QString* error,
                                          std::chrono::milliseconds allowance) {
  auto outcome = std::make_shared<Outcome>();
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopped) {
      *error = QStringLiteral("the driver is stopping");
      return std::nullopt;
    }
  }
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    *error = QStringLiteral("the program has no application");
    return std::nullopt;
  }
  // Not under the lock: a closure Qt drops at once finishes the outcome from its destructor.
  QMetaObject::invokeMethod(
      app,
      [completion = std::make_shared<Completion>(state_, outcome), work = std::move(work)] {
        // The work runs before Finish takes the lock, so slow work holds up neither other calls
        // nor Stop.
        completion->Finish(work(), QString());
      },
      Qt::QueuedConnection);
  std::unique_lock lock(state_->mutex);
  // A bound of 30 s with an allowance of 5 s waits up to 35 s.
  if (!state_->changed.wait_for(lock, bound_ + allowance, [&] { return outcome->done || state_->stopped; })) {
    *error = QStringLiteral("the UI thread did not answer in time");
    return std::nullopt;
  }
  // Checking done first keeps an answer that arrived before the stop was noticed.
  if (!outcome->done) {
    *error = QStringLiteral("the driver is stopping");
    return std::nullopt;
  }
  if (!outcome->answer) *error = outcome->error;
  return outcome->answer;
}

void UiInvoker::Stop() {
  std::lock_guard lock(state_->mutex);
  state_->stopped = true;
  state_->changed.notify_all();
}

}  // namespace talvo_driver
