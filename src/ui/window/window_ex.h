// nim_comp::WindowEx: the base of every top-level window that other code finds through the
// window registry. It registers itself when created and leaves the registry when destroyed.
#pragma once

#include <string>

#include "platform/ui/window/window_impl_base.h"

namespace nim_comp {

class WindowEx : public ui::WindowImplBase {
 public:
  WindowEx();
  ~WindowEx() override;

  // Registers first; when the registry refuses (it is closed after a logout) nothing is
  // created and the result is 0. As with every failed create of the toolkit, the object has
  // then deleted itself.
  ui::WindowHandle Create(ui::WindowHandle parent, const std::wstring& window_name, ui::UINT style,
                          ui::UINT ex_style, bool layered = true, const ui::UiRect& rc = {}) override;
  ui::LRESULT HandleMessage(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam) override;
  ui::LRESULT OnDestroy(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) override;

  // Escape closes the window with code 1 unless this sets `handled`.
  virtual void OnEsc(bool& handled);
  // The registry's id key; every window of the program returns its class name.
  virtual std::wstring GetWindowId() const = 0;
  // Restores a minimised window (and stops there); else shows it and brings it to the front.
  virtual void ActivateWindow();
  virtual void SetCaptionText(const std::wstring& text);
  // The position that puts the window into the bottom-right corner of its screen's work area.
  ui::UiPoint GetBottomRightPos() const;

 private:
  bool RegisterSelf();
  void UnregisterSelf();
};

}  // namespace nim_comp
