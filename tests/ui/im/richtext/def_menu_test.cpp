// The rich edit with its default menu: which entries show, when they are enabled, where the
// caret goes, and the selection while the menu is open and after.
#include "ui/controls/rich_edit_with_def_menu.h"

#include <QApplication>
#include <QClipboard>

#include "ui/custom_control_factory.h"
#include "tests/ui/im/richtext/richtext_test_support.h"

namespace {

using richtext_test::U8;

class DefMenuTest : public richtext_test::BoxesTest {
 protected:
  void SetUp() override {
    richtext_test::BoxesTest::SetUp();
    edit_ = dynamic_cast<nim_comp::RichEditWithDefMenu*>(window_->FindControl(L"menued"));
    ASSERT_NE(edit_, nullptr);
    edit_->SetText(L"hello world");
  }
  void TearDown() override {
    if (ui::CMenuWnd* menu = OpenMenu()) menu->DestroyWindow();
    richtext_test::BoxesTest::TearDown();
  }
  static ui::CMenuWnd* OpenMenu() { return shell_ui_test::FindNewestWindow<ui::CMenuWnd>(); }
  // A point on the first line, `chars` characters in (about).
  ui::UiPoint PointAt(int x_offset) const {
    return ui::UiPoint{edit_->GetPos().left + x_offset, edit_->GetPos().top + 8};
  }
  // Shown entries and whether each is enabled, in the menu's order.
  static std::vector<std::pair<std::string, bool>> Entries(ui::CMenuWnd* menu) {
    std::vector<std::pair<std::string, bool>> entries;
    for (const wchar_t* id : {L"MID_COPY", L"MID_CUT", L"MID_PASTE"}) {
      ui::MenuElement* element = menu->FindMenuItem(id);
      if (element && element->IsOwnVisible()) entries.emplace_back(U8(id), element->IsEnabled());
    }
    return entries;
  }

  nim_comp::RichEditWithDefMenu* edit_ = nullptr;
};

using EntryList = std::vector<std::pair<std::string, bool>>;

TEST_F(DefMenuTest, TheFactoryMakesItAndDefMenuPicksTheEntries) {
  std::unique_ptr<ui::Control> made(CreateCustomControl(L"MenuedRichEdit"));
  auto* plain = dynamic_cast<nim_comp::RichEditWithDefMenu*>(made.get());
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->IsMenuIdEnabled(L"MID_COPY"));
  plain->SetAttribute(L"defmenu", L"MID_COPY");
  EXPECT_TRUE(plain->IsMenuIdEnabled(L"MID_COPY"));
  EXPECT_FALSE(plain->IsMenuIdEnabled(L"MID_CUT"));
  EXPECT_TRUE(plain->IsContextMenuEnabled());
  plain->EnableMenuId(L"MID_UNKNOWN");
  EXPECT_FALSE(plain->IsMenuIdEnabled(L"MID_UNKNOWN"));
  for (const wchar_t* id : {L"MID_CUT", L"MID_COPY", L"MID_PASTE"}) EXPECT_TRUE(edit_->IsMenuIdEnabled(id));
}

TEST_F(DefMenuTest, AClickOutsideTheSelectionMovesTheCaretAndDisablesCopyAndCut) {
  QApplication::clipboard()->clear();
  edit_->SetSel(6, 11);  // "world"
  ui::testing::RightClickAt(window_, PointAt(4));
  ui::CMenuWnd* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  long start = -1, end = -1;
  edit_->GetSel(start, end);
  EXPECT_EQ(start, end);
  EXPECT_LT(start, 2);
  EXPECT_EQ(Entries(menu), (EntryList{{"MID_COPY", false}, {"MID_CUT", false}, {"MID_PASTE", false}}));
}

TEST_F(DefMenuTest, InsideTheSelectionItStaysAndSurvivesTheMenuThenTheOwnSettingReturns) {
  QApplication::clipboard()->setText(QStringLiteral("clip"));
  edit_->SetNoSelOnKillFocus(false);  // the edit's own setting, not the default
  edit_->SetSel(0, 5);
  ui::testing::RightClickAt(window_, PointAt(4));
  ui::CMenuWnd* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Entries(menu), (EntryList{{"MID_COPY", true}, {"MID_CUT", true}, {"MID_PASTE", true}}));
  long start = -1, end = -1;
  edit_->GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 5);
  EXPECT_FALSE(edit_->IsNoSelOnKillFocus());

  ui::testing::ClickControl(menu->FindMenuItem(L"MID_CUT"));
  ASSERT_TRUE(ui::testing::WaitFor([] { return OpenMenu() == nullptr; }));
  EXPECT_EQ(U8(edit_->GetText()), " world");
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello"));
  edit_->GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
  EXPECT_FALSE(edit_->IsNoSelOnKillFocus());  // given back as it was, not switched on

  // With the default setting, it is switched on again after the menu.
  edit_->SetNoSelOnKillFocus(true);
  edit_->SetSel(1, 6);
  ui::testing::RightClickAt(window_, PointAt(30));
  menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(edit_->IsNoSelOnKillFocus());
  ui::testing::ClickControl(menu->FindMenuItem(L"MID_COPY"));
  ASSERT_TRUE(ui::testing::WaitFor([] { return OpenMenu() == nullptr; }));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("world"));
  EXPECT_TRUE(edit_->IsNoSelOnKillFocus());

  // Paste takes the clipboard's text at the caret.
  edit_->SetSel(0, 0);
  ui::testing::RightClickAt(window_, PointAt(2));
  menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  ui::testing::ClickControl(menu->FindMenuItem(L"MID_PASTE"));
  ASSERT_TRUE(ui::testing::WaitFor([] { return OpenMenu() == nullptr; }));
  EXPECT_EQ(U8(edit_->GetText()), "world world");
}

TEST_F(DefMenuTest, NoMenuWhenDisabledOrWithoutEntries) {
  edit_->SetEnabled(false);
  ui::testing::RightClickAt(window_, PointAt(4));
  EXPECT_EQ(OpenMenu(), nullptr);
  // A plain rich edit of the same window has no menu of its own.
  ui::testing::RightClickControl(a_);
  EXPECT_EQ(OpenMenu(), nullptr);
}

}  // namespace
