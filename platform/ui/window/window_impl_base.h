// ui::WindowImplBase: a window built from its skin file.
//
// A derived window names its skin folder and file (under the theme folder) and its class
// name; Create builds the controls (asking CreateControl, then the program's factory, for
// unknown tags), attaches the default button handling (skin buttons "closebtn", "minbtn",
// "maxbtn", "restorebtn") and calls InitWindow. The message hooks below see the messages
// first; a window that does not set `bHandled` lets the toolkit go on. After the window is
// destroyed, OnFinalMessage deletes the object: such windows are made with `new`.
#pragma once

#include <string>

#include "platform/ui/core/box.h"
#include "platform/ui/window/window.h"

namespace ui {

class WindowImplBase : public Window, public IUIMessageFilter {
 public:
  WindowImplBase() = default;
  ~WindowImplBase() override = default;

  std::wstring GetWindowClassName() const override = 0;
  virtual std::wstring GetSkinFolder() = 0;
  virtual std::wstring GetSkinFile() = 0;
  // The skin archive name of the original kit; skins are plain files here.
  virtual std::wstring GetZIPFileName() const { return L""; }
  // Called once the controls exist and before the window is shown.
  virtual void InitWindow() {}
  // Creates the control of a tag the toolkit does not know (before the global factory).
  virtual Control* CreateControl(const std::wstring& pstrClass) {
    (void)pstrClass;
    return nullptr;
  }
  // Deletes the window object.
  void OnFinalMessage(WindowHandle hWnd) override;

  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override {
    (void)uMsg, (void)wParam, (void)lParam, (void)bHandled;
    return 0;
  }
  virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnSetFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnMouseMove(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnLButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnLButtonUp(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);

 protected:
  bool OnCreate() override;
  // The default click handling of the skin's window buttons.
  virtual bool OnButtonClick(EventArgs* msg);
};

}  // namespace ui
