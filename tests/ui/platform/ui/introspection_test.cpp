// What tools outside the program see of the toolkit through Qt: window and control widgets
// named after the window class and the skin names, the control types, and the controls'
// text, kind and state through Qt's accessibility layer, read live.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>

#include "platform/ui/core/introspection.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/testing/ui_test_input.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace {

namespace introspection = ui::introspection;

class IntrospectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = ui_test::OpenBasicWindow(L"basic_window.xml", &record_);
    ASSERT_NE(window_, nullptr);
    top_ = ui::internal::WindowClientWidget(window_);
    ASSERT_NE(top_, nullptr);
  }
  void TearDown() override {
    if (!record_.deleted) window_->DestroyWindow();
  }

  // The control's widget as an outside tool finds it: by object name below the window.
  QWidget* Widget(const char* name) const { return top_->findChild<QWidget*>(QString::fromUtf8(name)); }
  QAccessibleInterface* Accessible(const char* name) const {
    QWidget* widget = Widget(name);
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
  }

  ui_test::TestWindow::Record record_;
  ui_test::TestWindow* window_ = nullptr;
  QWidget* top_ = nullptr;
};

TEST_F(IntrospectionTest, WindowAndControlWidgetsCarryClassNamesAndTypes) {
  EXPECT_EQ(top_->objectName(), "TestWindow");
  EXPECT_EQ(top_->property(introspection::kWindowHandleProperty).toULongLong(), window_->GetHWND());

  const struct {
    const char* name;
    const char* type;
  } cases[] = {{"root", "VBox"},       {"btn_ok", "Button"}, {"op_a", "Option"},
               {"remember", "CheckBox"}, {"edit", "RichEdit"}, {"list", "ListBox"},
               {"tabs", "TabBox"},     {"title", "Label"}};
  for (const auto& c : cases) {
    QWidget* widget = Widget(c.name);
    ASSERT_NE(widget, nullptr) << c.name;
    EXPECT_EQ(widget->property(introspection::kControlTypeProperty).toString(), c.type) << c.name;
    EXPECT_EQ(widget->window(), top_) << c.name;
  }

  // A renamed control is found under its new name only.
  window_->FindControl(L"btn_ok")->SetName(L"btn_renamed");
  EXPECT_EQ(Widget("btn_ok"), nullptr);
  EXPECT_NE(Widget("btn_renamed"), nullptr);
}

TEST_F(IntrospectionTest, AccessibilityTellsTextKindAndLiveState) {
  struct Role {
    const char* name;
    QAccessible::Role role;
    const char* text;
  } roles[] = {{"btn_ok", QAccessible::Button, "确定"},  {"op_b", QAccessible::RadioButton, "B"},
               {"remember", QAccessible::CheckBox, "记住"}, {"edit", QAccessible::EditableText, ""},
               {"row", QAccessible::Grouping, ""},         {"list", QAccessible::List, ""}};
  for (const Role& r : roles) {
    QAccessibleInterface* a = Accessible(r.name);
    ASSERT_NE(a, nullptr) << r.name;
    EXPECT_EQ(a->role(), r.role) << r.name;
    EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(r.text)) << r.name;
  }

  auto* button = dynamic_cast<ui::Button*>(window_->FindControl(L"btn_ok"));
  button->SetText(L"好的");
  EXPECT_EQ(Accessible("btn_ok")->text(QAccessible::Name), "好的");

  // Disabled and hidden through a parent count, as they do for the control itself.
  EXPECT_FALSE(Accessible("btn_ok")->state().disabled);
  window_->FindControl(L"row")->SetEnabled(false);
  EXPECT_TRUE(Accessible("btn_ok")->state().disabled);
  window_->FindControl(L"row")->SetEnabled(true);
  EXPECT_FALSE(Accessible("btn_ok")->state().invisible);
  window_->FindControl(L"row")->SetVisible(false);
  EXPECT_TRUE(Accessible("btn_ok")->state().invisible);
  window_->FindControl(L"row")->SetVisible(true);

  // Options tell whether they are checked; a click changes it.
  QAccessibleInterface* b = Accessible("op_b");
  EXPECT_TRUE(b->state().checkable);
  EXPECT_FALSE(b->state().checked);
  ui::testing::ClickControl(window_->FindControl(L"op_b"));
  EXPECT_TRUE(b->state().checked);
  EXPECT_FALSE(Accessible("op_a")->state().checked);
  EXPECT_FALSE(Accessible("btn_ok")->state().checkable);
}

TEST_F(IntrospectionTest, AControlGoneBeforeItsWidgetAnswersBlank) {
  QWidget* widget = Widget("btn_cancel");
  ASSERT_NE(widget, nullptr);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
  ASSERT_NE(a, nullptr);
  QPointer<QWidget> watch(widget);
  // Removing the control leaves its widget to be deleted later by Qt; asked in between, the
  // interface must not reach the deleted control.
  {
    ui::internal::DispatchScope inside_an_event;
    auto* row = dynamic_cast<ui::Box*>(window_->FindControl(L"row"));
    row->Remove(window_->FindControl(L"btn_cancel"));
    if (watch) {
      EXPECT_EQ(a->text(QAccessible::Name), "");
      EXPECT_EQ(a->role(), QAccessible::Client);
    }
  }
  ui::testing::ProcessEvents();
  EXPECT_TRUE(watch.isNull());
}

}  // namespace
