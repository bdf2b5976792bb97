#include "platform/ui/internal/control_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <optional>

#include "platform/ui/controls/combo.h"
#include "platform/ui/core/box.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/controls/slider.h"
#include "platform/ui/controls/tab_box.h"
#include "platform/ui/controls/tree_view.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/internal/window_widget.h"
#include "platform/ui/window/window.h"

namespace ui::internal {

namespace {

template <typename T>
bool Is(const Control* control) {
  return dynamic_cast<const T*>(control) != nullptr;
}

bool IsOption(const Control* control) {
  return Is<OptionTemplate<Control>>(control) || Is<OptionTemplate<Box>>(control);
}

bool IsSelected(const Control* control) {
  if (auto* option = dynamic_cast<const OptionTemplate<Control>*>(control)) return option->IsSelected();
  if (auto* box = dynamic_cast<const OptionTemplate<Box>*>(control)) return box->IsSelected();
  return false;
}

// Most derived kinds first: a menu item is a list row is an option box.
QAccessible::Role RoleOf(const Control* control) {
  if (Is<MenuElement>(control)) return QAccessible::MenuItem;
  if (Is<TreeNode>(control)) return QAccessible::TreeItem;
  if (Is<ListContainerElement>(control)) return QAccessible::ListItem;
  if (Is<CheckBoxTemplate<Control>>(control) || Is<CheckBoxTemplate<Box>>(control)) return QAccessible::CheckBox;
  if (IsOption(control)) return QAccessible::RadioButton;
  if (Is<ButtonTemplate<Control>>(control) || Is<ButtonTemplate<Box>>(control)) return QAccessible::Button;
  if (Is<LabelTemplate<Control>>(control) || Is<LabelTemplate<Box>>(control)) return QAccessible::StaticText;
  if (Is<RichEdit>(control)) return QAccessible::EditableText;
  if (Is<Combo>(control)) return QAccessible::ComboBox;
  if (Is<Slider>(control)) return QAccessible::Slider;
  if (Is<TreeView>(control)) return QAccessible::Tree;
  if (Is<ListBox>(control)) return QAccessible::List;
  if (Is<TabBox>(control)) return QAccessible::PageTabList;
  if (Is<Box>(control)) return QAccessible::Grouping;
  return QAccessible::Client;
}

// What the control shows as its text. An edit's text is its native widget's to tell (a
// password edit tells it masked), so the control names none of its own, but for a read-only
// rich text, which is painted without one.
QString TextOf(const Control* control) {
  if (auto* edit = dynamic_cast<const RichEdit*>(control); edit && edit->IsReadOnly() && !edit->IsPassword()) {
    return ToQString(edit->GetText());
  }
  if (auto* label = dynamic_cast<const LabelTemplate<Control>*>(control)) return ToQString(label->GetText());
  if (auto* box = dynamic_cast<const LabelTemplate<Box>*>(control)) return ToQString(box->GetText());
  if (auto* combo = dynamic_cast<const Combo*>(control)) return ToQString(combo->GetText());
  return QString();
}

// The control's own rules (its parents count) for its live state, `shown` where it is painted.
void FillState(const Control* control, bool shown, QAccessible::State& s) {
  s.disabled = !control->IsEnabled();
  s.invisible = !control->IsVisible() || !shown;
  s.focusable = control->IsKeyboardEnabled();
  s.focused = control->IsFocused();
  if (IsOption(control)) {
    s.checkable = true;
    s.checked = IsSelected(control);
  }
}

// The texts a control answers itself, the same with or without a widget of its own.
std::optional<QString> OwnText(const Control* control, QAccessible::Text t) {
  if (t == QAccessible::Name) return TextOf(control);
  if (t == QAccessible::Description) return ToQString(control->GetToolTipText());
  return std::nullopt;
}

class ControlAccessible : public QAccessibleWidget {
 public:
  explicit ControlAccessible(ControlHost* host) : QAccessibleWidget(host), host_(host) {}

  QAccessible::Role role() const override {
    const Control* control = Live();
    return control ? RoleOf(control) : QAccessible::Client;
  }

  QString text(QAccessible::Text t) const override {
    const Control* control = Live();
    if (!control) return QString();
    if (std::optional<QString> own = OwnText(control, t)) return *own;
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // The control's own rules, not only what the widget shows.
    if (const Control* control = Live()) FillState(control, host_->isVisible(), s);
    return s;
  }

 private:
  const Control* Live() const { return host_ ? host_->control() : nullptr; }

  QPointer<ControlHost> host_;
};

// A control painted by its parent's widget, seen through its stand-in: the same answers, with
// its own rectangle and visibility (it is shown while its painting widget is).
class PaintedControlAccessible : public QAccessibleObject {
 public:
  explicit PaintedControlAccessible(ControlShadow* shadow) : QAccessibleObject(shadow), shadow_(shadow) {}

  QAccessible::Role role() const override {
    const Control* control = Live();
    return control ? RoleOf(control) : QAccessible::Client;
  }

  QString text(QAccessible::Text t) const override {
    const Control* control = Live();
    return control ? OwnText(control, t).value_or(QString()) : QString();
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    const Control* control = Live();
    QWidget* painter = control ? control->priv()->painter.data() : nullptr;
    if (!control || !painter) {
      s.invisible = true;
      return s;
    }
    FillState(control, control->GetWindow() && ShownByPainter(control) && painter->isVisible(), s);
    return s;
  }

  // On the screen, as a widget's.
  QRect rect() const override {
    const Control* control = Live();
    QWidget* painter = control ? control->priv()->painter.data() : nullptr;
    if (!painter) return QRect();
    const QRect local = ToQRect(control->GetPos()).translated(-ClientOrigin(painter));
    return QRect(painter->mapToGlobal(local.topLeft()), local.size());
  }

  QAccessibleInterface* parent() const override {
    QObject* parent = shadow_ ? shadow_->parent() : nullptr;
    return parent ? QAccessible::queryAccessibleInterface(parent) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

 private:
  const Control* Live() const { return shadow_ ? shadow_->control() : nullptr; }

  QPointer<ControlShadow> shadow_;
};

QAccessibleInterface* ControlAccessibleFactory(const QString& class_name, QObject* object) {
  (void)class_name;
  if (auto* host = dynamic_cast<ControlHost*>(object)) return new ControlAccessible(host);
  if (auto* shadow = dynamic_cast<ControlShadow*>(object)) return new PaintedControlAccessible(shadow);
  return nullptr;
}

// Whether tools look; unknown until the platform can be asked.
enum class Looking { kUnknown, kNo, kYes };
Looking& ToolsLooking() {
  static Looking looking = Looking::kUnknown;
  return looking;
}

// When accessibility turns on, the controls of every open window are described. When it turns
// off, the controls joining a window after are not; those described stay so.
class ToolsWatch : public QAccessible::ActivationObserver {
 public:
  void accessibilityActiveChanged(bool active) override {
    ToolsLooking() = active ? Looking::kYes : Looking::kNo;
    if (!active) return;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* widget = dynamic_cast<WindowWidget*>(top);
      if (widget && widget->window() && widget->window()->GetRoot()) widget->window()->GetRoot()->DescribeForTools();
    }
  }
};

}  // namespace

void InstallControlAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(ControlAccessibleFactory);
    return true;
  }();
  (void)installed;
}

void WatchForTools() {
  static const bool watching = [] {
    static ToolsWatch watch;
    QAccessible::installActivationObserver(&watch);
    return true;
  }();
  (void)watching;
}

bool ToolsLook() {
  // A platform whose accessibility is on already (an assistive tool running as the program
  // starts) never tells the observer.
  if (ToolsLooking() == Looking::kUnknown && QCoreApplication::instance()) {
    ToolsLooking() = QAccessible::isActive() ? Looking::kYes : Looking::kNo;
  }
  return ToolsLooking() == Looking::kYes;
}

}  // namespace ui::internal
