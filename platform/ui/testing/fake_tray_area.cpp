/*
 * Replaces the tray hooks so that trays see a simulated notification area, then reads and clicks
 * their real Qt icons.
 */
#include "platform/ui/testing/fake_tray_area.h"

#include <QSystemTrayIcon>

#include <chrono>

#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/internal/tray_hooks.h"

namespace ui::testing {

FakeTrayArea::FakeTrayArea(bool present) : present_(present) {
  internal::TrayHooks& hooks = internal::GetTrayHooks();
  // Reads present_ at each call, so SetPresent takes effect at the next check.
  hooks.is_available = [this] { return present_; };
  hooks.watch_interval = std::chrono::milliseconds(10);
}

// Empty hooks bring back Qt's own check and drop the lambda that holds this object.
FakeTrayArea::~FakeTrayArea() { internal::GetTrayHooks() = {}; }

std::vector<FakeTrayArea::Icon> FakeTrayArea::Icons() const {
  std::vector<Icon> icons;
  for (const internal::ShownTrayIcon& shown : internal::ShownTrayIcons()) {
    icons.push_back({shown.image, internal::FromQString(shown.icon->toolTip())});
  }
  return icons;
}

bool FakeTrayArea::ClickIcon(size_t index, Click click) {
  const std::vector<internal::ShownTrayIcon> shown = internal::ShownTrayIcons();
  if (index >= shown.size()) return false;
  QSystemTrayIcon::ActivationReason reason = QSystemTrayIcon::Trigger;
  switch (click) {
    case Click::kLeft: reason = QSystemTrayIcon::Trigger; break;
    case Click::kDouble: reason = QSystemTrayIcon::DoubleClick; break;
    case Click::kContext: reason = QSystemTrayIcon::Context; break;
    case Click::kMiddle: reason = QSystemTrayIcon::MiddleClick; break;
  }
  // Emitting Qt's signal runs the tray's handler before this returns. A middle click also returns
  // true, though the tray reports no message for it.
  Q_EMIT shown[index].icon->activated(reason);
  return true;
}

}  // namespace ui::testing
