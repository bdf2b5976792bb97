#include "platform/ui/internal/control_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "platform/ui/controls/combo.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/controls/slider.h"
#include "platform/ui/controls/tab_box.h"
#include "platform/ui/controls/tree_view.h"
#include "platform/ui/internal/qt_bridge.h"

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
// password edit tells it masked), so the control names none of its own.
QString TextOf(const Control* control) {
  if (auto* label = dynamic_cast<const LabelTemplate<Control>*>(control)) return ToQString(label->GetText());
  if (auto* box = dynamic_cast<const LabelTemplate<Box>*>(control)) return ToQString(box->GetText());
  if (auto* combo = dynamic_cast<const Combo*>(control)) return ToQString(combo->GetText());
  return QString();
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
    switch (t) {
      case QAccessible::Name: return TextOf(control);
      case QAccessible::Description: return ToQString(control->GetToolTipText());
      default: return QAccessibleWidget::text(t);
    }
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    const Control* control = Live();
    if (!control) return s;
    // The control's own rules (its parents count), not only what the widget shows.
    s.disabled = !control->IsEnabled();
    s.invisible = !control->IsVisible() || !host_->isVisible();
    s.focusable = control->IsKeyboardEnabled();
    s.focused = control->IsFocused();
    if (IsOption(control)) {
      s.checkable = true;
      s.checked = IsSelected(control);
    }
    return s;
  }

 private:
  const Control* Live() const { return host_ ? host_->control() : nullptr; }

  QPointer<ControlHost> host_;
};

QAccessibleInterface* ControlAccessibleFactory(const QString& class_name, QObject* object) {
  (void)class_name;
  auto* host = dynamic_cast<ControlHost*>(object);
  return host ? new ControlAccessible(host) : nullptr;
}

}  // namespace

void InstallControlAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(ControlAccessibleFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace ui::internal
