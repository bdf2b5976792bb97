// The desktop's notification area as the driver stands in for it. The program asks Qt whether a
// notification area exists (QSystemTrayIcon::isSystemTrayAvailable); inside the program the
// driver answers for Qt (the preloaded library's definition comes first) once a test has said
// whether one is there, and forwards to Qt's own answer until then. The program's tray icons are
// the application's children named "talvo_tray_icon"; a click on one is reported the way the
// desktop reports it. UI thread only, except the presence flag.
#pragma once

#include <QJsonArray>
#include <QString>

namespace talvo_driver {

enum class TrayPresence { kDesktop, kPresent, kAbsent };
void SetTrayPresence(TrayPresence presence);

// The shown icons, oldest first: {"tooltip", "visible"} each.
QJsonArray TrayIcons();
// Reports a click ("left", "double", "context" or "middle") on shown icon `index`.
QString ClickTrayIcon(int index, const QString& click);

}  // namespace talvo_driver
