// GlobalManager::RunAfterFirstPaint: an application-wide event filter that waits for the first
// paint of any widget and then queues the task behind it.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <utility>

#include "platform/ui/core/global_manager.h"
#include "platform/ui/internal/qt_bridge.h"

namespace ui {

namespace {

class FirstPaintWatcher : public QObject {
 public:
  explicit FirstPaintWatcher(std::function<void()> task) : QObject(QCoreApplication::instance()), task_(std::move(task)) {
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || !task_ || !watched->isWidgetType()) return false;
    QCoreApplication::instance()->removeEventFilter(this);
    // Queued: the paint that is starting, and the rest of its window's, come first.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [task = std::move(task_)] { task(); }, Qt::QueuedConnection);
    task_ = nullptr;
    deleteLater();
    return false;
  }

 private:
  std::function<void()> task_;
};

}  // namespace

void GlobalManager::RunAfterFirstPaint(std::function<void()> task) {
  internal::EnsureApplication();
  new FirstPaintWatcher(std::move(task));  // parented to the application, deletes itself
}

}  // namespace ui
