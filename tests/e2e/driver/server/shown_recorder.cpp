/*
 * Watches the application's Show events and notes each toolkit window whose handle is new, taking
 * a toast's text at the same moment. The set of handles decides what is new, and the two arrays
 * keep the order of showing. Every path returns false, so the event still reaches its widget.
 */
#include "server/shown_recorder.h"

#include <QEvent>
#include <QJsonObject>
#include <QWidget>

#include "protocol.h"
#include "server/ui_inspector.h"

namespace talvo_driver {

bool ShownRecorder::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (!IsToolkitWindow(widget)) return false;
  // A window shown again (or re-shown as its flags change) counts once.
  const qulonglong handle = WindowHandleOf(widget);
  if (seen_.contains(handle)) return false;
  seen_.insert(handle);
  shown_.append(QJsonObject{{key::kClass, widget->objectName()},
                            {key::kTitle, widget->windowTitle()},
                            {key::kHandle, static_cast<qint64>(handle)}});
  if (widget->objectName() == QLatin1String(kToastClass)) {
    toasts_.append(ControlText(FindControl(widget, QString::fromLatin1(kToastContent))));
  }
  return false;
}

}  // namespace talvo_driver
