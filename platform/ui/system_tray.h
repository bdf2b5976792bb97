// One icon in the desktop's notification area (Qt's tray icon), reporting clicks as the
// Windows tray callback messages. Where the desktop has no notification area the icon cannot
// be shown: Show() returns false and nothing is reported.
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

  explicit SystemTray(MouseHandler handler);
  ~SystemTray();
  SystemTray(const SystemTray&) = delete;
  SystemTray& operator=(const SystemTray&) = delete;

  static bool IsAvailable();
  // Shows the icon (an image file) with its tooltip, or updates it; false without a tray.
  bool Show(const std::wstring& icon_path, const std::wstring& tooltip);
  void Hide();
  bool IsShown() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui
