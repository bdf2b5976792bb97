/*
 * Keeps the wanted image and tooltip apart from the platform tray object, so the icon can be put
 * back whenever a notification area turns up. Init must come first: it creates the tray, whose two
 * callbacks lead to OnTrayMessage and RestoreTrayIcon.
 */
#include "ui/tray/tray_icon.h"

#include "platform/base/string_util.h"
#include "platform/ui/system_tray.h"
#include "platform/ui/window/window_messages.h"

TrayIcon* TrayIcon::GetInstance() {
  static TrayIcon instance;
  return &instance;
}

TrayIcon::TrayIcon() = default;
// Defined here because the header only forward-declares ui::SystemTray, and unique_ptr needs the
// full type to delete it.
TrayIcon::~TrayIcon() = default;

void TrayIcon::Init(TrayIconDelegate* delegate) {
  delegate_ = delegate;
  // A second Init only swaps the delegate and keeps the tray.
  if (!tray_) {
    // The singleton outlives its tray, so the tray may call back into it.
    tray_ = std::make_unique<ui::SystemTray>(
        [this](ui::UINT mouse_message) {
          OnTrayMessage(kTrayMessage, kTrayIconId, static_cast<ui::LPARAM>(mouse_message));
        },
        [this] { RestoreTrayIcon(); });
  }
}

bool TrayIcon::SetTrayIcon(const std::wstring& icon_path, const std::wstring& tooltip) {
  icon_path_ = icon_path;
  // Recorded before Show, so a failed attempt can still be repeated by RestoreTrayIcon.
  wanted_ = true;
  tooltip_ = nbase::TruncateUtf16(tooltip, kMaxTipLength);
  return tray_ && tray_->Show(icon_path_, tooltip_);
}

bool TrayIcon::RestoreTrayIcon() {
  if (!tray_ || !wanted_) return false;
  return SetTrayIcon(icon_path_, tooltip_);
}

void TrayIcon::RemoveTrayIcon() {
  wanted_ = false;
  if (tray_) tray_->Hide();
}

bool TrayIcon::IsTrayAvailable() const { return ui::SystemTray::IsAvailable(); }

void TrayIcon::OnTrayMessage(ui::UINT message, ui::WPARAM icon_id, ui::LPARAM mouse_message) {
  if (message != kTrayMessage || icon_id != kTrayIconId || !delegate_) return;
  switch (mouse_message) {
    case ui::WM_LBUTTONUP: delegate_->LeftClick(); break;
    case ui::WM_LBUTTONDBLCLK: delegate_->LeftDoubleClick(); break;
    case ui::WM_RBUTTONUP: delegate_->RightClick(); break;
    case ui::WM_RBUTTONDBLCLK: delegate_->RightDoubleClick(); break;
    default: break;
  }
}
