// Controls: option groups, check boxes, rich edit, list boxes with item skins, tab box, combo,
// slider and pop-up menus.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QSlider>

#include <algorithm>
#include <vector>

#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/internal/qt_render_context.h"

#include "platform/ui/testing/ui_test_input.h"
#include "tests/ui/platform/ui/ui_test_support.h"

namespace {

// A window of a test skin (skins/basic/), destroyed at the end of the test unless it is gone.
class TestSkinWindow : public ::testing::Test {
 protected:
  void Open(const wchar_t* file) {
    window_ = ui_test::OpenBasicWindow(file, &record_);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    if (window_ && !record_.deleted) window_->DestroyWindow();
  }
  template <typename T>
  T* Find(const wchar_t* name) {
    return dynamic_cast<T*>(window_->FindControl(name));
  }

  ui_test::TestWindow::Record record_;
  ui_test::TestWindow* window_ = nullptr;
};

class ControlsTest : public TestSkinWindow {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Open(L"basic_window.xml"));
    window_->GetRoot()->AttachBubbledEvent(ui::kEventAll, [this](ui::EventArgs* e) {
      if (e->Type == ui::kEventSelect || e->Type == ui::kEventUnSelect || e->Type == ui::kEventTextChange ||
          e->Type == ui::kEventReturn || e->Type == ui::kEventTab || e->Type == ui::kEventClick ||
          e->Type == ui::kEventMouseDoubleClick) {
        events_.emplace_back(e->Type, e->pSender->GetName());
      }
      return true;
    });
  }

  std::vector<std::pair<int, std::wstring>> events_;
};

using Events = std::vector<std::pair<int, std::wstring>>;

TEST_F(ControlsTest, OptionGroupSelectsOneWithAndWithoutEvents) {
  auto* a = Find<ui::Option>(L"op_a");
  auto* b = Find<ui::Option>(L"op_b");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->IsSelected());  // from the skin
  b->Selected(true);             // quietly
  EXPECT_TRUE(b->IsSelected());
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(events_.empty());
  a->Selected(true, true);
  EXPECT_EQ(events_, (Events{{38, L"op_b"}, {37, L"op_a"}}));

  // A click on the selected option of a group keeps it selected and raises only the click.
  events_.clear();
  ui::testing::ClickControl(a);
  EXPECT_TRUE(a->IsSelected());
  EXPECT_EQ(events_, (Events{{36, L"op_a"}}));
  events_.clear();
  ui::testing::ClickControl(b);
  EXPECT_EQ(events_, (Events{{36, L"op_b"}, {38, L"op_a"}, {37, L"op_b"}}));
}

TEST_F(ControlsTest, CheckBoxToggles) {
  auto* check = Find<ui::CheckBox>(L"remember");
  ASSERT_NE(check, nullptr);
  ui::testing::ClickControl(check);
  EXPECT_TRUE(check->IsSelected());
  ui::testing::ClickControl(check);
  EXPECT_FALSE(check->IsSelected());
  EXPECT_EQ(events_, (Events{{36, L"remember"}, {37, L"remember"}, {36, L"remember"}, {38, L"remember"}}));
}

TEST_F(ControlsTest, RichEditLimitTextChangeReturnAndTab) {
  auto* edit = Find<ui::RichEdit>(L"edit");
  ASSERT_NE(edit, nullptr);
  edit->SetFocus();
  ui::testing::TypeText(edit, L"ab中cdef");
  EXPECT_EQ(edit->GetText(), L"ab中cd");  // at most 5 characters
  EXPECT_EQ(std::count(events_.begin(), events_.end(), std::make_pair(39, std::wstring(L"edit"))), 5);

  events_.clear();
  edit->SetText(L"xy");  // set by the program: no text-change event
  EXPECT_EQ(edit->GetText(), L"xy");
  edit->SetText(L"123456789");
  EXPECT_EQ(edit->GetText(), L"12345");
  EXPECT_TRUE(events_.empty());

  ui::testing::SendKey(window_, ui::VK_RETURN);
  ui::testing::SendKey(window_, ui::VK_TAB);
  EXPECT_EQ(events_, (Events{{40, L"edit"}, {41, L"edit"}}));
  EXPECT_EQ(edit->GetText(), L"12345");  // neither went into the text

  // A character above U+FFFF counts two units, as on Windows.
  edit->SetLimitText(3);
  edit->SetText(L"a\U0001F600b");
  EXPECT_EQ(edit->GetTextLength(), 3);
  EXPECT_EQ(edit->GetText(), std::wstring(L"a\U0001F600"));
}

TEST_F(ControlsTest, RichEditSelectsAllOnFocusAndClearsOnKillFocus) {
  auto* edit = Find<ui::RichEdit>(L"edit");
  edit->SetText(L"abc");
  edit->SetSelAllOnFocus(true);
  edit->SetFocus();
  EXPECT_TRUE(edit->IsFocused());
  EXPECT_EQ(edit->GetSelText(), L"abc");
  Find<ui::Button>(L"btn_ok")->SetFocus();
  long start = 0, end = 0;
  edit->GetSel(start, end);
  EXPECT_EQ(start, end);
}

TEST_F(ControlsTest, RichEditEmbedsImagesAndMeasuresText) {
  auto* edit = Find<ui::RichEdit>(L"edit");
  edit->SetLimitText(0);
  const std::wstring image = ui_test::SkinsDir() + L"/basic/dot.png";
  EXPECT_TRUE(edit->InsertImage(image));
  EXPECT_FALSE(edit->InsertImage(L"/no/such/image.png"));
  ASSERT_EQ(edit->GetImagePaths().size(), 1u);
  EXPECT_EQ(edit->GetTextLength(), 1);  // one object character

  edit->SetMultiLine(true);
  edit->SetText(L"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
  ui::UiSize wide = edit->GetNaturalSize(1000);
  ui::UiSize narrow = edit->GetNaturalSize(60);
  EXPECT_GT(narrow.cy, wide.cy);  // wraps into more lines
}

TEST_F(ControlsTest, ListBoxRowsFromItemSkinsSelectAndScroll) {
  auto* list = Find<ui::ListBox>(L"list");
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 10; ++i) {
    auto* row = new ui::ListContainerElement;
    ASSERT_TRUE(ui::GlobalManager::FillBox(row, ui_test::SkinsDir() + L"/basic/list_item.xml"));
    row->SetName(L"row" + std::to_wstring(i));
    list->Add(row);
    dynamic_cast<ui::Label*>(row->FindSubControl(L"item_title"))->SetText(L"第" + std::to_wstring(i));
  }
  window_->ArrangeNow();
  EXPECT_EQ(list->GetCount(), 10u);
  EXPECT_EQ(list->GetScrollRange().cy, 10 * 30 - 100);

  // A click on a row's label (mouse-transparent) selects the row.
  ui::testing::ClickControl(list->GetItemAt(1));
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(events_, (Events{{36, L"row1"}, {37, L"row1"}, {37, L"list"}}));

  // Double click on a sub-control bubbles to the row's bubbled handler.
  int row_double_clicks = 0;
  auto* row2 = dynamic_cast<ui::ListContainerElement*>(list->GetItemAt(2));
  row2->AttachBubbledEvent(ui::kEventMouseDoubleClick, [&](ui::EventArgs*) {
    ++row_double_clicks;
    return true;
  });
  ui::testing::DoubleClickControl(row2->FindSubControl(L"item_button"));
  EXPECT_EQ(row_double_clicks, 1);

  // Removing rows before the selection keeps the same row selected.
  list->SelectItem(5, false, false);
  list->RemoveAt(0);
  EXPECT_EQ(list->GetCurSel(), 4);
  list->RemoveAt(4);
  EXPECT_EQ(list->GetCurSel(), -1);

  int scroll_events = 0;
  list->AttachEvent(ui::kEventScrollChange, [&](ui::EventArgs*) {
    ++scroll_events;
    return true;
  });
  list->EndDown();
  EXPECT_TRUE(list->IsAtEnd());
  EXPECT_EQ(scroll_events, 1);
  EXPECT_EQ(list->GetItemAt(list->GetCount() - 1)->GetPos().bottom, list->GetPos().bottom);
  list->RemoveAll();
  EXPECT_EQ(list->GetCount(), 0u);
}

TEST_F(ControlsTest, TabBoxShowsOnePage) {
  auto* tabs = Find<ui::TabBox>(L"tabs");
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_TRUE(window_->FindControl(L"page0")->IsVisible());
  EXPECT_FALSE(window_->FindControl(L"page1")->IsVisible());
  tabs->SelectItem(1);
  EXPECT_FALSE(window_->FindControl(L"page0")->IsVisible());
  EXPECT_TRUE(window_->FindControl(L"page1")->IsVisible());
  EXPECT_EQ(events_, (Events{{37, L"tabs"}}));
  EXPECT_FALSE(tabs->SelectItem(2));
}

TEST_F(ControlsTest, VisibilityAndEnabledFollowParents) {
  ui::Control* ok = window_->FindControl(L"btn_ok");
  ui::Control* row = window_->FindControl(L"row");
  row->SetVisible(false);
  EXPECT_FALSE(ok->IsVisible());
  EXPECT_TRUE(ok->IsOwnVisible());
  row->SetVisible(true);
  row->SetEnabled(false);
  EXPECT_FALSE(ok->IsEnabled());
  row->SetFadeVisible(false);
  EXPECT_FALSE(row->IsVisible());
  row->SetFadeVisible(true);
  EXPECT_TRUE(row->IsVisible());
}

// What the user sees in the drop-down (the native list) and what the combo reports.
std::vector<std::wstring> NativeItems(ui::Combo* combo) {
  std::vector<std::wstring> texts;
  auto* native = combo->host()->findChild<QComboBox*>();
  if (!native) return texts;
  for (int i = 0; i < native->count(); ++i) texts.push_back(native->itemText(i).toStdWString());
  return texts;
}
std::vector<std::wstring> ElementTexts(ui::Combo* combo) {
  std::vector<std::wstring> texts;
  for (size_t i = 0; i < combo->GetItemCount(); ++i) texts.push_back(combo->GetElementAt(i)->GetText());
  return texts;
}

TEST_F(TestSkinWindow, ComboItemsKeepTheSkinsOrderAndIndexes) {
  ASSERT_NO_FATAL_FAILURE(Open(L"combo.xml"));
  auto* hosts = Find<ui::Combo>(L"hosts");
  auto* plain = Find<ui::Combo>(L"plain");
  ASSERT_TRUE(hosts && plain);

  const std::vector<std::wstring> order{L"测试", L"预发布", L"正式"};
  EXPECT_EQ(ElementTexts(hosts), order);
  EXPECT_EQ(NativeItems(hosts), order);
  EXPECT_EQ(hosts->GetElementAt(0)->GetDataID(), L"test");
  EXPECT_EQ(hosts->GetElementAt(2)->GetDataID(), L"prod");
  // "selectedid" names an item that only exists once the children are read.
  EXPECT_EQ(hosts->GetCurSel(), 2);
  EXPECT_EQ(hosts->GetText(), L"正式");
  EXPECT_EQ(hosts->host()->findChild<QComboBox*>()->currentIndex(), 2);
  EXPECT_EQ(plain->GetCurSel(), -1);
  EXPECT_EQ(ElementTexts(plain), (std::vector<std::wstring>{L"一", L"二"}));

  // The user's choice reports the index of the item as the skin lists it.
  std::vector<std::pair<ui::WPARAM, std::wstring>> chosen;
  hosts->AttachSelect([&](ui::EventArgs* e) {
    chosen.emplace_back(e->wParam, hosts->GetText());
    return true;
  });
  for (int index : {0, 1, 2}) emit hosts->host()->findChild<QComboBox*>()->activated(index);
  EXPECT_EQ(chosen, (std::vector<std::pair<ui::WPARAM, std::wstring>>{{0, L"测试"}, {1, L"预发布"}, {2, L"正式"}}));

  // Items added later: Add appends, AddAt inserts and the selection follows its item.
  hosts->SelectItem(1);
  auto* last = new ui::ListContainerElement;
  last->SetText(L"本地");
  ASSERT_TRUE(hosts->Add(last));
  auto* first = new ui::ListContainerElement;
  first->SetText(L"开发");
  ASSERT_TRUE(hosts->AddAt(first, 0));
  const std::vector<std::wstring> grown{L"开发", L"测试", L"预发布", L"正式", L"本地"};
  EXPECT_EQ(ElementTexts(hosts), grown);
  EXPECT_EQ(NativeItems(hosts), grown);
  EXPECT_EQ(hosts->GetCurSel(), 2);
  EXPECT_EQ(hosts->GetText(), L"预发布");
  EXPECT_EQ(hosts->GetCount(), 0u);  // the items live in the list, not among the box's children
}

TEST_F(TestSkinWindow, AComboMakesItsDropDownWhenOpenedInTheSkinsFont) {
  ASSERT_NO_FATAL_FAILURE(Open(L"combo.xml"));
  auto* hosts = Find<ui::Combo>(L"hosts");
  ASSERT_TRUE(hosts);
  auto* native = hosts->host()->findChild<QComboBox*>();
  ASSERT_TRUE(native);
  EXPECT_EQ(native->font(), ui::internal::MakeFont(L""));
  // The list, its popup window and scroll bars cost memory that a window never opening its
  // drop-down would carry.
  EXPECT_TRUE(native->findChildren<QAbstractItemView*>().isEmpty());
  EXPECT_TRUE(native->findChildren<QScrollBar*>().isEmpty());

  native->showPopup();
  ui::testing::ProcessEvents();
  QAbstractItemView* list = native->view();
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->font(), native->font());
  EXPECT_EQ(list->model()->rowCount(), 3);
  native->hidePopup();
}

// The rows of a control's rectangle (inside its 1-pixel border) where something other than
// its white background is drawn: first and last, or -1 and -1.
std::pair<int, int> InkRows(const QImage& shot, const ui::UiRect& rc) {
  int first = -1, last = -1;
  for (int y = rc.top + 1; y < rc.bottom - 1; ++y) {
    for (int x = rc.left + 1; x < rc.right - 1; ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.red() + c.green() + c.blue() < 3 * 255 - 120) {
        if (first < 0) first = y;
        last = y;
        break;
      }
    }
  }
  return {first, last};
}

TEST_F(TestSkinWindow, ASingleLineSitsInTheMiddleOfItsEditLikeAPasswordsLine) {
  ASSERT_NO_FATAL_FAILURE(Open(L"edits.xml"));
  auto* phone = Find<ui::RichEdit>(L"phone");
  auto* pwd = Find<ui::RichEdit>(L"pwd");
  auto* notes = Find<ui::RichEdit>(L"notes");
  ASSERT_TRUE(phone && pwd && notes);
  window_->KillFocus();  // no edit has the focus: every prompt shows
  ui::testing::ProcessEvents();

  auto middle_of_ink = [&](ui::RichEdit* edit) {
    const QImage shot = ui::internal::WindowClientWidget(window_)->grab().toImage();
    const auto [first, last] = InkRows(shot, edit->GetPos());
    EXPECT_GE(first, 0) << nbase::WideToUTF8(edit->GetName()) << ": nothing drawn";
    return (first + last) / 2.0;
  };
  auto middle_of = [](ui::RichEdit* edit) { return (edit->GetPos().top + edit->GetPos().bottom) / 2.0; };
  // The prompts "手机号" and "密码", then typed text.
  EXPECT_NEAR(middle_of_ink(phone), middle_of(phone), 2.0);
  EXPECT_NEAR(middle_of_ink(pwd), middle_of(pwd), 2.0);
  EXPECT_NEAR(middle_of_ink(phone) - middle_of(phone), middle_of_ink(pwd) - middle_of(pwd), 1.5);
  phone->SetText(L"13800000000");
  EXPECT_NEAR(middle_of_ink(phone), middle_of(phone), 2.0);

  // A line longer than the edit scrolls without a scroll bar that would cover it.
  phone->SetText(std::wstring(120, L'8'));
  ui::testing::ProcessEvents();
  for (const QScrollBar* bar : phone->host()->findChildren<QScrollBar*>()) {
    const QRect bar_rect(bar->mapTo(phone->host(), QPoint(0, 0)), bar->size());
    EXPECT_FALSE(bar->isVisible() && bar_rect.intersects(ui::internal::ToQRect(phone->GetPos())));
  }
  EXPECT_NEAR(middle_of_ink(phone), middle_of(phone), 2.0);

  // Several lines start at the top.
  const double notes_top = notes->GetPos().top;
  const QImage shot = ui::internal::WindowClientWidget(window_)->grab().toImage();
  EXPECT_LE(InkRows(shot, notes->GetPos()).first - notes_top, 12);
}

// A single line of plain text is a line edit, which spares the text document machinery; it
// draws its prompt, text and selection on the very pixels a rich edit's line has them.
TEST_F(TestSkinWindow, APlainSingleLineIsALineEditDrawnAsARichEditsLine) {
  ASSERT_NO_FATAL_FAILURE(Open(L"edits.xml"));
  auto* phone = Find<ui::RichEdit>(L"phone");
  ASSERT_NE(phone, nullptr);
  ui::testing::ProcessEvents();
  QWidget* client = ui::internal::WindowClientWidget(window_);
  // Only the two multi-line edits made a rich text widget, none was made and dropped.
  EXPECT_EQ(client->findChildren<QTextEdit*>().size(), 2);
  EXPECT_EQ(client->findChildren<QLineEdit*>().size(), 2);

  // Text and caret; with the focus gone, as the program shows its fields (the selection goes
  // with the focus).
  struct Look {
    const wchar_t* text;
    long sel_start, sel_end;
  };
  const Look looks[] = {{L"", -1, 0}, {L"13800000000 abc 中文", -1, 0}, {L"13800000000", 3, 3},
                        {L"0123456789012345678901234567890123456789012345678901234567", 0, 0}};
  auto shots = [&] {
    std::vector<QImage> images;
    window_->KillFocus();
    for (const Look& look : looks) {
      phone->SetText(look.text);
      phone->SetSel(look.sel_start, look.sel_end);
      ui::testing::ProcessEvents();
      images.push_back(client->grab().toImage().copy(
          ui::internal::ToQRect(phone->GetPos())));
    }
    return images;
  };
  const std::vector<QImage> line = shots();
  // An image makes the edit a rich one for good, text and caret kept; its text set again
  // drops the image.
  phone->SetText(L"ab");
  phone->SetSel(1, 1);
  ASSERT_TRUE(phone->InsertImage(ui_test::SkinsDir() + L"/basic/dot.png"));
  EXPECT_EQ(phone->GetTextLength(), 3);
  EXPECT_EQ(phone->GetText().substr(0, 1) + phone->GetText().substr(2), L"ab");
  EXPECT_EQ(client->findChildren<QTextEdit*>().size(), 3);
  const std::vector<QImage> rich = shots();
  for (size_t i = 0; i < std::size(looks); ++i) {
    EXPECT_TRUE(line[i] == rich[i]) << nbase::WideToUTF8(looks[i].text);
  }
}

// Text taller than a multi-line edit: a vertical scroll bar shows unless the skin turned it off.
TEST_F(TestSkinWindow, AMultiLineEditShowsAVerticalScrollBarUnlessTurnedOff) {
  ASSERT_NO_FATAL_FAILURE(Open(L"edits.xml"));
  struct Case {
    const wchar_t* name;
    bool bar;
  };
  for (const Case& c : {Case{L"notes", true}, Case{L"memo", false}}) {
    auto* edit = Find<ui::RichEdit>(c.name);
    ASSERT_NE(edit, nullptr) << nbase::WideToUTF8(c.name);
    EXPECT_EQ(edit->HasVScrollBar(), c.bar) << nbase::WideToUTF8(c.name);
    edit->SetText(L"一\n二\n三\n四\n五\n六\n七\n八\n九\n十");
    ui::testing::ProcessEvents();
    auto* native = edit->host()->findChild<QTextEdit*>();
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->verticalScrollBar()->isVisible(), c.bar) << nbase::WideToUTF8(c.name);
    // Turned the other way at run time, the bar follows.
    edit->EnableVScrollBar(!c.bar);
    ui::testing::ProcessEvents();
    EXPECT_EQ(native->verticalScrollBar()->isVisible(), !c.bar) << nbase::WideToUTF8(c.name);
  }
}

TEST(ComboSliderTest, ComboAndSliderValues) {
  ui::Combo combo;
  combo.AddTextItem(L"一", L"1");
  combo.AddTextItem(L"二", L"2");
  EXPECT_EQ(combo.GetCurSel(), -1);
  int selects = 0;
  combo.AttachSelect([&](ui::EventArgs* e) {
    EXPECT_EQ(e->wParam, 1u);
    ++selects;
    return true;
  });
  combo.OnNativeActivated(1);
  combo.OnNativeActivated(1);  // choosing the same item again still raises the event
  EXPECT_EQ(selects, 2);
  EXPECT_EQ(combo.GetText(), L"二");
  combo.SelectItem(0);
  EXPECT_EQ(selects, 2);
  EXPECT_EQ(combo.GetElementAt(0)->GetDataID(), L"1");

  ui::Slider slider;
  std::vector<ui::WPARAM> changes;
  slider.AttachValueChange([&](ui::EventArgs* e) {
    changes.push_back(e->wParam);
    return true;
  });
  slider.SetMinValue(0);
  slider.SetMaxValue(50);
  slider.SetValue(20);
  slider.SetMaxValue(10);  // the range pulls the value down
  EXPECT_EQ(slider.GetValue(), 10);
  slider.SetMinValue(15);
  EXPECT_EQ(slider.GetValue(), 15);
  EXPECT_TRUE(changes.empty());  // only the user's moves raise 46
  slider.SetMinValue(0);
  auto* native = slider.host()->findChild<QSlider*>();
  ASSERT_NE(native, nullptr);
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QApplication::sendEvent(native, &left);
  EXPECT_EQ(changes, std::vector<ui::WPARAM>{14});
}

// A slider holds a double: a fractional range and step, whole units for the integer functions
// and for the event's wParam (truncated).
TEST(ComboSliderTest, SliderHoldsADoubleValue) {
  ui::Slider slider;
  slider.SetAttribute(L"min", L"0");
  slider.SetAttribute(L"max", L"2");
  slider.SetAttribute(L"step", L"0.05");
  slider.SetAttribute(L"value", L"0.5");
  EXPECT_DOUBLE_EQ(slider.GetDoubleValue(), 0.5);
  EXPECT_EQ(slider.GetValue(), 0);
  EXPECT_EQ(slider.GetMaxValue(), 2);
  std::vector<double> seen;
  std::vector<ui::WPARAM> params;
  slider.AttachValueChange([&](ui::EventArgs* e) {
    seen.push_back(slider.GetDoubleValue());
    params.push_back(e->wParam);
    return true;
  });
  auto* native = slider.host()->findChild<QSlider*>();
  ASSERT_NE(native, nullptr);
  for (Qt::Key key : {Qt::Key_Right, Qt::Key_End, Qt::Key_Left}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(native, &press);
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[0], 0.55, 1e-9);
  EXPECT_NEAR(seen[1], 2.0, 1e-9);
  EXPECT_NEAR(seen[2], 1.95, 1e-9);
  EXPECT_EQ(params, (std::vector<ui::WPARAM>{0, 2, 1}));
  slider.SetDoubleValue(1.25);
  EXPECT_DOUBLE_EQ(slider.GetDoubleValue(), 1.25);
  EXPECT_EQ(slider.GetValue(), 1);
  slider.SetDoubleValue(7);  // beyond the range: held at its end, no event
  EXPECT_DOUBLE_EQ(slider.GetDoubleValue(), 2.0);
  EXPECT_EQ(seen.size(), 3u);
}

TEST(MenuTest, MenuFromSkinSelectsAndCloses) {
  auto* menu = new ui::CMenuWnd();
  ASSERT_TRUE(menu->Init(ui_test::SkinsDir() + L"/menu/test_menu.xml", ui::UiPoint{100, 100}));
  const ui::WindowHandle handle = menu->GetHWND();
  std::vector<std::wstring> chosen;
  for (const wchar_t* name : {L"quit", L"logoff"}) {
    ui::MenuElement* item = menu->FindMenuItem(name);
    ASSERT_NE(item, nullptr);
    item->AttachSelect([&](ui::EventArgs* e) {
      chosen.push_back(e->pSender->GetName());
      return true;
    });
  }
  bool closed = false;
  menu->AttachWindowClose([&](ui::EventArgs*) {
    closed = true;
    return true;
  });
  menu->Show();
  EXPECT_GT(menu->GetClientRect().GetHeight(), 60);
  ui::testing::ClickControl(menu->FindMenuItem(L"logoff"));
  EXPECT_EQ(chosen, std::vector<std::wstring>{L"logoff"});
  EXPECT_TRUE(ui::testing::WaitFor([&] { return !ui::IsWindow(handle); }));
  EXPECT_TRUE(closed);
}

}  // namespace

namespace {

// Places every page in the whole room, shown or hidden, so switching pages needs no layout.
class StackedPagesLayout : public ui::Layout {
 public:
  ui::UiSize ArrangeChild(const std::vector<ui::Control*>& items, ui::UiRect rc) override {
    ui::UiSize used;
    for (ui::Control* item : items) {
      const ui::UiSize size = SetFloatPos(item, rc);
      used.cx = std::max(used.cx, size.cx);
      used.cy = std::max(used.cy, size.cy);
    }
    return used;
  }
};

}  // namespace

TEST_F(ControlsTest, TabBoxBuiltWithALayoutLetsItPlaceHiddenPages) {
  auto* layout = new StackedPagesLayout;
  auto* tabs = new ui::TabBox(layout);
  EXPECT_EQ(tabs->GetLayout(), layout);
  ASSERT_TRUE(window_->GetRoot()->Add(tabs));
  tabs->SetAttribute(L"height", L"60");
  tabs->SetAttribute(L"padding", L"5,5,5,5");  // skin attributes of the box reach its layout
  for (int i = 0; i < 3; ++i) tabs->Add(new ui::Control);
  ASSERT_TRUE(tabs->SelectItem(1));
  window_->ArrangeNow();
  const ui::UiRect inner = tabs->GetPos();
  for (int i = 0; i < 3; ++i) {
    ui::Control* page = tabs->GetItemAt(static_cast<size_t>(i));
    EXPECT_EQ(page->IsVisible(), i == 1) << i;
    const ui::UiRect pos = page->GetPos();
    EXPECT_EQ(pos.left, inner.left + 5) << i;
    EXPECT_EQ(pos.top, inner.top + 5) << i;
    EXPECT_EQ(pos.right, inner.right - 5) << i;
    EXPECT_EQ(pos.bottom, inner.bottom - 5) << i;
  }
  // The plain tab box leaves its hidden pages where they were never placed.
  auto* plain = Find<ui::TabBox>(L"tabs");
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->GetItemAt(1)->GetPos().IsEmpty());
}

// Children inserted anywhere (top, middle, end) keep their widgets stacked in the box's order,
// later children above earlier ones, each insertion restacking only the new child. (Floating
// children own widgets, to lie above their siblings.)
TEST_F(ControlsTest, AChildInsertedAnywhereIsStackedBetweenItsNeighbours) {
  auto* box = new ui::VBox;
  ASSERT_TRUE(window_->GetRoot()->Add(box));
  std::vector<ui::Control*> order;
  const size_t inserts[] = {0, 0, 1, 3, 0, 2, 6, 4};
  for (size_t at : inserts) {
    auto* child = new ui::Box;
    child->SetFloat(true);
    ASSERT_TRUE(box->AddAt(child, at));
    order.insert(order.begin() + static_cast<long>(std::min(at, order.size())), child);
  }
  ASSERT_NE(order.front()->host(), nullptr);
  // Their widgets among the parent's children, bottom to top.
  std::vector<ui::Control*> stacked;
  for (QObject* object : order.front()->host()->parentWidget()->children()) {
    for (ui::Control* child : order) {
      if (object == child->host()) stacked.push_back(child);
    }
  }
  EXPECT_EQ(stacked, order);
}
