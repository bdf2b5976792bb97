// Pop-up menus built from menu skins.
//
//   auto* menu = new ui::CMenuWnd(owner_handle);
//   menu->Init(L"tray_menu.xml", point);           // themes/default/menu/tray_menu.xml
//   menu->FindControl(L"quit")->AttachSelect(...)   // as a ui::MenuElement
//   menu->Show();
//
// A menu skin is a window skin whose items are <MenuElement name=... text=.../>, usually in
// a <ListBox name="menu_list">. Choosing an item raises its kEventClick and kEventSelect (37)
// and closes the menu; a click outside closes it too. The menu deletes itself when closed;
// AttachWindowClose hears it close.
#pragma once

#include <string>

#include "platform/ui/controls/list_box.h"
#include "platform/ui/window/window.h"

namespace ui {

class MenuElement : public ListContainerElement {
 public:
  MenuElement();
  std::wstring GetType() const override;
  void Activate() override;
};
using CMenuElementUI = MenuElement;

class CMenuWnd : public Window {
 public:
  explicit CMenuWnd(WindowHandle parent = 0);

  std::wstring GetWindowClassName() const override { return L"CMenuWnd"; }
  // `xml`: a file name in the theme's "menu" folder, or a path with a folder relative to the
  // theme. `point` is in screen coordinates; the menu opens to its right and below, kept on
  // the screen. False when the skin cannot be read (the object then deletes itself).
  bool Init(const std::wstring& xml, const UiPoint& point, bool no_focus = false);
  void Show();
  // The item named `name`, or null.
  MenuElement* FindMenuItem(const std::wstring& name) const;
  void OnFinalMessage(WindowHandle hWnd) override;

 protected:
  bool OnCreate() override;

 private:
  WindowHandle parent_;
  std::wstring xml_;
  UiPoint point_;
  bool no_focus_ = false;
};

}  // namespace ui
