/*
 * Lists and clicks the program's tray icons, and replaces Qt's check for a notification area.
 * Listing and clicking both work from the same fresh search for shown icons, so an index means the
 * same in both as long as no icon appears or hides in between. The replaced check follows a single
 * atomic flag, which starts out deferring to Qt.
 */
#include "server/tray_area.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QList>
#include <QSystemTrayIcon>

#include <atomic>

#include "protocol.h"

namespace talvo_driver {

namespace {

constexpr char kTrayIconObjectName[] = "talvo_tray_icon";

std::atomic<TrayPresence> presence{TrayPresence::kDesktop};

QList<QSystemTrayIcon*> ShownIcons() {
  // Stays empty when no application exists yet.
  QList<QSystemTrayIcon*> shown;
  if (!QCoreApplication::instance()) return shown;
  for (QSystemTrayIcon* icon : QCoreApplication::instance()->findChildren<QSystemTrayIcon*>(
           kTrayIconObjectName, Qt::FindDirectChildrenOnly)) {
    if (icon->isVisible()) shown.append(icon);
  }
  return shown;
}

}  // namespace

void SetTrayPresence(TrayPresence value) { presence = value; }

QJsonArray TrayIcons() {
  QJsonArray icons;
  for (QSystemTrayIcon* icon : ShownIcons()) {
    icons.append(QJsonObject{{key::kTooltip, icon->toolTip()}, {key::kVisible, icon->isVisible()}});
  }
  return icons;
}

QString ClickTrayIcon(int index, const QString& click) {
  const QList<QSystemTrayIcon*> icons = ShownIcons();
  // The index counts shown icons only: if the first of two is hidden, 0 means the second.
  if (index < 0 || index >= icons.size()) return QStringLiteral("no shown tray icon %1").arg(index);
  QSystemTrayIcon::ActivationReason reason;
  if (click == QLatin1String(tray::kLeft)) reason = QSystemTrayIcon::Trigger;
  else if (click == QLatin1String(tray::kDouble)) reason = QSystemTrayIcon::DoubleClick;
  else if (click == QLatin1String(tray::kContext)) reason = QSystemTrayIcon::Context;
  else if (click == QLatin1String(tray::kMiddle)) reason = QSystemTrayIcon::MiddleClick;
  else return QStringLiteral("no click \"%1\"").arg(click);
  icons[index]->activated(reason);  // emits the icon's signal
  return QString();
}

}  // namespace talvo_driver

// Answers for Qt while a test says whether a notification area exists.
bool QSystemTrayIcon::isSystemTrayAvailable() {
  switch (talvo_driver::presence.load()) {
    case talvo_driver::TrayPresence::kPresent: return true;
    case talvo_driver::TrayPresence::kAbsent: return false;
    case talvo_driver::TrayPresence::kDesktop: break;
  }
  using QtAnswer = bool (*)();
  // RTLD_NEXT looks past this library to the next definition, Qt's own; calling the function by
  // name would come back here. The mangled name must match exactly. The lookup runs once, and if
  // it finds nothing the answer is false.
  static const auto qt_answer = reinterpret_cast<QtAnswer>(
      ::dlsym(RTLD_NEXT, "_ZN15QSystemTrayIcon21isSystemTrayAvailableEv"));
  return qt_answer && qt_answer();
}
