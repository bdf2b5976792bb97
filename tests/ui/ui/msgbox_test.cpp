/*
 * Opens message boxes through ShowMsgBox, leaves them by button, close button or frame, and checks
 * the answer that comes back. Show finds the new box as the newest live window and has the
 * callback write into an Answer on the test's stack, so the box must have answered before that
 * Answer goes out of scope. After each way out the tests run the UI loop until an answer is
 * recorded, and add a Flush where a second answer has to be ruled out. Boxes with an owner are
 * also checked for locking and releasing it.
 */
#include "ui/msgbox/msgbox.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/ui/testing/ui_test_input.h"
#include "ui/ui/shell_ui_test_support.h"

namespace {

using shell_ui_test::FindNewestWindow;
using shell_ui_test::RunUntil;

struct Answer {
  // A list and not a single value, so that an answer delivered twice shows up as two entries.
  std::vector<MsgBoxRet> results;
  // Starts true and is only ever lowered, so it says something only once results holds an answer.
  bool box_gone_at_answer = true;
};

// Shows a box and returns it; answers are recorded with whether the box was gone by then.
MsgBox* Show(ui::WindowHandle owner, const std::wstring& text, const std::wstring& yes,
             const std::wstring& no, Answer* answer) {
  ShowMsgBox(owner, text, L"提示", yes, no, [answer](MsgBoxRet ret) {
    answer->results.push_back(ret);
    // Any live MsgBox lowers the flag, not just the one that answered. With two boxes open the
    // other one would do it, so the flag is read only where a single box is shown.
    if (FindNewestWindow<MsgBox>()) answer->box_gone_at_answer = false;
  });
  // ShowMsgBox hands nothing back, so the box is looked up at once, before another can open and
  // become the newest.
  return FindNewestWindow<MsgBox>();
}

TEST(MsgBoxTest, EachWayOutDeliversOneAnswerAfterTheBoxHasGone) {
  struct Case {
    const wchar_t* control;
    MsgBoxRet expected;
  } cases[] = {{L"btn_yes", MB_YES}, {L"btn_no", MB_NO}, {L"closebtn", MB_NO}};
  for (const Case& c : cases) {
    bool owner_deleted = false;
    auto* owner = shell_ui_test::OpenTestWindow(L"BoxOwner", L"BoxOwner", &owner_deleted);
    Answer answer;
    MsgBox* box = Show(owner->GetHWND(), L"确定要离开房间吗？", L"确定", L"取消", &answer);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(owner->IsWindowEnabled()) << "the owner is locked while the box is open";
    EXPECT_TRUE(box->IsWindowEnabled()) << "the box itself still takes input";
    EXPECT_TRUE(box->IsTopMost());
    EXPECT_EQ(dynamic_cast<ui::RichEdit*>(box->FindControl(L"content"))->GetText(), L"确定要离开房间吗？");
    EXPECT_EQ(dynamic_cast<ui::Label*>(box->FindControl(L"title"))->GetText(), L"提示");

    ui::testing::ClickControl(box->FindControl(c.control));
    ASSERT_TRUE(RunUntil([&] { return !answer.results.empty(); })) << c.control;
    // Whatever is still queued runs now, so the comparison with a list of one entry also proves
    // that no second answer followed.
    shell_ui_test::Flush();
    EXPECT_EQ(answer.results, std::vector<MsgBoxRet>{c.expected}) << c.control;
    EXPECT_TRUE(answer.box_gone_at_answer);
    EXPECT_TRUE(owner->IsWindowEnabled());
    // The owner reports its deletion through a pointer to owner_deleted, so it has to go before
    // this pass ends and the variable with it.
    ui::DestroyWindow(owner->GetHWND());
  }
}

TEST(MsgBoxTest, AnEmptyTextStillShowsTheBoxAndDeliversTheAnswer) {
  Answer answer;
  MsgBox* box = Show(0, L"", L"确定", L"", &answer);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->IsWindowVisible());
  ui::testing::ClickControl(box->FindControl(L"btn_yes"));
  ASSERT_TRUE(RunUntil([&] { return !answer.results.empty(); }));
  EXPECT_EQ(answer.results[0], MB_YES);
}

TEST(MsgBoxTest, ButtonsFollowTheirTextsAndTheFirstShownTakesTheFocus) {
  struct Case {
    const wchar_t* yes;
    const wchar_t* no;
    bool yes_visible, no_visible;
    // Null where neither button is shown; the focus is then left unchecked.
    const wchar_t* focused;
  } cases[] = {
      {L"打开", L"取消", true, true, L"btn_yes"},
      {L"确定", L"", true, false, L"btn_yes"},
      {L"", L"取消", false, true, L"btn_no"},
      {L"", L"", false, false, nullptr},
  };
  for (const Case& c : cases) {
    Answer answer;
    MsgBox* box = Show(0, L"text", c.yes, c.no, &answer);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->FindControl(L"btn_yes")->IsVisible(), c.yes_visible);
    EXPECT_EQ(box->FindControl(L"btn_no")->IsVisible(), c.no_visible);
    ui::Control* focus = box->GetFocus();
    if (c.focused) {
      ASSERT_NE(focus, nullptr);
      EXPECT_EQ(focus->GetName(), c.focused);
    }
    // Only the close button is left with neither text; it still answers.
    ui::testing::ClickControl(box->FindControl(L"closebtn"));
    ASSERT_TRUE(RunUntil([&] { return !answer.results.empty(); }));
    EXPECT_EQ(answer.results[0], MB_NO);
  }
}

TEST(MsgBoxTest, ClosingFromTheFrameAnswersNoOnce) {
  Answer answer;
  MsgBox* box = Show(0, L"text", L"确定", L"取消", &answer);
  ASSERT_NE(box, nullptr);
  // No button is involved here, yet the caller still has to hear MB_NO, and just once.
  box->Close(0);
  ASSERT_TRUE(RunUntil([&] { return !answer.results.empty(); }));
  shell_ui_test::Flush();
  EXPECT_EQ(answer.results, std::vector<MsgBoxRet>{MB_NO});
}

TEST(MsgBoxTest, AWindowUnderAModalBoxIsOnlyBroughtToTheFrontWhenClosed) {
  bool owner_deleted = false;
  auto* owner = shell_ui_test::OpenTestWindow(L"ModalOwner", L"ModalOwner", &owner_deleted);
  Answer answer;
  MsgBox* box = Show(owner->GetHWND(), L"text", L"确定", L"", &answer);
  ASSERT_NE(box, nullptr);
  owner->Close(0);
  // Had the close been posted and obeyed, it would be carried out here and owner_deleted would be
  // true.
  shell_ui_test::Flush();
  EXPECT_FALSE(owner_deleted);
  ui::testing::ClickControl(box->FindControl(L"btn_yes"));
  ASSERT_TRUE(RunUntil([&] { return !answer.results.empty(); }));
  // The same call that had no effect under the box now destroys the window, so it was the open box
  // that held it back.
  owner->Close(0);
  EXPECT_TRUE(RunUntil([&] { return owner_deleted; }));
}

TEST(MsgBoxTest, TwoBoxesAreIndependent) {
  Answer first, second;
  MsgBox* a = Show(0, L"one", L"确定", L"取消", &first);
  MsgBox* b = Show(0, L"two", L"确定", L"取消", &second);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  // The newer box is answered first, which shows that its answer neither reaches the older box's
  // callback nor closes that box.
  ui::testing::ClickControl(b->FindControl(L"btn_no"));
  ASSERT_TRUE(RunUntil([&] { return !second.results.empty(); }));
  EXPECT_TRUE(first.results.empty());
  EXPECT_TRUE(ui::IsWindow(a->GetHWND()));
  ui::testing::ClickControl(a->FindControl(L"btn_yes"));
  ASSERT_TRUE(RunUntil([&] { return !first.results.empty(); }));
  EXPECT_EQ(first.results[0], MB_YES);
  EXPECT_EQ(second.results[0], MB_NO);
}

}  // namespace
