// ui::Window: a top-level window whose content is a tree of controls.
//
// A window is identified by a handle (WindowHandle, 0 for none) that stays valid to compare
// after the window is gone: IsWindow(handle) then answers false. Input arrives as messages
// (window_messages.h) through HandleMessage, which a derived window may override to look at
// or swallow a message before the toolkit's handling. Close(code) posts WM_CLOSE; unless the
// close is handled, the window is destroyed: WM_DESTROY, the controls are deleted, the handle
// dies, then OnFinalMessage runs (a self-deleting window deletes itself there).
// UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/callback.h"
#include "platform/ui/core/event.h"
#include "platform/ui/core/types.h"
#include "platform/ui/window/window_messages.h"

namespace ui {

class Box;
class Control;

using WindowHandle = std::uintptr_t;

class IUIMessageFilter {
 public:
  virtual ~IUIMessageFilter() = default;
  // Sees every message before the window's own handling; set `handled` to stop it.
  virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled) = 0;
};

namespace internal {
class WindowWidget;
struct WindowPrivate;
}  // namespace internal

class Window : public virtual nbase::SupportWeakCallback {
 public:
  Window();
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  WindowHandle GetHWND() const { return handle_; }
  // The live window of a handle, or null.
  static Window* FromHandle(WindowHandle handle);
  virtual std::wstring GetWindowClassName() const { return L"Window"; }
  virtual UINT GetClassStyle() const { return CS_DBLCLKS; }

  // Makes the native window, owned by `parent` when not 0 (it stays above its owner and is
  // destroyed with it). `rc` empty: the size comes from the content. Returns the handle, or
  // 0 when the window could not be made.
  virtual WindowHandle Create(WindowHandle parent, const std::wstring& window_name, UINT style,
                              UINT ex_style, bool layered = true, const UiRect& rc = {});
  // Posts WM_CLOSE with `code` (WPARAM); the window closes on a later turn of the UI loop.
  virtual void Close(UINT code = 0);
  // Destroys the window now (WM_DESTROY, then OnFinalMessage). Safe from the window's own
  // event handlers.
  void DestroyWindow();

  void ShowWindow(bool show = true, bool take_focus = true);
  // Shows with a show command (SW_SHOWNORMAL, SW_RESTORE...).
  void ShowWindowCmd(int command);
  bool IsWindowVisible() const;
  // Centres over the owner when it is visible and not minimised, else on the work area of the
  // screen; kept inside the work area.
  void CenterWindow();
  void SetPos(const UiRect& rc, bool need_dpi_scale = false);
  void Resize(int cx, int cy, bool need_dpi_scale = true);
  // Window rectangle in screen coordinates, and the client rectangle (0,0,w,h).
  UiRect GetWindowRect() const;
  UiRect GetClientRect() const;
  // The cursor position in client coordinates.
  UiPoint GetCursorPosInClient() const;
  // A point of the client area in screen coordinates.
  UiPoint ClientToScreen(const UiPoint& point) const;
  void SetTopMost(bool topmost);
  bool IsTopMost() const;
  void Minimize();
  void Maximize();
  void Restore();
  bool IsMinimized() const;
  bool IsMaximized() const;
  // Brings the window to the front and gives it the keyboard.
  void SetForeground();
  bool IsActiveWindow() const;
  // Asks for the user's attention (the taskbar entry flashes) until the window is activated;
  // nothing when it is the active window already.
  void FlashTaskbar();
  bool IsAskingAttention() const { return asking_attention_; }
  // Disabling a window does not disable the windows it owns (a modal box over it stays usable).
  void EnableWindow(bool enable);
  bool IsWindowEnabled() const;
  void SetWindowText(const std::wstring& text);
  std::wstring GetWindowText() const;
  // An image file (absolute, or relative to the theme folder).
  void SetIcon(const std::wstring& path);
  WindowHandle GetOwner() const { return owner_; }

  // --- Content ----------------------------------------------------------------------------
  // Makes `root` the window's content (the window owns it).
  bool AttachRoot(Box* root);
  Box* GetRoot() const { return root_; }
  Control* FindControl(const std::wstring& name) const;
  Control* FindControl(const UiPoint& pt) const;
  // Runs the layout now (it otherwise runs on the next turn of the loop after a change).
  void ArrangeNow();
  void RequestLayout();
  // The initial client size (from the skin's "size"), the caption area (dragging it moves the
  // window), the minimum size.
  void SetInitSize(int cx, int cy, bool need_dpi_scale = true);
  UiSize GetInitSize() const { return init_size_; }
  void SetCaptionRect(const UiRect& rc, bool need_dpi_scale = true);
  const UiRect& GetCaptionRect() const { return caption_rect_; }
  void SetMinInfo(int cx, int cy, bool need_dpi_scale = true);
  void SetMaxInfo(int cx, int cy, bool need_dpi_scale = true);

  // --- Focus, hover and groups ------------------------------------------------------------
  Control* GetFocus() const { return focus_; }
  void SetFocus(Control* control);
  void KillFocus() { SetFocus(nullptr); }
  // The control under the mouse.
  Control* GetHoverControl() const { return hover_; }
  // Gives the control under the mouse its leave event and forgets it.
  void ResetHover();
  bool AddOptionGroup(const std::wstring& group, Control* control);
  const std::vector<Control*>* GetOptionGroup(const std::wstring& group) const;
  void RemoveOptionGroup(const std::wstring& group, Control* control);
  // Forgets pointers into a subtree that is going away (focus, hover, groups...).
  void OnControlRemoved(Control* control);

  // --- Messages ---------------------------------------------------------------------------
  virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
  // Queues the message for a later turn of the UI loop (dropped if the window is gone).
  void PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  void AddMessageFilter(IUIMessageFilter* filter);
  void RemoveMessageFilter(IUIMessageFilter* filter);
  // Handlers of kEventWindowClose, raised (with the close code in wParam) before the window
  // is destroyed.
  void AttachWindowClose(const EventCallback& callback);
  // Runs after the window is gone; the handle is dead by then.
  virtual void OnFinalMessage(WindowHandle hWnd) { (void)hWnd; }

  internal::WindowPrivate* priv() const { return d_.get(); }

 protected:
  // Fills the window after the native window exists; false cancels the creation.
  virtual bool OnCreate() { return true; }
  // The toolkit's own handling of a message, after the filters.
  LRESULT DefaultHandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled);

 private:
  friend class internal::WindowWidget;
  void DispatchMouse(UINT uMsg, WPARAM wParam, LPARAM lParam);
  void DispatchKey(UINT uMsg, WPARAM wParam, LPARAM lParam);
  void SetHover(Control* control, const UiPoint& pt);
  void DoLayout();
  // Gives the native window this window's own enabled state, and its owned windows theirs.
  void ApplyEnabledState();
  // The window became the active one: it no longer asks for attention.
  void OnActivated();

  std::unique_ptr<internal::WindowPrivate> d_;
  WindowHandle handle_ = 0;
  WindowHandle owner_ = 0;
  Box* root_ = nullptr;
  Control* focus_ = nullptr;
  Control* hover_ = nullptr;
  Control* pressed_ = nullptr;
  UiPoint last_mouse_;
  UiSize init_size_;
  UiRect caption_rect_;
  bool destroying_ = false;
  bool enabled_ = true;  // this window's own state; an owner's state does not reach it
  bool layout_pending_ = false;
  bool asking_attention_ = false;
  std::map<std::wstring, std::vector<Control*>> option_groups_;
  std::vector<IUIMessageFilter*> message_filters_;
  EventCallbackList close_callbacks_;
};

// Operations on a window by handle; each does nothing (false) when the handle is not a live
// window.
bool IsWindow(WindowHandle handle);
bool DestroyWindow(WindowHandle handle);
bool ShowWindow(WindowHandle handle, int command);
bool EnableWindow(WindowHandle handle, bool enable);
bool IsWindowEnabled(WindowHandle handle);
bool IsWindowVisible(WindowHandle handle);
bool IsIconic(WindowHandle handle);
bool SetForegroundWindow(WindowHandle handle);
// The window's owner (GW_OWNER), 0 when none.
WindowHandle GetWindowOwner(WindowHandle handle);
// The work area of the screen the window is on (the primary screen for 0).
UiRect GetWorkArea(WindowHandle handle);
// All live windows, in creation order.
std::vector<WindowHandle> GetAllWindowHandles();
// The mouse pointer in screen coordinates (GetCursorPos).
UiPoint GetCursorPos();

}  // namespace ui
