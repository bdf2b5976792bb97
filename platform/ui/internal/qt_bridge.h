// Private to the toolkit: conversions between the toolkit's types and Qt's, the widget that
// paints a control, and the Qt application the toolkit runs in.
#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/core/image.h"
#include "platform/ui/core/types.h"
#include "platform/ui/internal/rounded_shape.h"

class QMovie;

namespace ui {
class Box;
class Control;
class Window;
}

namespace ui::internal {

inline QString ToQString(const std::wstring& text) { return QString::fromStdWString(text); }
inline std::wstring FromQString(const QString& text) { return text.toStdWString(); }
inline QRect ToQRect(const UiRect& rc) { return QRect(rc.left, rc.top, rc.GetWidth(), rc.GetHeight()); }
inline UiRect FromQRect(const QRect& rc) {
  return UiRect{rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
}
inline QColor ToQColor(DWORD argb) {
  return QColor((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}

// The Qt widget of type W directly inside `parent` (the native part of a control: a combo's
// drop-down, a slider, a scroll bar), or null.
template <typename W>
W* DirectChild(QWidget* parent) {
  return parent ? parent->findChild<W*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Creates the QApplication when none exists yet (on the calling thread, which must be the
// process's first thread).
void EnsureApplication();

// How deep the toolkit is inside Qt's delivery of an event to one of its widgets. Widgets are
// deleted later rather than at once while it is above 0, so a handler may destroy the
// control or window whose event it is handling.
int& EventDispatchDepth();
struct DispatchScope {
  DispatchScope() { ++EventDispatchDepth(); }
  ~DispatchScope() { --EventDispatchDepth(); }
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;
};
void DisposeWidget(QWidget* widget);

// The widget of one control: paints it and follows its geometry. Its mouse events go to the
// window, which routes the mouse to controls by their positions. A box's widget (or the one
// its children live in) also paints the descendants that own no widget, after the box itself:
// its widgetless children, the widgetless children of those, and so on.
class ControlHost : public QWidget {
 public:
  explicit ControlHost(Control* control);
  Control* control() const { return control_; }
  void Detach() { control_ = nullptr; }
  // Clips the widget to its round corners and to `clip_`.
  void UpdateMask();
  // The part of the widget its widgetless ancestors let show (local coordinates); empty when
  // they show all of it.
  void SetClip(const QRegion& clip) { clip_ = clip; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // A colour the widget fills each update with before its controls paint (none by default);
  // filled with the same painter as they, so the paint begins one painter, not two.
  virtual std::optional<QColor> Underlay() const { return std::nullopt; }

 private:
  Control* control_;
  // What the current mask was built for (an empty size: no mask).
  QSize mask_size_;
  UiSize mask_round_;
  QRegion mask_clip_;
  QRegion clip_;
};

// What stands for a control that owns no widget in Qt's object model, for tools outside the
// program's code (core/introspection.h): it carries the control's name and properties, sits
// under what stands for its parent (the parent's widget, or the parent's own stand-in), and
// answers Qt's accessibility queries (text, role, state, and the control's rectangle on the
// screen).
class ControlShadow : public QObject {
 public:
  explicit ControlShadow(Control* control) : control_(control) {}
  Control* control() const { return control_; }
  void Detach() { control_ = nullptr; }

 private:
  Control* control_;
};

struct ControlPrivate {
  QPointer<ControlHost> host;
  std::unique_ptr<QMovie> movie;
  std::wstring movie_path;
  bool gif_stopped = false;
  std::wstring tooltip;
  // The pictures the control shows, by full path (see Control::ShownImage).
  std::map<std::wstring, Image> shown_images;
  // What the widget was last told of the control (its name, type and picture), so that setting
  // the same again costs nothing.
  bool widget_named = false;
  std::wstring widget_name;
  std::wstring widget_type;
  bool image_published = false;
  std::wstring published_image;
  // A control without a widget of its own (painted by its nearest ancestor's widget): its
  // stand-in for introspection, the widget that paints it, and the rectangle last shown there
  // (empty while nothing of it is shown).
  QPointer<ControlShadow> shadow;
  QPointer<QWidget> painter;
  UiRect painted;
  // Whether the widget names its parent's stand-in (introspection::kControlParentProperty).
  bool parent_published = false;
  // Clears that property when the stand-in it names is destroyed.
  QMetaObject::Connection parent_watch;
  // The object properties the control published (Control::PublishObject), by name.
  std::map<std::string, QObject*> published_objects;
  // The control as a box, while it is one (set by Box): the walks over a tree that layout and
  // painting do for every control asked a dynamic_cast each time.
  Box* box = nullptr;
  ~ControlPrivate();
};

// The widget that paints the widgetless descendants of `box` and holds the widgets of its other
// descendants: the children's widget of `box` or of its nearest ancestor with a widget; null
// while none of them is in a tree with one.
QWidget* ChildrenPainter(const Box* box);
// Whether `control` and its ancestors without a widget are visible, not parked and in a tree
// under an ancestor with a widget (so its painting widget shows it).
bool ShownByPainter(const Control* control);

// The window-client point at the top left of `widget` (a control's widget, or one inside it).
QPoint ClientOrigin(const QWidget* widget);
// The box whose children `widget` holds (Box::ChildWidgetParent), or null.
Box* ChildrenOwner(const QWidget* widget);
// Repaints `rc` (window-client coordinates) of the widget that paints the control, if any.
void InvalidatePainted(Control* control, const UiRect& rc);

// The widget that is the parent of a window's root control.
QWidget* WindowClientWidget(Window* window);

}  // namespace ui::internal
