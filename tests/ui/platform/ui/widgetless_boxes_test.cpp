// Boxes without widgets: the nearest ancestor's widget paints a box and what it holds, the
// widgets inside it (a native edit) live among that ancestor's widgets and follow the box, and
// tools find every control under what stands for its parent.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QVariant>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/ui/core/introspection.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/testing/ui_test_input.h"
#include "tests/ui/platform/ui/basic_window_test.h"
#include "tests/ui/platform/ui/painted_area.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace {

using ui::UiPoint;
using ui::UiRect;

using ui_test::MiddleOf;
QRect AsQRect(const UiRect& rc) { return QRect(rc.left, rc.top, rc.GetWidth(), rc.GetHeight()); }

class WidgetlessBoxesTest : public ui_test::BasicWindowTest {
 protected:
  WidgetlessBoxesTest() : BasicWindowTest(L"widgetless_boxes.xml") {}
  void SetUp() override {
    BasicWindowTest::SetUp();
    if (window_) top_ = ui::internal::WindowClientWidget(window_);
  }
  QRgb PixelAt(const UiPoint& pt) { return top_->grab().toImage().pixel(pt.x, pt.y) | 0xff000000; }
  // The native edit's widget, where the window shows it (null while it does not).
  QWidget* Input() { return Find(L"input")->priv()->host.data(); }
  QRect InputInWindow() {
    QWidget* input = Input();
    return QRect(input->mapTo(top_, QPoint(0, 0)), input->size());
  }
  void Arrange() {
    window_->ArrangeNow();
    ui::testing::ProcessEvents();
  }

  QWidget* top_ = nullptr;
};

// The root's widget paints the boxes and their children, each over what holds it; the edit's
// widget lives among the root's widgets; tools find each control under its parent's stand-in.
TEST_F(WidgetlessBoxesTest, BoxesArePaintedByTheRootAndStandInsNestAsTheControls) {
  for (const wchar_t* name : {L"row", L"card", L"holder", L"back", L"front", L"tail"}) {
    EXPECT_EQ(Find(name)->priv()->host, nullptr) << nbase::WideToUTF8(name);
  }
  ASSERT_NE(Input(), nullptr);
  EXPECT_EQ(Input()->parentWidget(), Find(L"root")->priv()->host.data());
  EXPECT_EQ(InputInWindow(), AsQRect(Find(L"input")->GetPos()));

  const UiRect row = Find(L"row")->GetPos();
  const UiRect front = Find(L"front")->GetPos();
  const UiRect back = Find(L"back")->GetPos();
  EXPECT_EQ(PixelAt(UiPoint{row.left + 4, row.top + 4}), 0xff000080u) << "the row's own look";
  EXPECT_EQ(PixelAt(MiddleOf(front)), 0xff00ff00u) << "the later child over the earlier one";
  EXPECT_EQ(PixelAt(UiPoint{back.left + 4, back.top + 4}), 0xff0000ffu);
  const UiRect holder = Find(L"holder")->GetPos();
  EXPECT_EQ(PixelAt(UiPoint{holder.left + 4, holder.bottom - 4}), 0xffff0000u)
      << "the holder's look below its edit";

  // Names are found through the stand-ins, nested as the controls are.
  QObject* found = top_->findChild<QObject*>(QStringLiteral("front"));
  ASSERT_NE(found, nullptr);
  std::vector<QString> holders;
  for (QObject* o = found->parent(); o && o != top_; o = o->parent()) holders.push_back(o->objectName());
  EXPECT_EQ(holders, (std::vector<QString>{"card", "row", "root"}));
  EXPECT_EQ(found->property(ui::introspection::kControlTypeProperty).toString(), QStringLiteral("Button"));
  // The edit's widget names the control that holds it.
  auto* holder_stand_in = Input()->property(ui::introspection::kControlParentProperty).value<QObject*>();
  ASSERT_NE(holder_stand_in, nullptr);
  EXPECT_EQ(holder_stand_in->objectName(), QStringLiteral("holder"));
  EXPECT_EQ(holder_stand_in->parent()->objectName(), QStringLiteral("row"));
}

// A row removed while an event is dispatched: the widget inside it is deleted later, and until
// then it must not name the stand-in that went with the row (tools walking up from it would
// read freed memory).
TEST_F(WidgetlessBoxesTest, AWidgetDeletedLaterNamesNoStandInThatIsGone) {
  QPointer<QWidget> input = Input();
  ASSERT_NE(input, nullptr);
  ASSERT_TRUE(input->property(ui::introspection::kControlParentProperty).isValid());
  auto* root = dynamic_cast<ui::Box*>(Find(L"root"));
  ASSERT_NE(root, nullptr);
  {
    ui::internal::DispatchScope dispatching;
    ASSERT_TRUE(root->Remove(Find(L"row")));
  }
  ASSERT_FALSE(input.isNull()) << "deleted later, as inside an event";
  EXPECT_EQ(input->property(ui::introspection::kControlParentProperty).value<QObject*>(), nullptr);
  ui::testing::ProcessEvents();
  EXPECT_TRUE(input.isNull());
}

// Hover, press and click over two overlapping buttons two widgetless boxes deep: the upper one
// alone lights up, shows it and is clicked.
TEST_F(WidgetlessBoxesTest, TheUpperOfOverlappingControlsInNestedBoxesTakesTheMouse) {
  ui::Control* front = Find(L"front");
  ui::Control* back = Find(L"back");
  std::vector<std::wstring> clicks;
  for (ui::Control* c : {front, back}) {
    c->AttachClick([&clicks](ui::EventArgs* e) {
      clicks.push_back(e->pSender->GetName());
      return true;
    });
  }
  const UiPoint both = MiddleOf(front->GetPos());
  const UiPoint back_only{back->GetPos().left + 4, both.y};
  struct Step {
    const char* what;
    UiPoint at;
    ui::Control* hovered;
    QRgb shown;
  };
  const Step steps[] = {
      {"over both", both, front, 0xff00c000},
      {"over the lower only", back_only, back, 0xff0000c0},
      {"back over both", both, front, 0xff00c000},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ui::testing::MoveMouseTo(window_, step.at);
    ui::testing::ProcessEvents();
    EXPECT_EQ(window_->GetHoverControl(), step.hovered);
    EXPECT_EQ(PixelAt(step.at), step.shown);
    ui::Control* other = step.hovered == front ? back : front;
    EXPECT_EQ(other->GetState(), ui::kControlStateNormal);
  }
  ui::testing::PressAt(window_, both);
  ui::testing::ProcessEvents();
  EXPECT_EQ(front->GetState(), ui::kControlStatePushed);
  EXPECT_EQ(PixelAt(both), 0xff008000u);
  ui::testing::ReleaseAt(window_, both);
  ui::testing::ClickAt(window_, back_only);
  EXPECT_EQ(clicks, (std::vector<std::wstring>{L"front", L"back"}));
}

// The edit's widget follows the boxes that hold it: it moves with them, hides while one of
// them is hidden or parked, and shows only what its holder's rectangle lets show.
TEST_F(WidgetlessBoxesTest, AWidgetInsideFollowsItsBoxesWhenTheyMoveHideAndClip) {
  ui::Control* row = Find(L"row");
  ui::Control* holder = Find(L"holder");
  ui::Control* input = Find(L"input");
  ASSERT_TRUE(Input()->isVisible());

  auto* row_box = dynamic_cast<ui::Box*>(row);
  ASSERT_NE(row_box, nullptr);
  row_box->SetPadding(UiRect{30, 10, 10, 10});
  Arrange();
  EXPECT_EQ(InputInWindow(), AsQRect(input->GetPos()));
  EXPECT_EQ(input->GetPos().left, holder->GetPos().left);

  struct Hide {
    const char* what;
    ui::Control* box;
  };
  for (const Hide& hide : {Hide{"holder", holder}, Hide{"row", row}}) {
    SCOPED_TRACE(hide.what);
    hide.box->SetVisible(false);
    Arrange();
    EXPECT_FALSE(Input()->isVisible());
    hide.box->SetVisible(true);
    Arrange();
    EXPECT_TRUE(Input()->isVisible());
    EXPECT_EQ(InputInWindow(), AsQRect(input->GetPos()));
  }

  // Parked (a list's row scrolled away), the row takes its widgets out of view; placed again,
  // they show where it is.
  const UiRect placed = row->GetPos();
  row->Park(placed);
  EXPECT_FALSE(Input()->isVisible());
  QAccessibleInterface* front = QAccessible::queryAccessibleInterface(top_->findChild<QObject*>("front"));
  ASSERT_NE(front, nullptr);
  EXPECT_TRUE(front->state().invisible) << "a control of a parked row is not shown";
  row->SetPos(placed);
  EXPECT_TRUE(Input()->isVisible());
  EXPECT_FALSE(front->state().invisible);
  EXPECT_EQ(InputInWindow(), AsQRect(input->GetPos()));

  // Wider than its holder: the part beyond the holder is not shown, the control beside shows.
  input->SetFixedWidth(160, true, false);
  Arrange();
  const UiRect holder_pos = holder->GetPos();
  ASSERT_GT(input->GetPos().right, holder_pos.right);
  EXPECT_EQ(Input()->mask().boundingRect(), QRect(0, 0, holder_pos.GetWidth(), input->GetPos().GetHeight()));
  EXPECT_EQ(PixelAt(UiPoint{holder_pos.right + 10, input->GetPos().top + 5}), 0xff00ffffu);
}

// A change inside nested widgetless boxes repaints the changed control's rectangle only.
TEST_F(WidgetlessBoxesTest, AnUpdateInsideNestedBoxesRepaintsOnlyItsRectangle) {
  ui::Control* card = Find(L"card");
  ui::Control* front = Find(L"front");
  ui_test::PaintedArea painted(window_);
  struct Case {
    const char* what;
    ui::Control* control;
    const wchar_t* colour;
  };
  for (const Case& c : {Case{"the box", card, L"#FF404040"}, Case{"a leaf in it", front, L"#FF123456"}}) {
    SCOPED_TRACE(c.what);
    ui::testing::ProcessEvents();
    painted.Reset();
    if (c.control == card) card->SetBkColor(c.colour);
    else front->SetStateColor(ui::kControlStateNormal, c.colour);
    ui::testing::ProcessEvents();
    EXPECT_EQ(painted.region(), QRegion(AsQRect(c.control->GetPos())));
  }
  EXPECT_EQ(PixelAt(MiddleOf(front->GetPos())), 0xff123456u);
}

// What is added later keeps the children's order: a widget put into a widgetless box goes
// below the widgets of what follows the box (here over it), and a child inserted before others
// stands before them for tools.
TEST_F(WidgetlessBoxesTest, WhatIsAddedLaterKeepsTheChildrensOrder) {
  auto* lower = dynamic_cast<ui::Box*>(Find(L"lower"));
  auto* row = dynamic_cast<ui::Box*>(Find(L"row"));
  ASSERT_NE(lower, nullptr);
  ASSERT_NE(row, nullptr);
  auto* added = new ui::RichEdit;
  added->SetName(L"added");
  added->SetFixedHeight(40);
  ASSERT_TRUE(lower->Add(added));
  auto* lead = new ui::Label;
  lead->SetName(L"lead");
  lead->SetFixedWidth(10);
  ASSERT_TRUE(row->AddAt(lead, 0));
  Arrange();

  QWidget* upper = Find(L"upper")->priv()->host.data();
  QWidget* below = added->priv()->host.data();
  ASSERT_NE(upper, nullptr);
  ASSERT_NE(below, nullptr);
  ASSERT_EQ(below->parentWidget(), upper->parentWidget());
  const QObjectList& stacked = upper->parentWidget()->children();
  EXPECT_LT(stacked.indexOf(below), stacked.indexOf(upper));
  const UiPoint both = MiddleOf(Find(L"upper")->GetPos());
  ASSERT_TRUE(added->GetPos().IsPointIn(both));
  QWidget* shown = top_->childAt(both.x, both.y);
  EXPECT_TRUE(shown == upper || upper->isAncestorOf(shown)) << "the later sibling's widget lies on top";

  QObject* row_stand_in = top_->findChild<QObject*>(QStringLiteral("row"));
  ASSERT_NE(row_stand_in, nullptr);
  std::vector<QString> names;
  for (QObject* child : row_stand_in->children()) names.push_back(child->objectName());
  EXPECT_EQ(names, (std::vector<QString>{"lead", "card", "holder", "tail"}));
}

// Nobody looking (accessibility off), painted controls get no stand-ins; when a tool turns it
// on, every open window's controls are found nested and ordered as the controls are, the edit's
// widget names its holder, and a control added then is found at once.
TEST_F(WidgetlessBoxesTest, StandInsAreMadeWhenToolsLook) {
  struct LookAgain {
    ~LookAgain() { QAccessible::setActive(true); }
  } look_again;
  QAccessible::setActive(false);
  ui_test::TestWindow::Record record;
  ui_test::TestWindow* unseen = ui_test::OpenBasicWindow(L"widgetless_boxes.xml", &record);
  ASSERT_NE(unseen, nullptr);
  ui::testing::ProcessEvents();
  QWidget* top = ui::internal::WindowClientWidget(unseen);
  for (const char* name : {"row", "card", "front", "holder", "status"}) {
    EXPECT_EQ(top->findChild<QObject*>(QString::fromUtf8(name)), nullptr) << name;
  }
  QWidget* input = unseen->FindControl(L"input")->priv()->host.data();
  ASSERT_NE(input, nullptr);
  EXPECT_FALSE(input->property(ui::introspection::kControlParentProperty).isValid());

  QAccessible::setActive(true);
  QObject* front = top->findChild<QObject*>(QStringLiteral("front"));
  ASSERT_NE(front, nullptr);
  std::vector<QString> holders;
  for (QObject* o = front->parent(); o && o != top; o = o->parent()) holders.push_back(o->objectName());
  EXPECT_EQ(holders, (std::vector<QString>{"card", "row", "root"}));
  QObject* row = top->findChild<QObject*>(QStringLiteral("row"));
  ASSERT_NE(row, nullptr);
  std::vector<QString> names;
  for (QObject* child : row->children()) names.push_back(child->objectName());
  EXPECT_EQ(names, (std::vector<QString>{"card", "holder", "tail"}));
  auto* named = input->property(ui::introspection::kControlParentProperty).value<QObject*>();
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->objectName(), QStringLiteral("holder"));
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(top->findChild<QObject*>(QStringLiteral("status")));
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("状态"));

  auto* lead = new ui::Label;
  lead->SetName(L"lead");
  ASSERT_TRUE(dynamic_cast<ui::Box*>(unseen->FindControl(L"row"))->AddAt(lead, 0));
  names.clear();
  for (QObject* child : row->children()) names.push_back(child->objectName());
  EXPECT_EQ(names, (std::vector<QString>{"lead", "card", "holder", "tail"}));
  unseen->DestroyWindow();
  ui::testing::ProcessEvents();
}

// A box fading in does so in a widget of its own: what it holds moves into it and stays found
// below it.
TEST_F(WidgetlessBoxesTest, ABoxFadesInInAWidgetOfItsOwn) {
  ui::Control* holder = Find(L"holder");
  holder->SetVisible(false);
  Arrange();
  holder->SetFadeVisible(true);
  Arrange();
  ASSERT_NE(holder->priv()->host, nullptr);
  EXPECT_EQ(Input()->parentWidget(), holder->priv()->host.data());
  EXPECT_FALSE(Input()->property(ui::introspection::kControlParentProperty).isValid());
  EXPECT_TRUE(Input()->isVisible());
  EXPECT_EQ(InputInWindow(), AsQRect(Find(L"input")->GetPos()));
  EXPECT_EQ(Find(L"card")->priv()->host, nullptr) << "its siblings stay painted";
}

}  // namespace
