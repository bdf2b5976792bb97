// The blind-date room's own widgets offscreen: the heart's box (its picture loaded, one tick
// task however many hearts come, a run that ends at size 0, shown only while it runs) and the match window (both names,
// Escape taken and ignored, gone by itself after 4 s, downloads only under its own ids).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/ui/controls/label.h"
#include "platform/ui/testing/ui_test_input.h"
#include "ruzerazo/window/blind_date_succ_form.h"
#include "ruzerazo/window/widgets/heartbeat_ani_box.h"
#include "platform/base/string_util.h"
#include "source_dir.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace blind_date_widgets_test {

using namespace std::chrono_literals;
using shell_ui_test::RunUntil;
using Clock = std::chrono::steady_clock;

// Starts a sideways flight, breaks it off midway with a downward one, and checks that counters,
// timing and end position belong to the second flight alone.
TEST(HeartbeatAniBoxTest, ARunTicksOnOneTaskAndANewHeartStartsItOver) {
  auto box = std::make_unique<HeartbeatAniBox>();
  box->SetVisible(false);  // as the room's skin has it
  box->StartAnimation({0, 0, 60, 60}, {240, 0, 300, 60});
  EXPECT_TRUE(box->IsOwnVisible()) << "shown while the heart flies";
  // Five moves put the first flight well under way, so the zeros read after the restart can only
  // come from a reset.
  ASSERT_TRUE(RunUntil([&] { return box->run().moves() >= 5; }, 5s));
  // This flight ends at top 340 while the first ended at top 0, so the final y tells which target
  // the run kept.
  box->StartAnimation({0, 100, 60, 160}, {0, 340, 60, 400});
  EXPECT_EQ(box->run().moves(), 0);
  EXPECT_EQ(box->run().scale(), 0.0f);
  // Ten growing ticks of 40 ms: with two tasks they would take half the time.
  const auto started = Clock::now();
  // The first move comes only after the growing ticks, so this wait measures them: 10 x 40 ms =
  // 400 ms on one task, about 200 ms on two. The bound of 350 ms lies between and allows for timer
  // jitter.
  ASSERT_TRUE(RunUntil([&] { return box->run().moves() >= 1; }, 5s));
  EXPECT_GE(Clock::now() - started, 350ms) << "more than one tick task advances the run";
  ASSERT_TRUE(RunUntil([&] { return !box->run().running(); }, 5s));
  EXPECT_EQ(box->run().y(), 340);
  EXPECT_EQ(box->run().scale(), 0.0f);
  EXPECT_TRUE(RunUntil([&] { return !box->ticking(); }, 1s)) << "the task stops with the run";
  EXPECT_FALSE(box->IsOwnVisible()) << "left over the window once the heart has flown";
}

class BlindDateSuccFormTest : public ::testing::Test {
 protected:
  static BlindDateSuccForm* Live() {
    // The class name serves as window id too. A closed window makes the lookup null and the cast
    // keeps it null, which is what the tests wait for.
    return dynamic_cast<BlindDateSuccForm*>(nim_comp::WindowsManager::GetInstance()->GetWindow(
        BlindDateSuccForm::kClassName, BlindDateSuccForm::kClassName));
  }
};

TEST_F(BlindDateSuccFormTest, ShowsBothIgnoresEscapeAndGoesAfterFourSeconds) {
  BlindDateSuccForm* form = BlindDateSuccForm::Create();
  ASSERT_NE(form, nullptr);
  // Taken before the pair is shown, so the measured times can only be longer than the window's own
  // timers, and the lower bounds hold on a slow machine.
  const auto shown_at = Clock::now();
  form->ShowPair("阿澈", "小鹿主持", "http://127.0.0.1:9/a.png", "http://127.0.0.1:9/b.png");
  EXPECT_EQ(dynamic_cast<ui::Label*>(form->FindControl(L"nick_1"))->GetUTF8Text(), "阿澈");
  EXPECT_EQ(dynamic_cast<ui::Label*>(form->FindControl(L"nick_2"))->GetUTF8Text(), "小鹿主持");
  EXPECT_TRUE(form->IsTopMost());
  ui::testing::SendKey(form, ui::VK_ESCAPE);
  ui::testing::ProcessEvents();
  ASSERT_EQ(Live(), form) << "Escape closed the match window";
  ASSERT_TRUE(RunUntil([&] { return !form->FindControl(L"ctrl_gif")->IsGifPlaying(); }, 3s));
  EXPECT_GE(Clock::now() - shown_at, 900ms) << "the animation stood still before 1 s";
  EXPECT_EQ(Live(), form) << "still there while the animation stands";
  // Asks the window manager instead of the form, since the pointer must not be used once the
  // window has gone.
  ASSERT_TRUE(RunUntil([] { return Live() == nullptr; }, 8s));
  EXPECT_GE(Clock::now() - shown_at, 3900ms) << "the window went before its 4 s";
}

TEST_F(BlindDateSuccFormTest, EachWindowTakesOnlyItsOwnDownloads) {
  BlindDateSuccForm* first = BlindDateSuccForm::Create();
  ASSERT_NE(first, nullptr);
  // Copied as strings, because the ids are still needed after the first window is closed.
  const std::string first_ids[] = {first->avatar_id(1), first->avatar_id(2)};
  first->Close();
  ASSERT_TRUE(RunUntil([] { return Live() == nullptr; }));
  BlindDateSuccForm* second = BlindDateSuccForm::Create();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->avatar_id(1), first_ids[0]) << "a later window must not take an earlier one's faces";
  EXPECT_NE(second->avatar_id(1), second->avatar_id(2));
  ui::Control* head = second->FindControl(L"head_1");
  const std::wstring before = head->GetBkImage();
  const std::wstring face = nbase::UTF8ToWide(talvo_test::ThemeDir()) + L"/ruzerazo/icon_love_star.png";
  // Each of these two deliveries is wrong in one respect only: the right type with the earlier
  // window's id, then the right id with another type.
  second->OnHttpDownload(HttpResourceType(2), first_ids[0], face);
  second->OnHttpDownload(HttpResourceType(1), second->avatar_id(1), face);
  ui::testing::ProcessEvents();
  EXPECT_EQ(head->GetBkImage(), before) << "another window's id or another type";
  // Same file, now with type and id both matching. That the picture changes here shows the two
  // refusals were not due to an unusable file.
  second->OnHttpDownload(HttpResourceType(2), second->avatar_id(1), face);
  EXPECT_TRUE(RunUntil([&] { return head->GetBkImage() == face; }));
  second->Close();
  ASSERT_TRUE(RunUntil([] { return Live() == nullptr; }));
}

}  // namespace blind_date_widgets_test
