// Private to the toolkit: the tray's seams for tests (testing/fake_tray_area.h): whether the
// desktop has a notification area, how often a waiting tray looks again, and the icons shown.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class QSystemTrayIcon;

namespace ui::internal {

struct TrayHooks {
  std::function<bool()> is_available;           // null: the desktop's own answer
  std::chrono::milliseconds watch_interval{0};  // 0: the usual interval
};
TrayHooks& GetTrayHooks();

struct ShownTrayIcon {
  QSystemTrayIcon* icon;
  std::wstring image;  // the file it was shown with
};
// The shown icons of the live trays, oldest tray first.
std::vector<ShownTrayIcon> ShownTrayIcons();

}  // namespace ui::internal
