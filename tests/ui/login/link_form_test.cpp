// The reconnect window: its pages, its text, its place and its close after the link is back.
#include "login/link_form.h"

#include <gtest/gtest.h>

#include <chrono>

#include "login/login_constants.h"
#include "login/login_manager.h"
#include "platform/ui/testing/ui_test_input.h"
#include "platform/ui/window/window.h"
#include "ui/login/login_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace {

using namespace login_ui_test;
using nim_comp::LinkForm;

// Looks the window up afresh on each call and keeps no pointer. Null therefore means it is gone,
// which is what the close tests poll for.
LinkForm* FindLinkForm() {
  return dynamic_cast<LinkForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(LinkForm::kClassName, LinkForm::kClassName));
}

// The page shown: 0 tip, 1 reconnecting, 2 reconnected; -1 when not exactly one shows.
int ShownPage(LinkForm* form) {
  // The three flags add up as integers, so a blank window (0) and two pages shown together (2)
  // both give -1 instead of passing for a real page.
  const bool tip = IsVisible(form, L"link_tip_page");
  const bool linking = IsVisible(form, L"link_ing_page");
  const bool linked = IsVisible(form, L"link_success_page");
  if (tip + linking + linked != 1) return -1;
  return tip ? 0 : linking ? 1 : 2;
}

bool InBottomRightCorner(LinkForm* form) {
  const ui::UiRect work = ui::GetWorkArea(form->GetHWND());
  const ui::UiRect rc = form->GetWindowRect();
  return rc.right == work.right && rc.bottom == work.bottom;
}

// Both helpers set the link state straight on the manager. An open window follows it with no SDK
// fake involved.
void LinkDown() { LoginManager::GetInstance()->SetLinkActive(false); }
void LinkUp() { LoginManager::GetInstance()->SetLinkActive(true); }

TEST(LinkFormTest, ShowsReconnectingWhileTheSdkRetriesElseTheTipWithTheCodesText) {
  // The link has to be down first. While it is up, ShowLinkForm leaves the page and the tip alone,
  // as the next test shows, and the rows expecting page 0 would fail.
  LinkDown();
  // Retrying leads to page 1 for 415 and 408, but 10010 shows the tip either way and has its own
  // text instead of the numbered one.
  const struct {
    int code;
    bool retrying;
    int page;
    std::wstring tip;  // when the tip page shows
  } cases[] = {
      {415, true, 1, L""},
      {415, false, 0, L"连接失败，错误码：415"},
      {408, true, 1, L""},
      {503, false, 0, L"连接失败，错误码：503"},
      {10010, true, 0, L"网络连接已断开，请检查网络设置"},
      {10010, false, 0, L"网络连接已断开，请检查网络设置"},
      {408, false, 0, L"连接失败，错误码：408"},
  };
  LinkForm* first = nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " retrying " << c.retrying);
    LinkForm::ShowLinkForm(c.code, c.retrying);
    LinkForm* form = FindLinkForm();
    ASSERT_NE(form, nullptr);
    if (!first) first = form;
    EXPECT_EQ(form, first) << "one window, raised again";
    EXPECT_TRUE(form->IsWindowVisible());
    EXPECT_EQ(ShownPage(form), c.page);
    // The label is compared on page 0 only, so the empty texts in the retrying rows are not
    // checked.
    if (c.page == 0) EXPECT_EQ(TextOf(form, L"link_tip_label"), c.tip);
    EXPECT_TRUE(InBottomRightCorner(form));
  }
  EXPECT_EQ(nim_comp::WindowsManager::GetInstance()->GetAllWindows().size(), 1u);
}

TEST(LinkFormTest, WhileTheLinkIsUpItOpensOnItsCurrentPageAndLeavesTheTip) {
  // Checks the precondition: with the link down, the same call would show the tip for 415.
  ASSERT_TRUE(LoginManager::GetInstance()->IsLinkActive());
  LinkForm::ShowLinkForm(415, false);
  LinkForm* form = FindLinkForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(ShownPage(form), 1);
  EXPECT_EQ(TextOf(form, L"link_tip_label"), L"");
  EXPECT_TRUE(InBottomRightCorner(form));
}

TEST(LinkFormTest, RelinkShowsReconnectingBeforeTheReloginStarts) {
  FakeImClient im;
  LinkDown();
  LinkForm::ShowLinkForm(415, false);
  LinkForm* form = FindLinkForm();
  ASSERT_NE(form, nullptr);
  form->ArrangeNow();
  ASSERT_EQ(ShownPage(form), 0);
  // -2 lies outside ShownPage's range of -1 to 2, so a hook that never ran cannot look like a
  // page. Reading the page inside the hook proves the order, not just the end state.
  int page_at_relogin = -2;
  im.on_relogin = [&] { page_at_relogin = ShownPage(form); };
  ui::testing::ClickControl(form->FindControl(L"btn_relink"));
  ASSERT_TRUE(RunUntil([&] { return im.relogins == 1; }));
  EXPECT_EQ(page_at_relogin, 1);
  EXPECT_EQ(LoginManager::GetInstance()->GetLoginStatus(), login::kLoginStatusLoggingIn);
  EXPECT_TRUE(Logged("-----relogin begin-----"));
}

TEST(LinkFormTest, LinkBackShowsReconnectedAndClosesTwoSecondsLater) {
  LinkDown();
  LinkForm::ShowLinkForm(415, true);
  ASSERT_NE(FindLinkForm(), nullptr);
  // Taken before LinkUp, so the measured span covers the whole delay. The lower bound of 1900 ms
  // leaves 100 ms of slack under the two seconds.
  const auto start = std::chrono::steady_clock::now();
  LinkUp();
  EXPECT_EQ(ShownPage(FindLinkForm()), 2);
  ASSERT_TRUE(RunUntil([] { return FindLinkForm() == nullptr; }, std::chrono::seconds(6)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
}

TEST(LinkFormTest, ATipWithinTheTwoSecondsKeepsTheWindowOpen) {
  LinkDown();
  LinkForm::ShowLinkForm(415, true);
  LinkUp();
  ASSERT_EQ(ShownPage(FindLinkForm()), 2);
  // The link must drop again first, or ShowLinkForm would leave the reconnected page up.
  LinkDown();
  LinkForm::ShowLinkForm(503, false);
  ASSERT_EQ(ShownPage(FindLinkForm()), 0);
  // Three seconds outlast the two-second close, so a close still pending would show up here as a
  // null lookup.
  EXPECT_FALSE(RunUntil([] { return FindLinkForm() == nullptr; }, std::chrono::seconds(3)));
}

TEST(LinkFormTest, ANewDropWithinTheTwoSecondsCancelsThePendingClose) {
  LinkDown();
  LinkForm::ShowLinkForm(415, true);
  LinkUp();
  ASSERT_EQ(ShownPage(FindLinkForm()), 2);
  LinkDown();
  // No ShowLinkForm call comes between: the drop alone moves the open window from page 2 back to
  // page 1.
  EXPECT_EQ(ShownPage(FindLinkForm()), 1);
  EXPECT_FALSE(RunUntil([] { return FindLinkForm() == nullptr; }, std::chrono::seconds(3)))
      << "the link is down again: the window stays";
  // The link back once more closes it as usual.
  LinkUp();
  EXPECT_TRUE(RunUntil([] { return FindLinkForm() == nullptr; }, std::chrono::seconds(6)));
}

TEST(LinkFormTest, EscapeClosesTheWindowAndItsListenerGoesWithIt) {
  LinkDown();
  LinkForm::ShowLinkForm(415, false);
  LinkForm* form = FindLinkForm();
  ASSERT_NE(form, nullptr);
  form->SetForeground();
  ui::testing::SendKey(form, ui::VK_ESCAPE);
  ASSERT_TRUE(RunUntil([] { return FindLinkForm() == nullptr; }));
  // Nothing is expected after this point. The test passes by getting through both state changes
  // and the flush with the form destroyed.
  LinkUp();  // no window left to hear it
  LinkDown();
  Flush();
}

}  // namespace
