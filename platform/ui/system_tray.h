// One icon in the desktop's notification area (Qt's tray icon), reporting clicks as the
// Windows tray callback messages. Where the desktop has no notification area the icon cannot
// be shown: Show() returns false, and until the icon is shown or hidden the tray looks for a
// notification area every few seconds (a panel that starts late or restarts) and reports the
// first it finds, so the owner can show the icon again.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/core/types.h"

namespace ui {

class SystemTray {
 public:
  // Receives the mouse message of a click on the icon: WM_LBUTTONUP, WM_LBUTTONDBLCLK or
  // WM_RBUTTONUP (the desktop reports no right double click).
  using MouseHandler = std::function<void(UINT mouse_message)>;
  // Called on the UI thread once a notification area is there for an icon that could not be
  // shown.
  using AppearedHandler = std::function<void()>;

  explicit SystemTray(MouseHandler handler, AppearedHandler on_area_appeared = nullptr);
  ~SystemTray();
  SystemTray(const SystemTray&) = delete;
  SystemTray& operator=(const SystemTray&) = delete;

  static bool IsAvailable();
  // Shows the icon (an image file) with its tooltip, or updates it; false without a tray,
  // which starts the watch for one.
  bool Show(const std::wstring& icon_path, const std::wstring& tooltip);
  // Removes the icon and stops the watch.
  void Hide();
  bool IsShown() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui
