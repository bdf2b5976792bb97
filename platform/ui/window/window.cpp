/*
 * Implements a top-level window that turns messages into events on a tree of controls and drives
 * one Qt widget as its native side. Native input arrives through HandleMessage, which offers it to
 * the filters and then to the default handling; mouse and key messages go on to the control under
 * the mouse, the pressed control or the focused one. Focus, hover and press are plain pointers
 * into the tree. A registry maps handles to live windows, so posted work and owner links are
 * checked by handle. Event handlers may destroy the window, so code that sends events checks a
 * LifeWatch before touching members again.
 */
#include "platform/ui/window/window.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QScreen>
#include <QMetaObject>
#include <QWindow>

#include <algorithm>
#include <map>

#include "platform/ui/core/box.h"
#include "platform/ui/core/dpi.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/core/introspection.h"
#include "platform/ui/core/life_watch.h"
#include "platform/ui/internal/icon_file.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/internal/window_widget.h"

namespace ui {

namespace {

// The registry decides whether a handle is alive. DestroyWindow removes the entry but leaves
// handle_ set, so a nonzero handle_ alone does not mean the window exists.
std::map<WindowHandle, Window*>& LiveWindows() {
  static std::map<WindowHandle, Window*> windows;
  return windows;
}

// Handles only count up, the first being 0x10001, and are not reused. A stale handle therefore
// cannot come to mean a newer window, and the sorted map lists windows in creation order.
WindowHandle NextHandle() {
  static WindowHandle next = 0x10000;
  return ++next;
}

// Scales both values in place, so callers must use cx and cy after the call, as SetInitSize does
// when it stores them.
void ScaleIfAsked(int& cx, int& cy, bool need_dpi_scale) {
  if (!need_dpi_scale) return;
  cx = DpiManager::GetInstance()->ScaleInt(cx);
  cy = DpiManager::GetInstance()->ScaleInt(cy);
}

Qt::CursorShape ToQtCursor(CursorType type) {
  switch (type) {
    case CursorType::kHand: return Qt::PointingHandCursor;
    case CursorType::kIBeam: return Qt::IBeamCursor;
    case CursorType::kSizeWE: return Qt::SizeHorCursor;
    case CursorType::kSizeNS: return Qt::SizeVerCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

namespace internal {
// Gives null for a null window and also for one whose widget has not been made yet or is already
// gone.
QWidget* WindowClientWidget(Window* window) {
  return window && window->priv() ? window->priv()->widget.data() : nullptr;
}
}  // namespace internal

Window::Window() : d_(std::make_unique<internal::WindowPrivate>()) {}

// After DestroyWindow the handle is no longer registered and the body is skipped. On the direct
// path no WM_DESTROY is sent and OnFinalMessage is not called; the entry, the controls and the
// widget just go, in that order.
Window::~Window() {
  // A window deleted without being destroyed first still takes its native window down.
  if (handle_ && LiveWindows().count(handle_)) {
    LiveWindows().erase(handle_);
    delete root_;
    root_ = nullptr;
    if (d_->widget) {
      d_->widget->Detach();
      internal::DisposeWidget(d_->widget.data());
    }
  }
}

Window* Window::FromHandle(WindowHandle handle) {
  auto it = LiveWindows().find(handle);
  return it == LiveWindows().end() ? nullptr : it->second;
}

// Registers the window before OnCreate runs, so that code filling the window can already find it
// by handle, post messages to it and attach a root.
WindowHandle Window::Create(WindowHandle parent, const std::wstring& window_name, UINT style,
                            UINT ex_style, bool layered, const UiRect& rc) {
  (void)ex_style;
  (void)layered;
  // A second call on a live window changes nothing and returns the same handle. After
  // DestroyWindow the old handle is dead, so the same object can be created again under a new one.
  if (handle_ && IsWindow(handle_)) return handle_;
  internal::EnsureApplication();
  Window* owner = FromHandle(parent);
  // A parent handle that names no live window counts as no owner, so owner_ is either 0 or a
  // window that was alive at this moment.
  owner_ = owner ? parent : 0;
  auto* widget = new internal::WindowWidget(this, owner ? owner->d_->widget.data() : nullptr);
  d_->widget = widget;
  if (!(style & WS_MINIMIZEBOX)) widget->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
  handle_ = NextHandle();
  LiveWindows()[handle_] = this;
  destroying_ = false;
  widget->setWindowTitle(internal::ToQString(window_name));
  widget->setObjectName(internal::ToQString(GetWindowClassName()));
  widget->setProperty(introspection::kWindowHandleProperty, QVariant::fromValue<qulonglong>(handle_));
  widget->setProperty(introspection::kWindowAttentionProperty, false);
  if (!rc.IsEmpty()) widget->setGeometry(rc.left, rc.top, rc.GetWidth(), rc.GetHeight());
  ApplyEnabledState();  // not the owner's: a window over a disabled owner still takes input
  // DestroyWindow ends in OnFinalMessage, which may delete this object, so the failure path
  // returns a plain 0 and reads no member.
  if (!OnCreate()) {
    DestroyWindow();
    return 0;
  }
  // Checked after OnCreate because filling the window may call SetInitSize. The content is asked
  // for its size within 800 by 600, and each side is kept at 1 or more.
  if (rc.IsEmpty() && init_size_.cx <= 0 && root_) {
    // No size from the skin or the caller: as large as the content wants.
    UiSize size = root_->EstimateSize(UiSize{800, 600});
    widget->resize(std::max(1, size.cx), std::max(1, size.cy));
  }
  // Places the controls before the caller can show the window. It also clears the pending flag
  // that AttachRoot may have set, so the queued pass then finds nothing to do.
  DoLayout();
  return handle_;
}

void Window::Close(UINT code) { PostMessage(WM_CLOSE, code, 0); }

void Window::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (!handle_) return;
  // The message is tied to the handle of this moment. If the object is destroyed and created again
  // before the queue runs, FromHandle(handle) no longer gives this window and the message is
  // dropped instead of reaching the new one.
  const WindowHandle handle = handle_;
  auto weak = ToWeakCallback([this, handle, uMsg, wParam, lParam] {
    if (FromHandle(handle) == this) HandleMessage(uMsg, wParam, lParam);
  });
  QMetaObject::invokeMethod(qApp, [weak] { weak(); }, Qt::QueuedConnection);
}

// Tears down in a fixed order: owned windows, WM_DESTROY, registry entry, callbacks, controls,
// widget, final message. Handlers of WM_DESTROY still see the whole window. The destroying_ flag
// makes a nested call from one of them return at once; only Create resets it.
void Window::DestroyWindow() {
  if (!handle_ || destroying_ || !LiveWindows().count(handle_)) return;
  destroying_ = true;
  const WindowHandle handle = handle_;
  // Owned windows go first, as the desktop does it.
  for (WindowHandle other : GetAllWindowHandles()) {
    if (GetWindowOwner(other) == handle) ui::DestroyWindow(other);
  }
  const LifeWatch self(this);
  HandleMessage(WM_DESTROY, 0, 0);
  // A WM_DESTROY handler may delete the window object; its destructor has then done the cleanup
  // and no member may be touched.
  if (self.IsGone()) return;
  LiveWindows().erase(handle);
  // A reply handler of this window still running on another thread (the HTTP transport, the
  // IM SDK) finishes before any control or member of the window goes; later ones are skipped.
  CancelWeakCallbacks();
  // These point into the tree deleted below, so they are dropped first, without leave or
  // kill-focus events.
  focus_ = hover_ = pressed_ = nullptr;
  option_groups_.clear();
  // root_ is cleared before the delete, so a control's destructor that calls back into the window
  // finds no content to search or lay out.
  Box* root = root_;
  root_ = nullptr;
  delete root;
  if (internal::WindowWidget* widget = d_->widget.data()) {
    widget->Detach();
    widget->hide();
    d_->widget = nullptr;
    internal::DisposeWidget(widget);
  }
  // Must stay the last statement, and uses the local copy of the handle. A self-deleting window is
  // gone when this returns.
  OnFinalMessage(handle);  // may delete this
}

void Window::ShowWindow(bool show, bool take_focus) {
  QWidget* widget = d_->widget.data();
  if (!widget) return;
  if (!show) {
    widget->hide();
    return;
  }
  // A layout still waiting in the queue runs first, so the window does not appear with controls at
  // their old places.
  if (layout_pending_) DoLayout();
  widget->show();
  if (take_focus) {
    widget->raise();
    widget->activateWindow();
  }
}

void Window::ShowWindowCmd(int command) {
  QWidget* widget = d_->widget.data();
  if (!widget) return;
  if (layout_pending_) DoLayout();
  switch (command) {
    case SW_HIDE: widget->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: widget->showMinimized(); break;
    case SW_SHOWMAXIMIZED: widget->showMaximized(); break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      widget->showNormal();
      widget->raise();
      widget->activateWindow();
      break;
    case SW_SHOWNOACTIVATE: widget->show(); break;
    case SW_SHOWMINNOACTIVE: {
      // Minimised without taking the keyboard from the window the user is in.
      QWidget* active = QApplication::activeWindow();
      // Remembers the window that was active, unless it is this one. OnActivated clears it.
      d_->keep_active = active != widget ? active : nullptr;
      widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
      widget->showMinimized();
      // The attribute is set only around the call above, so that later shows activate the window
      // as usual.
      widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
      break;
    }
    case SW_SHOW:
    default:
      widget->show();
      widget->activateWindow();
      break;
  }
}

bool Window::IsWindowVisible() const { return d_->widget && d_->widget->isVisible(); }

void Window::CenterWindow() {
  QWidget* widget = d_->widget.data();
  if (!widget) return;
  // The layout goes first, before the frame size is measured for centring.
  if (layout_pending_) DoLayout();
  QRect frame = widget->frameGeometry();
  QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
  QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  QRect center_on = area;
  if (Window* owner = FromHandle(owner_)) {
    QWidget* owner_widget = owner->d_->widget.data();
    if (owner_widget && owner_widget->isVisible() && !owner_widget->isMinimized()) {
      center_on = owner_widget->frameGeometry();
    }
  }
  // Half the difference in size is added to the left edge. An 800 wide frame over an owner at 1500
  // that is 400 wide gives 1500 + (400 - 800) / 2 = 1300.
  int x = center_on.left() + (center_on.width() - frame.width()) / 2;
  int y = center_on.top() + (center_on.height() - frame.height()) / 2;
  // QRect::right() is left + width - 1, hence the + 1. On a work area 0 to 1919 the largest x for
  // an 800 wide frame is 1919 + 1 - 800 = 1120, so 1300 becomes 1120. The outer max wins when the
  // frame is larger than the area, which keeps the top left corner visible.
  x = std::max(area.left(), std::min(x, area.right() + 1 - frame.width()));
  y = std::max(area.top(), std::min(y, area.bottom() + 1 - frame.height()));
  widget->move(x, y);
}

// Qt's setGeometry takes the area without the window frame, while GetWindowRect includes it. The
// two rectangles differ for a window with a native frame.
void Window::SetPos(const UiRect& rc, bool need_dpi_scale) {
  QWidget* widget = d_->widget.data();
  if (!widget) return;
  UiRect r = rc;
  if (need_dpi_scale) DpiManager::GetInstance()->ScaleRect(r);
  widget->setGeometry(r.left, r.top, r.GetWidth(), r.GetHeight());
}

void Window::Resize(int cx, int cy, bool need_dpi_scale) {
  QWidget* widget = d_->widget.data();
  if (!widget) return;
  ScaleIfAsked(cx, cy, need_dpi_scale);
  widget->resize(cx, cy);
}

UiRect Window::GetWindowRect() const {
  return d_->widget ? internal::FromQRect(d_->widget->frameGeometry()) : UiRect{};
}

UiRect Window::GetClientRect() const {
  return d_->widget ? UiRect{0, 0, d_->widget->width(), d_->widget->height()} : UiRect{};
}

UiPoint Window::GetCursorPosInClient() const {
  if (!d_->widget) return {};
  QPoint pt = d_->widget->mapFromGlobal(QCursor::pos());
  return UiPoint{pt.x(), pt.y()};
}

// Without a native window the point comes back unchanged, so the result is then still in client
// coordinates.
UiPoint Window::ClientToScreen(const UiPoint& point) const {
  if (!d_->widget) return point;
  const QPoint pt = d_->widget->mapToGlobal(QPoint(point.x, point.y));
  return UiPoint{pt.x(), pt.y()};
}

void Window::SetTopMost(bool topmost) {
  QWidget* widget = d_->widget.data();
  if (!widget || IsTopMost() == topmost) return;
  // Has to be read before the flag changes, because afterwards the widget reports itself hidden.
  const bool visible = widget->isVisible();
  widget->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
  if (visible) widget->show();  // changing flags hides a shown window
}

bool Window::IsTopMost() const {
  return d_->widget && (d_->widget->windowFlags() & Qt::WindowStaysOnTopHint);
}

void Window::Minimize() {
  if (d_->widget) d_->widget->showMinimized();
}
void Window::Maximize() {
  if (d_->widget) d_->widget->showMaximized();
}
void Window::Restore() {
  if (d_->widget) d_->widget->showNormal();
}
bool Window::IsMinimized() const { return d_->widget && d_->widget->isMinimized(); }
bool Window::IsMaximized() const { return d_->widget && d_->widget->isMaximized(); }

void Window::SetForeground() {
  QWidget* widget = d_->widget.data();
  if (!widget) return;
  if (!widget->isVisible()) widget->show();
  widget->raise();
  widget->activateWindow();
}

// A minimised window is never the one the user is in, whatever the window system says.
bool Window::IsActiveWindow() const {
  return d_->widget && d_->widget->isActiveWindow() && !d_->widget->isMinimized();
}

void Window::FlashTaskbar() {
  QWidget* widget = d_->widget.data();
  // A window that is already active is left out, since the request is withdrawn by the next
  // activation.
  if (!widget || IsActiveWindow()) return;
  asking_attention_ = true;
  widget->setProperty(introspection::kWindowAttentionProperty, true);
  QApplication::alert(widget, 0);  // 0: until the window is activated
}

void Window::OnActivated() {
  // Done before the attention check, because the remembered window must be dropped on activation
  // whether or not attention was asked for.
  d_->keep_active.clear();
  if (!asking_attention_) return;
  asking_attention_ = false;
  if (QWidget* widget = d_->widget.data()) widget->setProperty(introspection::kWindowAttentionProperty, false);
}

// The state is kept in enabled_ even without a native window; Create applies it when it makes one.
void Window::EnableWindow(bool enable) {
  enabled_ = enable;
  ApplyEnabledState();
}

bool Window::IsWindowEnabled() const { return d_->widget && enabled_; }

// Sets this window's own state, then repeats the call for each window it owns, and so on down the
// chain. When A is disabled while it owns box B, A gets false and B is given its own enabled_,
// true, again.
void Window::ApplyEnabledState() {
  QWidget* widget = d_->widget.data();
  if (!widget) return;
  widget->setEnabled(enabled_);
  // Qt hands a widget's disabled state down to its child windows; a disabled owner must leave
  // its owned windows (the modal box that disabled it) as they were.
  for (const auto& [handle, window] : LiveWindows()) {
    if (window != this && window->owner_ == handle_) window->ApplyEnabledState();
  }
}

void Window::SetWindowText(const std::wstring& text) {
  if (d_->widget) d_->widget->setWindowTitle(internal::ToQString(text));
}
std::wstring Window::GetWindowText() const {
  return d_->widget ? internal::FromQString(d_->widget->windowTitle()) : std::wstring();
}

void Window::SetIcon(const std::wstring& path) {
  if (!d_->widget) return;
  d_->widget->setWindowIcon(internal::IconFromFile(GlobalManager::GetResFullPath(L"", path)));
}

// Takes ownership only when it returns true; on false the caller still owns `root`. The previous
// content is deleted, and the new one is placed by the queued layout.
bool Window::AttachRoot(Box* root) {
  if (!root || !d_->widget) return false;
  delete root_;
  root_ = root;
  root->SetWindow(this, nullptr, true);
  RequestLayout();
  return true;
}

Control* Window::FindControl(const std::wstring& name) const {
  if (!root_) return nullptr;
  if (root_->GetName() == name) return root_;
  return root_->FindSubControl(name);
}

Control* Window::FindControl(const UiPoint& pt) const { return root_ ? root_->FindControlAt(pt) : nullptr; }

// Many requests before the next pass cost one pass: the first sets the flag and posts, the others
// return until DoLayout clears it.
void Window::RequestLayout() {
  if (layout_pending_ || !d_->widget) return;
  layout_pending_ = true;
  // The queued call holds a guarded pointer and not this window, so it does nothing if the widget
  // has been deleted by the time it runs.
  QPointer<internal::WindowWidget> widget = d_->widget;
  // The pass is posted, behind what is posted already, rather than left to a timer: Qt's timers
  // wait for a loop that is not busy with posted events, so a stream of tasks would hold the
  // pass back. A pass run meanwhile (ArrangeNow) already answered this request: no second pass.
  QMetaObject::invokeMethod(widget.data(), [widget] {
    if (widget && widget->window() && widget->window()->layout_pending_) widget->window()->DoLayout();
  }, Qt::QueuedConnection);
}

void Window::ArrangeNow() { DoLayout(); }

void Window::DoLayout() {
  // Cleared before the controls are placed, so that a request made during the pass posts another
  // one instead of being lost.
  layout_pending_ = false;
  if (!root_ || !d_->widget) return;
  root_->SetPos(GetClientRect());
}

void Window::SetInitSize(int cx, int cy, bool need_dpi_scale) {
  ScaleIfAsked(cx, cy, need_dpi_scale);
  // Stores the scaled size even when no native window exists. A width of 0 or less leaves Create
  // free to size the window by its content.
  init_size_ = UiSize{cx, cy};
  if (d_->widget && cx > 0 && cy > 0) d_->widget->resize(cx, cy);
}

// Kept in scaled client coordinates, because DispatchMouse compares it with the mouse position
// directly.
void Window::SetCaptionRect(const UiRect& rc, bool need_dpi_scale) {
  caption_rect_ = rc;
  if (need_dpi_scale) DpiManager::GetInstance()->ScaleRect(caption_rect_);
}

void Window::SetMinInfo(int cx, int cy, bool need_dpi_scale) {
  ScaleIfAsked(cx, cy, need_dpi_scale);
  if (d_->widget) d_->widget->setMinimumSize(cx, cy);
}

void Window::SetMaxInfo(int cx, int cy, bool need_dpi_scale) {
  ScaleIfAsked(cx, cy, need_dpi_scale);
  // A maximum of 0 or less on either side is ignored; passing it to Qt would leave the window no
  // room.
  if (d_->widget && cx > 0 && cy > 0) d_->widget->setMaximumSize(cx, cy);
}

// Moves the focus and tells both controls, the old one first. A control that is hidden, disabled
// or in another window is refused and the focus stays where it was. Null takes the focus from the
// controls and gives it to the window's widget.
void Window::SetFocus(Control* control) {
  if (control == focus_) return;
  if (control && (control->GetWindow() != this || !control->IsVisible() || !control->IsEnabled())) return;
  Control* old = focus_;
  // Updated before the events, so a handler that asks for the focus sees the new control.
  focus_ = control;
  const LifeWatch self(this);
  if (old) old->SendEvent(kEventKillFocus);
  // The kill-focus handler may destroy the window or set another focus. In the second case the
  // nested call has already sent its own events, and going on would announce a control that no
  // longer has the focus.
  if (self.IsGone() || focus_ != control) return;
  if (control) {
    // Keys follow the toolkit's focus: a native input of another control (an edit) that still
    // holds Qt's focus would go on taking them as well, so the window takes it back.
    QWidget* own = control->priv()->host.data();
    QWidget* native = d_->widget ? d_->widget->focusWidget() : nullptr;
    if (native && native != d_->widget && !(own && own->isAncestorOf(native))) d_->widget->setFocus();
    if (self.IsGone() || focus_ != control) return;
    control->SendEvent(kEventSetFocus);
  } else if (d_->widget) {
    d_->widget->setFocus();
  }
}

void Window::ResetHover() {
  if (!hover_) return;
  SetHover(nullptr, last_mouse_);
}

// Sends leave to the old control, then enter to the new one, and sets the cursor. Nothing happens
// while the mouse stays on the same control, so moves do not repeat the events.
void Window::SetHover(Control* control, const UiPoint& pt) {
  if (control == hover_) return;
  Control* old = hover_;
  hover_ = control;
  const LifeWatch self(this);
  if (old) {
    old->SendEvent(kEventMouseLeave, 0, 0, 0, pt);
    // If the leave handler changed the hover, the nested call has finished the job and this one
    // stops.
    if (self.IsGone() || hover_ != control) return;
  }
  if (control) {
    control->SendEvent(kEventMouseEnter, 0, 0, 0, pt);
    if (self.IsGone()) return;
  }
  // Reads hover_ again instead of using `control`, because the enter handler may have changed it.
  if (d_->widget) d_->widget->setCursor(ToQtCursor(hover_ ? hover_->GetCursorType() : CursorType::kArrow));
}

// Creates the group on first use and keeps the order of adding. Returns false for a control that
// is already a member.
bool Window::AddOptionGroup(const std::wstring& group, Control* control) {
  auto& members = option_groups_[group];
  if (std::find(members.begin(), members.end(), control) != members.end()) return false;
  members.push_back(control);
  return true;
}

// Null means that no control was ever added to the group. A group whose members were all removed
// stays in the map, so callers must also expect an empty list.
const std::vector<Control*>* Window::GetOptionGroup(const std::wstring& group) const {
  auto it = option_groups_.find(group);
  return it == option_groups_.end() ? nullptr : &it->second;
}

void Window::RemoveOptionGroup(const std::wstring& group, Control* control) {
  auto it = option_groups_.find(group);
  if (it == option_groups_.end()) return;
  auto& members = it->second;
  members.erase(std::remove(members.begin(), members.end(), control), members.end());
}

// Clears the pointers silently: no leave or kill-focus event goes to a control that is being
// removed.
void Window::OnControlRemoved(Control* control) {
  if (focus_ && focus_->IsDescendantOf(control)) focus_ = nullptr;
  if (hover_ && hover_->IsDescendantOf(control)) hover_ = nullptr;
  if (pressed_ && pressed_->IsDescendantOf(control)) pressed_ = nullptr;
}

// The window keeps the bare pointer and does not delete the filter, so its owner must remove it
// before it dies. Adding the same filter twice has no effect.
void Window::AddMessageFilter(IUIMessageFilter* filter) {
  if (std::find(message_filters_.begin(), message_filters_.end(), filter) == message_filters_.end()) {
    message_filters_.push_back(filter);
  }
}

void Window::RemoveMessageFilter(IUIMessageFilter* filter) {
  message_filters_.erase(std::remove(message_filters_.begin(), message_filters_.end(), filter),
                         message_filters_.end());
}

void Window::AttachWindowClose(const EventCallback& callback) { close_callbacks_.push_back(callback); }

LRESULT Window::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  // Runs over a copy, so that a filter may add or remove filters during the call; the change
  // counts from the next message. The first filter that sets `handled` ends the walk and supplies
  // the result.
  std::vector<IUIMessageFilter*> filters = message_filters_;
  for (IUIMessageFilter* filter : filters) {
    LRESULT result = filter->MessageHandler(uMsg, wParam, lParam, handled);
    if (handled) return result;
  }
  return DefaultHandleMessage(uMsg, wParam, lParam, handled);
}

LRESULT Window::DefaultHandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled) {
  // Assumed handled from the start; the default branch takes it back for messages the toolkit does
  // not know.
  handled = true;
  switch (uMsg) {
    case WM_CLOSE: {
      const LifeWatch self(this);
      EventArgs args;
      args.Type = kEventWindowClose;
      args.wParam = wParam;
      // Copied because a callback may attach another one or destroy the window while the list is
      // being walked.
      EventCallbackList callbacks = close_callbacks_;
      for (const EventCallback& callback : callbacks) {
        callback(&args);
        if (self.IsGone()) return 0;
      }
      // If a callback has already destroyed the window but the object still lives, this call sees
      // the dead handle and returns.
      DestroyWindow();
      return 0;
    }
    case WM_SIZE:
      // The size is read from the widget during the layout, so the message parameters are not
      // used.
      DoLayout();
      return 0;
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
      DispatchMouse(uMsg, wParam, lParam);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      DispatchKey(uMsg, wParam, lParam);
      return 0;
    default:
      handled = false;
      return 0;
  }
}

// Turns a mouse message into events at client point `pt`. Moves and the left release go to the
// pressed control while there is one; other events go to the control under the mouse. A disabled
// window or one without content ignores them all.
void Window::DispatchMouse(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (!root_ || !IsWindowEnabled()) return;
  UiPoint pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const LifeWatch self(this);
  auto send = [&pt](Control* target, EventType type, WPARAM w = 0) { target->SendEvent(type, w, 0, 0, pt); };
  // Handled before last_mouse_ is updated, so the leave event carries the last point seen inside
  // the window.
  if (uMsg == WM_MOUSELEAVE) {
    ResetHover();
    return;
  }
  last_mouse_ = pt;
  Control* target = FindControl(pt);
  if (target && !target->IsEnabled() && uMsg != WM_MOUSEMOVE) return;
  switch (uMsg) {
    case WM_MOUSEMOVE:
      if (pressed_) {
        // The pressed control holds the mouse until the button is released: it hears every move
        // of the drag, and is the only one hovered (while the mouse is over it).
        Control* pressed = pressed_;
        // For a pressed button with a label in it, the label is hovered while the mouse is over
        // it, and the button elsewhere on itself. Off the button nothing is hovered, so it gets a
        // leave event but goes on hearing the moves.
        Control* over = target && target->IsDescendantOf(pressed) ? target
                        : pressed->HitTestWithAncestors(pt)       ? pressed
                                                                   : nullptr;
        SetHover(over, pt);
        // Hover handlers may have destroyed the window or ended the press, so both are checked
        // before the move is sent.
        if (!self.IsGone() && pressed_ == pressed) send(pressed, kEventMouseMove);
        break;
      }
      SetHover(target, pt);
      if (!self.IsGone() && hover_) send(hover_, kEventMouseMove);
      break;
    case WM_LBUTTONDOWN:
      if (!target) break;
      // Set before the focus moves. If a focus handler removes the control, OnControlRemoved
      // clears pressed_ and the check below stops the press.
      pressed_ = target;
      if (target->IsKeyboardEnabled() && target != root_) SetFocus(target);
      if (self.IsGone() || pressed_ != target) break;
      // A press on a control that is not clickable starts a system move when it falls in the
      // caption's height. With top 0 and height 30, y from 0 to 29 counts and 30 does not. A
      // caption of height 0 turns this off.
      if (caption_rect_.GetHeight() > 0 && !target->IsClickable() && d_->widget &&
          d_->widget->windowHandle() && pt.y < caption_rect_.top + caption_rect_.GetHeight() &&
          pt.y >= caption_rect_.top) {
        d_->widget->windowHandle()->startSystemMove();
      }
      send(target, kEventMouseButtonDown);
      break;
    case WM_LBUTTONUP: {
      Control* pressed = pressed_;
      // Cleared before the event, so that its handler no longer sees a held button. The event goes
      // to the control that was pressed, even when the mouse has left it.
      pressed_ = nullptr;
      if (pressed) send(pressed, kEventMouseButtonUp);
      // Released: the hover goes back to what is under the mouse.
      if (pressed && !self.IsGone()) SetHover(FindControl(pt), pt);
      break;
    }
    case WM_LBUTTONDBLCLK:
      if (target) send(target, kEventMouseDoubleClick);
      break;
    case WM_RBUTTONDOWN:
      if (target) send(target, kEventMouseRightButtonDown);
      break;
    case WM_RBUTTONUP:
      if (!target) break;
      {
        // The button-up handler may delete the control while the window lives on, so the target
        // has its own watch before the menu event.
        const LifeWatch target_alive(target);
        send(target, kEventMouseRightButtonUp);
        if (!self.IsGone() && !target_alive.IsGone()) send(target, kEventMouseMenu);
      }
      break;
    case WM_MOUSEWHEEL:
      // The wheel goes to the control under the mouse, not to the focused one, with the message's
      // wParam passed on.
      if (target) send(target, kEventMouseScrollWheel, wParam);
      break;
    default:
      break;
  }
}

void Window::DispatchKey(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (d_->widget) d_->widget->SetKeyForward(true);
  if (!focus_ || !IsWindowEnabled()) return;
  EventArgs args;
  args.Type = uMsg == WM_KEYDOWN ? kEventKeyDown : kEventKeyUp;
  args.wParam = wParam;
  args.lParam = lParam;
  // chKey holds the same value as wParam, with no translation into typed text. In wKeyState only
  // Ctrl is reported, as read from lParam.
  args.chKey = static_cast<wchar_t>(wParam);
  args.wKeyState = IsCtrlHeld(lParam) ? MK_CONTROL : 0;
  focus_->SendEvent(args);
}

// Returns a copy, which callers such as DestroyWindow can walk while windows come and go. A handle
// in it may therefore be dead by the time it is used.
std::vector<WindowHandle> GetAllWindowHandles() {
  std::vector<WindowHandle> handles;
  for (const auto& entry : LiveWindows()) handles.push_back(entry.first);
  return handles;
}

}  // namespace ui
