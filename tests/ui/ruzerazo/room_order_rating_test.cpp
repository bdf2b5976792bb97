// The order rating dialog as the room window opens it, its requests failing at once (no
// service): five stars and no comment at first; a star chosen lights those up to it, also when it
// was lit; "btn_confirm" and the caption's "close_btn" send, Escape closes without sending; a
// refusal is toasted and leaves the dialog to send again, one send at a time; the comment keeps
// 300 characters and goes whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/toast.h"
#include "log_capture.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/testing/ui_test_input.h"
#include "ruzerazo/dialogs/room_dialogs_impl.h"
#include "ruzerazo/dialogs/score_order_form.h"
#include "scoped_service_env.h"
#include "scoped_temp_dir.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace room_order_rating_test {

using shell_ui_test::RunUntil;

ScoreOrderForm* OpenRating() {
  return dynamic_cast<ScoreOrderForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(ScoreOrderForm::kClassName, ScoreOrderForm::kClassName));
}

class RoomOrderRatingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetToastPresenter([this](const std::wstring& text, int) { toasts_.push_back(text); });
    dialogs_->ShowScoreOrder(0, "100005", "order-7");
    form_ = OpenRating();
    ASSERT_NE(form_, nullptr);
  }
  void TearDown() override {
    if (auto* f = OpenRating()) f->Close(1);
    EXPECT_TRUE(RunUntil([] { return !OpenRating(); }));
    SetToastPresenter(nullptr);
  }
  ui::Option* Star(int i) { return dynamic_cast<ui::Option*>(form_->FindControl(L"score_" + std::to_wstring(i))); }
  std::string Lit() {
    std::string lit;
    for (int i = 1; i <= 5; ++i) lit += Star(i) && Star(i)->IsSelected() ? '*' : '.';
    return lit;
  }
  void Click(const wchar_t* name) { form_->FindControl(name)->SendEvent(ui::kEventClick); }
  // Until `n` ratings were answered (each a refusal here) and the dialog may send again.
  ::testing::AssertionResult Answered(int n) {
    if (RunUntil([&] { return log_.Count("ScoreOrderByBoss ret = 0") == n && !form_->submitting(); },
                 std::chrono::seconds(10))) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << log_.Count("ScoreOrderByBoss ret = 0") << " answered of " << n;
  }

  talvo_test::ScopedServiceEnv service_env_{"127.0.0.1:1", "/nonexistent.pem"};
  std::shared_ptr<RoomDialogs> dialogs_ = MakeRoomDialogs();
  ScopedTempDir dir_;
  talvo_test::LogCapture log_{dir_.path() + "rating.log"};
  std::vector<std::wstring> toasts_;
  ScoreOrderForm* form_ = nullptr;
};

TEST_F(RoomOrderRatingTest, FiveStarsAndNoCommentAreSentAtOnceAndARefusalLeavesTheDialogToSendAgain) {
  EXPECT_EQ(Lit(), "*****");
  EXPECT_FALSE(form_->FindControl(L"edit_comment")->IsOwnVisible());
  // Two quick clicks send once.
  Click(L"btn_confirm");
  Click(L"btn_confirm");
  ASSERT_TRUE(Answered(1));
  EXPECT_EQ(log_.Count("api::ScoreOrderByBoss"), 1);
  EXPECT_EQ(log_.Count(R"("score":"5")"), 1);
  EXPECT_EQ(log_.Count(R"("advise":"")"), 1);
  EXPECT_EQ(log_.Count(R"("orderId":"order-7")"), 1);
  EXPECT_EQ(log_.Count(R"("roomId":"100005")"), 1);
  EXPECT_TRUE(RunUntil([&] { return !toasts_.empty(); }));
  EXPECT_EQ(toasts_.front(), L"服务器连接失败");
  ASSERT_EQ(OpenRating(), form_) << "a refused rating leaves the dialog open";

  // The caption's close button sends as well.
  Click(L"close_btn");
  ASSERT_TRUE(Answered(2));
  EXPECT_EQ(log_.Count(R"("score":"5")"), 2);
  EXPECT_EQ(OpenRating(), form_);
}

TEST_F(RoomOrderRatingTest, AStarChosenLightsThoseUpToItWhetherItWasLitOrNot) {
  struct Case {
    int star;
    const char* lit;
  };
  // The third star is lit at first: clicking it (which unselects it) still chooses it.
  for (const Case& c : {Case{3, "***.."}, Case{1, "*...."}, Case{4, "****."}, Case{4, "****."}, Case{5, "*****"}}) {
    Star(c.star)->Activate();
    EXPECT_EQ(Lit(), c.lit) << c.star;
    EXPECT_EQ(form_->score(), c.star);
  }
  Star(2)->Activate();
  Click(L"btn_confirm");
  ASSERT_TRUE(Answered(1));
  EXPECT_EQ(log_.Count(R"("score":"2")"), 1);
  EXPECT_EQ(Lit(), "**...") << "the choice kept after the refusal";
}

TEST_F(RoomOrderRatingTest, TheCommentKeeps300CharactersAndGoesWhole) {
  Click(L"want_comment");
  auto* edit = dynamic_cast<ui::RichEdit*>(form_->FindControl(L"edit_comment"));
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->IsOwnVisible());
  EXPECT_TRUE(form_->FindControl(L"tip")->IsOwnVisible());
  ui::testing::TypeText(edit, std::wstring(299, L'好') + L"ab");
  EXPECT_EQ(edit->GetText(), std::wstring(299, L'好') + L"a");
  Click(L"btn_confirm");
  ASSERT_TRUE(Answered(1));
  std::string sent;
  for (int i = 0; i < 299; ++i) sent += "好";
  EXPECT_EQ(log_.Count(R"("advise":")" + sent + R"(a")"), 1);
}

TEST_F(RoomOrderRatingTest, EscapeClosesWithoutSending) {
  ui::testing::SendKey(form_, ui::VK_ESCAPE);
  EXPECT_TRUE(RunUntil([] { return !OpenRating(); }));
  EXPECT_EQ(log_.Count("api::ScoreOrderByBoss"), 0);
}

TEST(ScoreOfStarNameTest, TheLastDigitOfTheNameElseZero) {
  EXPECT_EQ(ScoreOfStarName(L"score_3"), 3);
  EXPECT_EQ(ScoreOfStarName(L"score_5"), 5);
  EXPECT_EQ(ScoreOfStarName(L"score_x"), 0);
  EXPECT_EQ(ScoreOfStarName(L""), 0);
}

}  // namespace room_order_rating_test
