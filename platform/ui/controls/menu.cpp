/*
 * Shows a pop-up window sized by its skin and placed at a screen point, and closes it once an item
 * has been activated. Init stores its arguments before Create, because OnCreate reads the skin
 * path from them. Show measures again and then picks the position. The window deletes itself at
 * its final message, so it must be allocated with new.
 */
#include "platform/ui/controls/menu.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "platform/ui/core/life_watch.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/skin/skin_builder.h"

namespace ui {

MenuElement::MenuElement() { SetCursorType(CursorType::kHand); }

std::wstring MenuElement::GetType() const { return L"MenuElement"; }

void MenuElement::Activate() {
  if (!IsEnabled()) return;
  Window* window = GetWindow();
  // The item's handlers may destroy both the item and its window, so the window is kept in a local
  // and watched; no member is used after the base call.
  const LifeWatch window_alive(window);
  ListContainerElement::Activate();
  if (!window_alive.IsGone()) window->Close(0);
}

CMenuWnd::CMenuWnd(WindowHandle parent) : parent_(parent) {}

bool CMenuWnd::Init(const std::wstring& xml, const UiPoint& point, bool no_focus) {
  // A bare "tray_menu.xml" becomes "menu/tray_menu.xml"; a name with a slash is used as given.
  xml_ = xml.find(L'/') == std::wstring::npos ? L"menu/" + xml : xml;
  point_ = point;
  no_focus_ = no_focus;
  return Create(parent_, L"", WS_POPUP, 0, true, UiRect{}) != 0;
}

bool CMenuWnd::OnCreate() {
  if (QWidget* widget = internal::WindowClientWidget(this)) {
    widget->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  }
  skin::SkinBuilder builder;
  Box* root = builder.BuildWindow(xml_, this);
  if (!root) return false;
  AttachRoot(root);
  return true;
}

void CMenuWnd::Show() {
  QWidget* widget = internal::WindowClientWidget(this);
  if (!widget) return;
  // Items hidden or relabelled since Init change the size the menu wants.
  if (Box* root = GetRoot()) {
    const UiSize size = root->EstimateSize(UiSize{800, 600});
    widget->resize(std::max(1, size.cx), std::max(1, size.cy));
  }
  ArrangeNow();
  QScreen* screen = QGuiApplication::screenAt(QPoint(point_.x, point_.y));
  if (!screen) screen = QGuiApplication::primaryScreen();
  QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  int x = point_.x;
  int y = point_.y;
  // QRect::right() is the last pixel inside, hence the + 1. On an area 1920 wide, a menu of 200 at
  // x 1900 would end at 2100, so it opens leftwards from 1700.
  if (x + widget->width() > area.right() + 1) x = std::max(area.left(), x - widget->width());
  if (y + widget->height() > area.bottom() + 1) y = std::max(area.top(), y - widget->height());
  widget->move(x, y);
  ShowWindow(true, !no_focus_);
}

MenuElement* CMenuWnd::FindMenuItem(const std::wstring& name) const {
  return dynamic_cast<MenuElement*>(FindControl(name));
}

void CMenuWnd::OnFinalMessage(WindowHandle) { delete this; }

}  // namespace ui
