// The mouse and round corners: a point a round box's corner cuts away is neither in the box nor
// in anything inside it, painted or native; it goes to what lies under the box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QRegion>
#include <QToolTip>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/testing/ui_test_input.h"
#include "tests/ui/platform/ui/basic_window_test.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace {

using ui::UiPoint;
using ui::UiRect;
using ui::UiSize;
using ui_test::MiddleOf;

constexpr QRgb kChildLook = 0xff00ff00;

class RoundCornerHitTest : public ui_test::BasicWindowTest {
 protected:
  RoundCornerHitTest() : BasicWindowTest(L"round_hit.xml") {}

  // The last point of the diagonal from the box's top left corner that its shape leaves out,
  // and the first one it keeps: the two sides of the curve.
  std::pair<UiPoint, UiPoint> AcrossTheCurve(const wchar_t* name) {
    ui::Control* box = Find(name);
    const UiRect rc = box->GetPos();
    const QRegion shape = ui::internal::RoundedMask(QSize(rc.GetWidth(), rc.GetHeight()), box->GetBorderRound());
    int k = 0;
    while (!shape.contains(QPoint(k, k))) ++k;
    EXPECT_GT(k, 0) << "the corner cuts nothing";
    return {UiPoint{rc.left + k - 1, rc.top + k - 1}, UiPoint{rc.left + k, rc.top + k}};
  }

  // Records the controls that `type` is raised on (their own handlers hear only their own).
  void Record(ui::EventType type, std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names) {
      Find(name)->AttachEvent(type, [this, type](ui::EventArgs* e) {
        heard_.push_back({type, e->pSender->GetName()});
        return true;
      });
    }
  }
  // The controls `type` was raised on since the last call, joined by spaces.
  std::wstring Heard(ui::EventType type) {
    std::wstring names;
    for (const auto& [t, name] : heard_) {
      if (t != type) continue;
      if (!names.empty()) names += L' ';
      names += name;
    }
    heard_.clear();
    return names;
  }
  QWidget* Top() { return ui::internal::WindowClientWidget(window_); }

  std::vector<std::pair<ui::EventType, std::wstring>> heard_;
};

// Where the painting leaves a round box's child out, the mouse finds what lies under the box;
// where the child is painted, the child: pixel for pixel along every corner, for boxes of odd
// and even sizes and corners, corners of two widths, and corners larger than the box. The
// widths are the mask's too.
TEST_F(RoundCornerHitTest, ThePointerFindsThePaintedShape) {
  ui::Control* box = Find(L"round");
  ui::Control* child = Find(L"child");
  ui::Control* under = Find(L"under");
  struct Shape {
    int width;
    int height;
    UiSize round;
  };
  const Shape shapes[] = {
      {120, 80, UiSize{40, 40}}, {61, 45, UiSize{17, 17}}, {30, 30, UiSize{30, 30}}, {31, 31, UiSize{31, 31}},
      {50, 21, UiSize{13, 7}},   {64, 41, UiSize{24, 9}},  {40, 40, UiSize{100, 100}}, {96, 70, UiSize{64, 64}},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height << " round " << shape.round.cx << ","
                                    << shape.round.cy);
    box->SetFixedWidth(shape.width, false, false);
    box->SetFixedHeight(shape.height, true, false);
    box->SetBorderRound(shape.round, false);
    window_->ArrangeNow();
    const UiRect rc = box->GetPos();
    ASSERT_EQ(rc.GetWidth(), shape.width);
    ASSERT_EQ(rc.GetHeight(), shape.height);
    const QImage shown = Top()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRegion mask = ui::internal::RoundedMask(QSize(shape.width, shape.height), shape.round);
    // The corner cells, and a pixel more, from each of the four corners.
    const int reach_x = std::min(shape.width, shape.round.cx / 2 + 2);
    const int reach_y = std::min(shape.height, shape.round.cy / 2 + 2);
    int painted_left_out = 0;
    int wrong = 0;
    for (int y = 0; y < shape.height; ++y) {
      for (int x = 0; x < shape.width; ++x) {
        const bool corner_column = x < reach_x || x >= shape.width - reach_x;
        const bool corner_row = y < reach_y || y >= shape.height - reach_y;
        if (!corner_column || !corner_row) continue;
        const UiPoint pt{rc.left + x, rc.top + y};
        const bool painted = (shown.pixel(pt.x, pt.y) | 0xff000000) == kChildLook;
        if (!painted) ++painted_left_out;
        ui::Control* found = window_->FindControl(pt);
        if (found != (painted ? child : under) || mask.contains(QPoint(x, y)) != painted) {
          if (++wrong <= 5) {
            ADD_FAILURE() << "at " << x << "," << y << (painted ? " painted" : " left out") << ", the mouse finds "
                          << (found ? nbase::WideToUTF8(found->GetName()) : "nothing") << ", the mask "
                          << (mask.contains(QPoint(x, y)) ? "keeps it" : "leaves it out");
          }
        }
      }
    }
    EXPECT_GT(painted_left_out, 0) << "no corner to test";
    EXPECT_EQ(wrong, 0);
  }
}

// Every way the mouse reaches a control comes from the one hit test: in a cut-off corner of
// the round box each goes to what lies under the box, just inside the curve to the box's
// child. A press on the child released, or dragged, into the corner is off the child.
TEST_F(RoundCornerHitTest, EveryMouseInputFollowsTheCorner) {
  const auto [corner, inside] = AcrossTheCurve(L"round");
  ui::Control* child = Find(L"child");
  const UiPoint on_child = MiddleOf(child->GetPos());
  for (ui::EventType type : {ui::kEventMouseButtonDown, ui::kEventMouseDoubleClick, ui::kEventMouseMenu,
                             ui::kEventMouseScrollWheel, ui::kEventClick}) {
    Record(type, {L"under", L"round", L"child"});
  }
  auto hovered = [this] {
    ui::Control* hover = window_->GetHoverControl();
    return hover ? hover->GetName() : std::wstring();
  };
  std::wstring hovered_in_drag;
  // What an input did: the controls the event it raises went to.
  auto heard = [this](ui::EventType type) { return [this, type] { return Heard(type); }; };
  struct Input {
    const char* what;
    std::function<void(const UiPoint&)> act;
    std::function<std::wstring()> reached;
    std::wstring at_corner;
    std::wstring inside;
  };
  const Input inputs[] = {
      {"hover, moving there from the child",
       [&](const UiPoint& pt) {
         ui::testing::MoveMouseTo(window_, on_child);
         ui::testing::MoveMouseTo(window_, pt);
         // The child heard its leave: it no longer shows itself hot.
         if (hovered() != L"child") EXPECT_EQ(child->GetState(), ui::kControlStateNormal);
       },
       hovered, L"under", L"child"},
      {"press",
       [&](const UiPoint& pt) {
         ui::testing::PressAt(window_, pt);
         ui::testing::ReleaseAt(window_, pt);
       },
       heard(ui::kEventMouseButtonDown), L"under", L"child"},
      {"click", [&](const UiPoint& pt) { ui::testing::ClickAt(window_, pt); }, heard(ui::kEventClick), L"under",
       L"child"},
      {"double click", [&](const UiPoint& pt) { ui::testing::DoubleClickAt(window_, pt); },
       heard(ui::kEventMouseDoubleClick), L"under", L"child"},
      {"right click", [&](const UiPoint& pt) { ui::testing::RightClickAt(window_, pt); }, heard(ui::kEventMouseMenu),
       L"under", L"child"},
      {"wheel", [&](const UiPoint& pt) { ui::testing::WheelAt(window_, pt, 120); }, heard(ui::kEventMouseScrollWheel),
       L"under", L"child"},
      {"tooltip",
       [&](const UiPoint& pt) {
         QToolTip::hideText();
         const QPoint client(pt.x, pt.y);
         QWidget* target = Top()->childAt(client);
         if (!target) target = Top();
         QHelpEvent help(QEvent::ToolTip, target->mapFrom(Top(), client), Top()->mapToGlobal(client));
         QApplication::sendEvent(target, &help);
       },
       [] { return QToolTip::text().toStdWString(); }, L"under", L"child"},
      {"cursor",
       [&](const UiPoint& pt) {
         ui::testing::MoveMouseTo(window_, on_child);
         ui::testing::MoveMouseTo(window_, pt);
       },
       [&] { return std::wstring(Top()->cursor().shape() == Qt::PointingHandCursor ? L"child" : L"under"); },
       L"under", L"child"},
      {"press on the child, dragged and released there",
       [&](const UiPoint& pt) {
         ui::testing::MoveMouseTo(window_, on_child);
         ui::testing::PressAt(window_, on_child);
         ui::testing::DragTo(window_, pt);
         hovered_in_drag = hovered();
         ui::testing::ReleaseAt(window_, pt);
       },
       [&] { return L"hovered " + hovered_in_drag + L", clicked " + Heard(ui::kEventClick); },
       L"hovered , clicked ", L"hovered child, clicked child"},
  };
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.what);
    for (const auto& [pt, expected] : {std::pair{corner, input.at_corner}, std::pair{inside, input.inside}}) {
      SCOPED_TRACE(pt.x == corner.x ? "in the corner" : "inside the curve");
      heard_.clear();
      input.act(pt);
      EXPECT_EQ(nbase::WideToUTF8(input.reached()), nbase::WideToUTF8(expected));
      ui::testing::MoveMouseTo(window_, UiPoint{2, 2});
    }
  }
}

// A native edit in a round box, the box painted by its parent's widget or with a widget of its
// own: a press in the corner cut from the edit reaches what lies under the box and leaves the
// edit unfocused; just inside the curve the edit takes the press and the focus.
TEST_F(RoundCornerHitTest, ANativeEditInARoundBoxIsNotReachedInTheCorner) {
  Record(ui::kEventMouseButtonDown, {L"under", L"edit_box", L"edit", L"raised_box", L"raised_edit"});
  struct Case {
    const wchar_t* box;
    const wchar_t* edit;
    bool own_widget;
  };
  const Case cases[] = {{L"edit_box", L"edit", false}, {L"raised_box", L"raised_edit", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(nbase::WideToUTF8(c.box));
    ASSERT_EQ(Find(c.box)->priv()->host != nullptr, c.own_widget);
    auto* edit = Find(c.edit);
    ASSERT_NE(edit->priv()->host, nullptr) << "an editable edit has its native widget";
    const auto [corner, inside] = AcrossTheCurve(c.box);

    window_->SetFocus(nullptr);
    heard_.clear();
    ui::testing::ClickAt(window_, corner);
    EXPECT_EQ(nbase::WideToUTF8(Heard(ui::kEventMouseButtonDown)), "under");
    EXPECT_FALSE(edit->IsFocused());
    QWidget* focus = QApplication::focusWidget();
    EXPECT_FALSE(focus && edit->priv()->host->isAncestorOf(focus)) << "the native edit took Qt's focus";

    ui::testing::ClickAt(window_, inside);
    EXPECT_TRUE(ui::testing::WaitFor([&] { return edit->IsFocused(); }));
  }
}

}  // namespace
