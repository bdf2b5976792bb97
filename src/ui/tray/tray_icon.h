// TrayIcon: the program's icon in the notification area while the lobby is open. Clicks on
// it become calls on a delegate. Where the desktop has no notification area the icon is not
// shown (SetTrayIcon returns false) and the lobby must stay reachable by other means
// (IsTrayAvailable tells it); when a notification area appears later (a panel that starts
// late or restarts), the icon is added again with the same image and tooltip, until
// RemoveTrayIcon. UI thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/core/types.h"

namespace ui {
class SystemTray;
}

class TrayIconDelegate {
 public:
  virtual ~TrayIconDelegate() = default;
  virtual void LeftClick() {}
  virtual void LeftDoubleClick() {}
  virtual void RightClick() {}
  virtual void RightDoubleClick() {}
};

class TrayIcon {
 public:
  // The tray's callback message and icon id, as clicks are reported.
  static constexpr ui::UINT kTrayMessage = 1025;  // WM_USER + 1
  static constexpr ui::UINT kTrayIconId = 1;
  // Room for the tooltip, as the notification area takes it; longer ones are cut.
  static constexpr size_t kMaxTipLength = 127;

  static TrayIcon* GetInstance();
  ~TrayIcon();

  void Init(TrayIconDelegate* delegate);
  // Adds the icon (an image file) or changes it; false where no notification area exists.
  bool SetTrayIcon(const std::wstring& icon_path, const std::wstring& tooltip);
  // Adds the icon again with the current image and tooltip; called when a notification area
  // appears for an icon that could not be shown. False when no icon is wanted: never set, or
  // removed since.
  bool RestoreTrayIcon();
  void RemoveTrayIcon();
  bool IsTrayAvailable() const;

  // A click reported by the notification area: `message` kTrayMessage, `icon_id` kTrayIconId
  // and the mouse message; other messages and mouse messages are ignored.
  void OnTrayMessage(ui::UINT message, ui::WPARAM icon_id, ui::LPARAM mouse_message);

  const std::wstring& icon_path() const { return icon_path_; }
  const std::wstring& tooltip() const { return tooltip_; }

 private:
  TrayIcon();

  std::unique_ptr<ui::SystemTray> tray_;
  TrayIconDelegate* delegate_ = nullptr;
  std::wstring icon_path_;
  std::wstring tooltip_;
  bool wanted_ = false;  // set by SetTrayIcon, cleared by RemoveTrayIcon
};
