// Private to the toolkit: conversions between the toolkit's types and Qt's, the widget that
// paints a control, and the Qt application the toolkit runs in.
#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

#include "platform/ui/core/image.h"
#include "platform/ui/core/types.h"

class QMovie;

namespace ui {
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
// window, which routes the mouse to controls by their positions.
class ControlHost : public QWidget {
 public:
  explicit ControlHost(Control* control);
  Control* control() const { return control_; }
  void Detach() { control_ = nullptr; }
  void UpdateMask();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Control* control_;
  // What the current mask was built for (an empty size: no mask).
  QSize mask_size_;
  UiSize mask_round_;
};

struct ControlPrivate {
  QPointer<ControlHost> host;
  std::unique_ptr<QMovie> movie;
  std::wstring movie_path;
  bool gif_stopped = false;
  std::wstring tooltip;
  // The pictures the control shows, by full path (see Control::ShownImage).
  std::map<std::wstring, Image> shown_images;
  ~ControlPrivate();
};

// The widget that is the parent of a window's root control.
QWidget* WindowClientWidget(Window* window);

}  // namespace ui::internal
