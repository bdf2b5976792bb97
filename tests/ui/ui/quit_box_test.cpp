/*
 * Checks which option QuitBox preselects, what it reports and when it writes the setting kept
 * under kQuitType. Open shows a box whose callback fills a Result on the test's stack, so each
 * test answers its box and waits for ret before that Result goes away. Stored reads the setting
 * back, and comparing it before and after an answer tells a confirmed choice from a cancelled one.
 * The setting outlives the boxes, so the tests that compare it write a known value first.
 */
#include "ui/quit_box/quit_box.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/app_constants.h"
#include "app/config/settings.h"
#include "platform/ui/testing/ui_test_input.h"
#include "ui/ui/shell_ui_test_support.h"

namespace {

using shell_ui_test::FindNewestWindow;
using shell_ui_test::RunUntil;

struct Result {
  // Empty until the callback has run, which is what the waits look for; type means nothing before
  // that.
  std::optional<QuitBoxRet> ret;
  QuitType type = kQuitMinimize;
};

QuitBox* Open(bool show_exit, Result* result, ui::WindowHandle owner = 0) {
  QuitBox::ShowQuitBox([result](QuitBoxRet ret, QuitType type) {
    result->ret = ret;
    result->type = type;
  }, owner, show_exit);
  return FindNewestWindow<QuitBox>();
}

bool IsSelected(QuitBox* box, const wchar_t* name) {
  auto* option = dynamic_cast<ui::Option*>(box->FindControl(name));
  // A missing control, or one that is not an Option, gives false, so a wrong name fails the check
  // instead of crashing.
  return option && option->IsSelected();
}

std::wstring Stored() { return ReadGlobalConfig(app_names::kQuitType); }

TEST(QuitBoxTest, PreselectsTheStoredChoiceAsTheOwnerMaySeeIt) {
  struct Case {
    const wchar_t* stored;  // nullptr: never stored
    bool show_exit;
    // The control's name. For exit and leave it is also the stored text, but the option minimize
    // is stored as mini_size.
    const wchar_t* selected;
    const wchar_t* stored_after;
  } cases[] = {
      {nullptr, true, L"exit", L""},
      {nullptr, false, L"leave", L"leave"},
      {L"exit", false, L"leave", L"leave"},
      {L"exit", true, L"exit", L"exit"},
      {L"mini_size", false, L"minimize", L"mini_size"},
      {L"mini_size", true, L"minimize", L"mini_size"},
      {L"leave", true, L"leave", L"leave"},
  };
  for (const Case& c : cases) {
    // An empty text plays the part of a setting that was never stored.
    WriteGlobalConfig(app_names::kQuitType, c.stored ? c.stored : L"");
    Result result;
    QuitBox* box = Open(c.show_exit, &result);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(IsSelected(box, c.selected)) << c.selected;
    EXPECT_EQ(box->FindControl(L"exit")->IsVisible(), c.show_exit);
    // Read before the box is answered, so this is the work of opening alone. With exit hidden, a
    // stored exit or an empty setting becomes leave at once; with exit shown, an empty setting
    // stays empty.
    EXPECT_EQ(Stored(), c.stored_after) << (c.stored ? c.stored : L"(none)");
    // Cancelling closes the box without storing its selection, so the next case starts only from
    // what it writes itself.
    ui::testing::ClickControl(box->FindControl(L"btn_no"));
    ASSERT_TRUE(RunUntil([&] { return result.ret.has_value(); }));
  }
}

TEST(QuitBoxTest, ConfirmingStoresTheChoiceAndCancellingReportsItUnstored) {
  WriteGlobalConfig(app_names::kQuitType, L"leave");
  Result result;
  QuitBox* box = Open(true, &result);
  ASSERT_NE(box, nullptr);
  ui::testing::ClickControl(box->FindControl(L"minimize"));
  // The click changes the box's own choice; the setting is still leave until btn_yes is clicked.
  EXPECT_EQ(box->choice(), kQuitMinimize);
  ui::testing::ClickControl(box->FindControl(L"btn_no"));
  ASSERT_TRUE(RunUntil([&] { return result.ret.has_value(); }));
  EXPECT_EQ(*result.ret, kQuitBoxNo);
  EXPECT_EQ(result.type, kQuitMinimize);
  EXPECT_EQ(Stored(), L"leave");

  for (const wchar_t* option : {L"exit", L"leave"}) {  // also when it equals the stored value
    Result confirmed;
    box = Open(true, &confirmed);
    ui::testing::ClickControl(box->FindControl(option));
    ui::testing::ClickControl(box->FindControl(L"btn_yes"));
    ASSERT_TRUE(RunUntil([&] { return confirmed.ret.has_value(); }));
    EXPECT_EQ(*confirmed.ret, kQuitBoxYes);
    // Comparing the control's name with the stored text works only because exit and leave are
    // spelled alike in both.
    EXPECT_EQ(Stored(), option);
  }
}

TEST(QuitBoxTest, EscapeAndTheCloseButtonCancel) {
  for (bool escape : {true, false}) {
    Result result;
    QuitBox* box = Open(false, &result);
    ASSERT_NE(box, nullptr);
    if (escape) ui::testing::SendKey(box, ui::VK_ESCAPE);
    else ui::testing::ClickControl(box->FindControl(L"closebtn"));
    ASSERT_TRUE(RunUntil([&] { return result.ret.has_value(); }));
    EXPECT_EQ(*result.ret, kQuitBoxNo);
    // Nothing was clicked, so this is the preselected option: with exit hidden the box falls back
    // to leave unless mini_size is stored.
    EXPECT_EQ(result.type, kQuitLeave);
  }
}

TEST(QuitBoxTest, LocksItsOwnerUntilItHasClosed) {
  auto* owner = shell_ui_test::OpenTestWindow(L"QuitOwner", L"QuitOwner");
  ASSERT_NE(owner, nullptr);
  Result result;
  QuitBox* box = Open(true, &result, owner->GetHWND());
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(owner->IsWindowEnabled());
  EXPECT_TRUE(box->IsWindowEnabled());
  ui::testing::ClickControl(box->FindControl(L"btn_yes"));
  ASSERT_TRUE(RunUntil([&] { return result.ret.has_value(); }));
  EXPECT_EQ(*result.ret, kQuitBoxYes);
  // The owner must be usable again by the time the answer is in, so there is no Flush in between.
  EXPECT_TRUE(owner->IsWindowEnabled());
  ui::DestroyWindow(owner->GetHWND());
}

}  // namespace
