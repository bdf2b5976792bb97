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

  // The control as an outside tool finds it: by object name below the window (its widget, or
  // what stands for it where its parent's widget paints it).
  QObject* Widget(const char* name) const {
    for (QObject* object : top_->findChildren<QObject*>(QString::fromUtf8(name))) {
      if (object->property(introspection::kControlTypeProperty).isValid()) return object;
    }
    return nullptr;
  }
  QAccessibleInterface* Accessible(const char* name) const {
    QObject* widget = Widget(name);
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
    QObject* widget = Widget(c.name);
    ASSERT_NE(widget, nullptr) << c.name;
    EXPECT_EQ(widget->property(introspection::kControlTypeProperty).toString(), c.type) << c.name;
    ASSERT_NE(QAccessible::queryAccessibleInterface(widget), nullptr) << c.name;
    // Where it is on the screen, as its widget would tell.
    const ui::UiRect& pos = window_->FindControl(nbase::UTF8ToWide(c.name))->GetPos();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(widget)->rect(),
              QRect(top_->mapToGlobal(QPoint(pos.left, pos.top)), QSize(pos.GetWidth(), pos.GetHeight())))
        << c.name;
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
  QObject* widget = Widget("btn_cancel");
  ASSERT_NE(widget, nullptr);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
  ASSERT_NE(a, nullptr);
  QPointer<QObject> watch(widget);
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

TEST_F(IntrospectionTest, ControlsTellThePictureTheyShow) {
  auto image_of = [this](const char* name) {
    return Widget(name)->property(introspection::kControlImageProperty).toString();
  };
  const QString dot = QString::fromStdWString(ui_test::SkinsDir() + L"/basic/dot.png");
  EXPECT_EQ(image_of("filler"), QString());

  ui::Control* filler = window_->FindControl(L"filler");
  filler->SetBkImage(L"file='dot.png' dest='0,0,4,4'");  // relative: the skin's folder
  EXPECT_EQ(image_of("filler"), dot);

  // Without a background, an image button's face.
  ui::Control* cancel = window_->FindControl(L"btn_cancel");
  cancel->SetStateImage(ui::kControlStateHot, L"dot.png");
  EXPECT_EQ(image_of("btn_cancel"), QString());
  cancel->SetStateImage(ui::kControlStateNormal, L"dot.png");
  EXPECT_EQ(image_of("btn_cancel"), dot);
  cancel->SetBkImage(L"/abs/elsewhere.png");  // absolute paths stay
  EXPECT_EQ(image_of("btn_cancel"), "/abs/elsewhere.png");

  filler->SetBkImage(L"");
  EXPECT_EQ(image_of("filler"), QString());
}

TEST_F(IntrospectionTest, ControlsTellTheirOpacityAndDataId) {
  QObject* widget = Widget("filler");
  ASSERT_NE(widget, nullptr);
  EXPECT_FALSE(widget->property(introspection::kControlAlphaProperty).isValid()) << "never set: opaque";
  EXPECT_EQ(widget->property(introspection::kControlDataIdProperty).toString(), QString());
  ui::Control* filler = window_->FindControl(L"filler");
  for (const auto& [set, told] : {std::pair{100, 100}, {300, 255}, {-4, 0}, {255, 255}}) {
    filler->SetAlpha(set);
    EXPECT_EQ(widget->property(introspection::kControlAlphaProperty).toInt(), told) << set;
  }
  filler->SetDataID(L"礼物-7");
  EXPECT_EQ(widget->property(introspection::kControlDataIdProperty).toString(), QString::fromUtf8("礼物-7"));
  filler->SetDataID(L"");
  EXPECT_EQ(widget->property(introspection::kControlDataIdProperty).toString(), QString());
}
