// ui::Control: the base of every element of a skin.
//
// A control has a name, a position in its window's client area (set by its parent's layout),
// the size rules of its skin (fixed, -1 stretch, -2 auto, min and max, margin, alignment),
// a look (background colour and image, state colours and images, border, round corners,
// alpha) and event handlers. A control with a native part (and the window's root) owns a Qt
// widget that paints it; a plain control or box is painted by its nearest ancestor's widget.
// The Qt side stays inside the toolkit. Controls live on the UI thread only.
#pragma once

#include <climits>
#include <map>
#include <memory>
#include <string>

#include "platform/base/callback.h"
#include "platform/ui/core/event.h"
#include "platform/ui/core/types.h"
#include "platform/ui/core/user_data.h"

class QObject;
class QRect;
class QRegion;
class QWidget;

namespace ui {

class Box;
class Window;
class IRenderContext;
class Image;

namespace internal {
class ControlHost;
struct ControlPrivate;
}  // namespace internal

enum ControlStateType {
  kControlStateNormal = 0,
  kControlStateHot = 1,
  kControlStatePushed = 2,
  kControlStateDisabled = 3,
};

enum class CursorType { kArrow, kHand, kIBeam, kSizeWE, kSizeNS };

class Control : public virtual nbase::SupportWeakCallback {
 public:
  Control();
  ~Control() override;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The skin tag this class answers to ("Control", "Label", "Button"...).
  virtual std::wstring GetType() const;

  // --- Tree -------------------------------------------------------------------------------
  Box* GetParent() const { return parent_; }
  Window* GetWindow() const { return window_; }
  // Called by boxes when the control joins or leaves a tree; `Init` runs once, the first
  // time the control has a window.
  virtual void SetWindow(Window* window, Box* parent, bool init = true);
  // Out of the tree before being destroyed later (Box::TakeAt): no parent, no window for it and
  // its children, its widget hidden where it is (moving a row's widgets out costs about what
  // destroying them does).
  void LeaveTree();
  // Drops the window of this control and of its children (no widget changes).
  virtual void ForgetWindow() { window_ = nullptr; }
  void Init();
  // Hook for subclasses: runs once when the control first belongs to a window.
  virtual void DoInit() {}
  bool IsInited() const { return inited_; }
  // Whether `ancestor` is this control or one of its parents.
  bool IsDescendantOf(const Control* ancestor) const;

  // --- Identity ---------------------------------------------------------------------------
  const std::wstring& GetName() const { return name_; }
  std::string GetUTF8Name() const;
  void SetName(const std::wstring& name);
  void SetUTF8Name(const std::string& name);
  // A free text per control; lists keep their keys in it.
  const std::wstring& GetDataID() const { return data_id_; }
  std::string GetUTF8DataID() const;
  void SetDataID(const std::wstring& id);
  void SetUTF8DataID(const std::string& id);
  // Attached data, owned by the control.
  UserDataBase* GetUserDataBase() const { return user_data_.get(); }
  void SetUserDataBase(UserDataBase* data) { user_data_.reset(data); }
  void SetUserDataBase(std::unique_ptr<UserDataBase> data) { user_data_ = std::move(data); }

  std::wstring GetToolTipText() const;
  void SetToolTipText(const std::wstring& text);
  void SetToolTipTextId(const std::wstring& id);

  // --- State ------------------------------------------------------------------------------
  // Visible when the control and all its parents are visible.
  bool IsVisible() const;
  bool IsOwnVisible() const { return visible_; }
  virtual void SetVisible(bool visible = true);
  // The same, with a short fade of the look when the control appears.
  void SetFadeVisible(bool visible);
  // Enabled when the control and all its parents are enabled.
  bool IsEnabled() const;
  virtual void SetEnabled(bool enabled = true);
  bool IsMouseEnabled() const { return mouse_enabled_; }
  void SetMouseEnabled(bool enabled) { mouse_enabled_ = enabled; }
  bool IsKeyboardEnabled() const { return keyboard_enabled_; }
  void SetKeyboardEnabled(bool enabled) { keyboard_enabled_ = enabled; }
  bool IsFocused() const;
  virtual void SetFocus();
  ControlStateType GetState() const { return state_; }
  void SetState(ControlStateType state);
  CursorType GetCursorType() const { return cursor_; }
  void SetCursorType(CursorType cursor) { cursor_ = cursor; }

  // --- Geometry ---------------------------------------------------------------------------
  // Position in the window's client area, as the parent's layout placed it.
  const UiRect& GetPos() const { return pos_; }
  virtual void SetPos(UiRect rc);
  // Whether `pt` (client coordinates) is on the control: in its rectangle and, with round
  // corners, in the shape they leave (what it paints and clips its children to).
  bool HitTest(const UiPoint& pt) const;
  // The same for the control and each of its ancestors: whether the mouse at `pt` could
  // reach the control at all.
  bool HitTestWithAncestors(const UiPoint& pt) const;
  // Places the control as Control::SetPos does but leaves the widgets inside a widgetless box
  // alone, for a caller that places its children next: synced at their old places against the
  // box's new rectangle, a widget the move carries far would hide for a moment and lose the
  // keyboard focus.
  void PlaceLeavingInside(UiRect rc);
  // Takes the control out of view without laying out what it holds (a long list's row
  // scrolled away): its rectangle becomes the empty one at `at`'s top left and its widget
  // hides until the next SetPos. It stays visible as a control (IsVisible).
  void Park(const UiRect& at);
  bool IsParked() const { return parked_; }
  int GetFixedWidth() const { return fixed_width_; }
  int GetFixedHeight() const { return fixed_height_; }
  // `cx` >= 0, DUI_LENGTH_STRETCH or DUI_LENGTH_AUTO; other negative values are ignored.
  // An unchanged value does not re-arrange; positive values are DPI-scaled when asked.
  void SetFixedWidth(int cx, bool arrange = true, bool need_dpi_scale = true);
  void SetFixedHeight(int cy, bool arrange = true, bool need_dpi_scale = true);
  int GetMinWidth() const { return min_width_; }
  int GetMaxWidth() const { return max_width_; }
  int GetMinHeight() const { return min_height_; }
  int GetMaxHeight() const { return max_height_; }
  void SetMinWidth(int cx, bool need_dpi_scale = true);
  void SetMaxWidth(int cx, bool need_dpi_scale = true);
  void SetMinHeight(int cy, bool need_dpi_scale = true);
  void SetMaxHeight(int cy, bool need_dpi_scale = true);
  const UiRect& GetMargin() const { return margin_; }
  void SetMargin(const UiRect& margin, bool need_dpi_scale = true);
  HorAlignment GetHorAlignType() const { return hor_align_; }
  void SetHorAlignType(HorAlignment align);
  VerAlignment GetVerAlignType() const { return ver_align_; }
  void SetVerAlignType(VerAlignment align);
  // A floating child is placed by its margin and alignment inside its parent, ignoring the
  // parent's layout.
  bool IsFloat() const { return float_; }
  void SetFloat(bool is_float);
  // The size the control wants (without its margin) when `available` is what its parent can
  // offer. Fixed sizes answer themselves; stretch answers the available room; auto asks the
  // content (text, image, children).
  virtual UiSize EstimateSize(UiSize available);
  // The content's own size for auto lengths (text, background image).
  virtual UiSize EstimateContentSize(UiSize available);
  // Asks the window to run the layout again.
  void Arrange();
  // The same, only when the control's size follows its content (an auto width or height).
  void ArrangeIfAutoSized();
  // Keeps the width/height within min and max.
  int ClampWidth(int cx) const;
  int ClampHeight(int cy) const;

  // --- Look -------------------------------------------------------------------------------
  // Colours are names from the global skin ("white") or "#AARRGGBB" / "#RRGGBB".
  const std::wstring& GetBkColor() const { return bk_color_; }
  void SetBkColor(const std::wstring& color);
  // An image is a path (relative to the window's skin folder, then the theme root, or
  // absolute) or "file='a.png' dest='l,t,r,b' source='l,t,r,b' fade='255'".
  const std::wstring& GetBkImage() const { return bk_image_; }
  void SetBkImage(const std::wstring& image);
  std::wstring GetStateColor(ControlStateType state) const;
  void SetStateColor(ControlStateType state, const std::wstring& color);
  std::wstring GetStateImage(ControlStateType state) const;
  void SetStateImage(ControlStateType state, const std::wstring& image);
  int GetBorderSize() const { return border_size_; }
  void SetBorderSize(int size, bool need_dpi_scale = true);
  // Per-side border widths (left, top, right, bottom), drawn in the border colour.
  void SetBorderSize(const UiRect& sizes, bool need_dpi_scale = true);
  const UiRect& GetBorderSizes() const { return border_sizes_; }
  const std::wstring& GetBorderColor() const { return border_color_; }
  void SetBorderColor(const std::wstring& color);
  // Corner radii; the control's widget (children included) is clipped to the rounded shape.
  UiSize GetBorderRound() const { return border_round_; }
  void SetBorderRound(UiSize round, bool need_dpi_scale = true);
  int GetAlpha() const { return alpha_; }
  void SetAlpha(int alpha);

  // --- Skin attributes --------------------------------------------------------------------
  // Applies one skin attribute; subclasses handle their own names and pass the rest on.
  virtual void SetAttribute(const std::wstring& name, const std::wstring& value);
  // Applies the named classes of the global skin (blank separated) in order.
  void SetClass(const std::wstring& classes);
  // Applies `name="value" name2="value2"` as attributes, in order.
  void ApplyAttributeList(const std::wstring& list);

  // --- Painting ---------------------------------------------------------------------------
  // Paints the control's own look; children paint themselves on top. The context uses
  // window-client coordinates, so GetPos() is where the control is.
  virtual void Paint(IRenderContext* ctx);
  virtual void PaintBkColor(IRenderContext* ctx);
  virtual void PaintBkImage(IRenderContext* ctx);
  virtual void PaintStatusColor(IRenderContext* ctx);
  virtual void PaintStatusImage(IRenderContext* ctx);
  virtual void PaintText(IRenderContext* ctx) { (void)ctx; }
  virtual void PaintBorder(IRenderContext* ctx);
  // Draws an image value (see SetBkImage) into the control's rectangle.
  bool DrawImage(IRenderContext* ctx, const std::wstring& image, const UiRect* dest = nullptr);
  // Schedules a repaint.
  void Invalidate();
  // Animated background images play while the control is visible; these steer them.
  void StartGifPlay();
  void StopGifPlay();
  bool IsGifPlaying() const;

  // --- Events -----------------------------------------------------------------------------
  void AttachEvent(EventType type, const EventCallback& callback);
  void AttachBubbledEvent(EventType type, const EventCallback& callback);
  void DetachEvent(EventType type);
  void AttachAllEvents(const EventCallback& cb) { AttachEvent(kEventAll, cb); }
  void AttachMouseEnter(const EventCallback& cb) { AttachEvent(kEventMouseEnter, cb); }
  void AttachMouseLeave(const EventCallback& cb) { AttachEvent(kEventMouseLeave, cb); }
  void AttachMouseHover(const EventCallback& cb) { AttachEvent(kEventMouseHover, cb); }
  void AttachButtonDown(const EventCallback& cb) { AttachEvent(kEventMouseButtonDown, cb); }
  void AttachButtonUp(const EventCallback& cb) { AttachEvent(kEventMouseButtonUp, cb); }
  void AttachDoubleClick(const EventCallback& cb) { AttachEvent(kEventMouseDoubleClick, cb); }
  void AttachMenu(const EventCallback& cb) { AttachEvent(kEventMouseMenu, cb); }
  void AttachSetFocus(const EventCallback& cb) { AttachEvent(kEventSetFocus, cb); }
  void AttachKillFocus(const EventCallback& cb) { AttachEvent(kEventKillFocus, cb); }
  void AttachResize(const EventCallback& cb) { AttachEvent(kEventResize, cb); }
  void AttachVisibleChange(const EventCallback& cb) { AttachEvent(kEventVisibleChange, cb); }
  void AttachClick(const EventCallback& cb) { AttachEvent(kEventClick, cb); }
  void AttachNotify(const EventCallback& cb) { AttachEvent(kEventNotify, cb); }

  // Raises an event with this control as the sender.
  void SendEvent(EventType type, WPARAM wParam = 0, LPARAM lParam = 0, wchar_t key = 0,
                 const UiPoint& mouse = {});
  void SendEvent(EventArgs& args);
  // Runs the handlers (own, then bubbled up to the root) and, unless one stopped the event,
  // the control's internal handling.
  virtual void HandleMessageTemplate(EventArgs& msg);
  // The control's internal handling of an event that reached it. The base passes mouse
  // button, enter and leave events on to the parent's internal handling, so a clickable
  // box hears what happens on its children.
  virtual void HandleMessage(EventArgs& msg);
  // What a click does; clickable controls raise kEventClick.
  virtual void Activate() {}
  // Whether a mouse button pressed on this control is taken by it.
  virtual bool IsClickable() const { return false; }

  // --- Toolkit internals ------------------------------------------------------------------
  internal::ControlHost* host() const;
  internal::ControlPrivate* priv() const { return d_.get(); }
  // The folder of the skin file the control came from (for relative image paths).
  const std::wstring& GetSkinFolder() const { return skin_folder_; }
  void SetSkinFolder(const std::wstring& folder);
  // Gives this control and its descendants in a window what tools see them as, once tools
  // look (internal/control_accessible.h): the stand-ins of those without a widget, in order,
  // and the widgets' names of their parents' stand-ins.
  void DescribeForTools();

 protected:
  // Called when the control's rectangle changed (after the widget moved).
  virtual void OnPosChanged() {}
  // Called by SetPos when a parked control comes back, its new rectangle set but its widget
  // still hidden (a box places its children there, so they show at their places).
  virtual void OnLeavingPark() {}
  // Called when the control (with its parents) was shown or hidden.
  virtual void OnVisibilityChanged() {}
  // Called by Invalidate: the control's look may have changed.
  virtual void OnInvalidated() {}
  // Syncs the widget with the control's visibility, enabled state and position.
  // `inside`: whether a widgetless box syncs the widgets it holds too.
  void SyncWidget(bool inside = true);
  // Gives the widget the control's name and type (see core/introspection.h).
  void NameWidget();
  // Sets an object property (core/introspection.h) on what tools see the control as, its widget
  // or its stand-in, and on whichever of them it gets later; null clears it.
  void PublishObject(const char* name, QObject* value);
  // The picture of a file this control shows; the control holds it (shared with every other
  // control showing the file) until its images change. Null when the file cannot be read.
  const Image* ShownImage(const std::wstring& path);
  // Lets go of the pictures held; call when an image value of the control changes.
  void ReleaseShownImages();
  // Tells introspection which picture the control shows (its file, resolved).
  void PublishImage();
  // The state the look shows: disabled while the control or a parent is disabled.
  ControlStateType GetPaintState() const { return IsEnabled() ? state_ : kControlStateDisabled; }
  // The entry of `state` in a per-state table, else the normal state's; "" when neither.
  static std::wstring ValueForState(const std::map<ControlStateType, std::wstring>& values,
                                    ControlStateType state);
  // Fills the control's rectangle in the colour, with its round corners when it has them.
  void FillShape(IRenderContext* ctx, DWORD argb);
  // Runs the handlers of `map` for the event; false when one stopped it or the control is gone.
  bool RunHandlers(const EventMap& map, EventArgs& msg);

  Box* parent_ = nullptr;
  Window* window_ = nullptr;

 private:
  friend class Box;
  friend class Window;

  // Gives the control a widget of its own (a native part, the root, or one that must lie above
  // its siblings' widgets); until then its nearest ancestor's widget paints it. A box's
  // descendants move into the new widget.
  void MakeWidget();
  // Painted by `painter` (its nearest widget's), with its stand-in for tools under its parent's.
  void PaintIn(QWidget* painter);
  // Repaints where a widgetless control was and is, after a move or a change of visibility.
  void SyncPainted(bool inside = true);
  // The widget this control's widget lives in (and that paints it when it has none).
  QWidget* HomeWidget() const;
  // What tools see the control as: its widget, else its stand-in (made when missing).
  QObject* StandIn();
  // Tells introspection which control holds this one's widget when that is not its Qt parent.
  void PublishParent();
  // Whether the ancestors without a widget show this control's widget; and whether their
  // rectangles and round corners let any of it (placed at `geometry`) show, with `clip` the
  // part that shows (local coordinates; empty when all of it).
  bool ShownThroughAncestors() const;
  bool ClipOfAncestors(const QRect& geometry, QRegion* clip) const;
  // Syncs the widgets held by a widgetless `box` (its descendants' down to the first widget of
  // each branch) after the box moved, showed, hid, was parked or left its tree.
  static void SyncWidgetsInside(Box* box);
  void Place(UiRect rc, bool sync_inside);

  std::unique_ptr<internal::ControlPrivate> d_;
  std::unique_ptr<UserDataBase> user_data_;
  std::wstring name_;
  std::wstring data_id_;
  std::wstring skin_folder_;
  bool inited_ = false;
  bool visible_ = true;
  bool parked_ = false;
  bool enabled_ = true;
  bool mouse_enabled_ = true;
  bool keyboard_enabled_ = true;
  bool float_ = false;
  ControlStateType state_ = kControlStateNormal;
  CursorType cursor_ = CursorType::kArrow;
  UiRect pos_;
  int fixed_width_ = DUI_LENGTH_STRETCH;
  int fixed_height_ = DUI_LENGTH_STRETCH;
  int min_width_ = 0;
  int max_width_ = INT_MAX;
  int min_height_ = 0;
  int max_height_ = INT_MAX;
  UiRect margin_;
  HorAlignment hor_align_ = HorAlignment::kLeft;
  VerAlignment ver_align_ = VerAlignment::kTop;
  std::wstring bk_color_;
  std::wstring bk_image_;
  std::map<ControlStateType, std::wstring> state_colors_;
  std::map<ControlStateType, std::wstring> state_images_;
  int border_size_ = 0;
  UiRect border_sizes_;
  std::wstring border_color_;
  UiSize border_round_;
  int alpha_ = 255;
  EventMap on_event_;
  EventMap on_bubbled_event_;
};

}  // namespace ui
