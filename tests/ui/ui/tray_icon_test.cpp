/*
 * Drives the process-wide `TrayIcon` singleton against a `FakeTrayArea`, whose presence each test
 * sets and whose icon list it then reads back. Setting an icon goes from `SetTrayIcon` into the
 * area if one is present, or is kept until an area appears. Clicks travel the other way, from the
 * area or from a raw tray message to the recording delegate. The singleton outlives each test, so
 * the fixture must attach its delegate first and detach it last.
 */
#include "ui/tray/tray_icon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/string_util.h"
#include "platform/ui/system_tray.h"
#include "platform/ui/testing/fake_tray_area.h"
#include "platform/ui/window/window_messages.h"
#include "source_dir.h"
#include "ui/ui/shell_ui_test_support.h"

namespace {

using Area = ui::testing::FakeTrayArea;

// Appends one name per call, so a test sees a missing, repeated or misrouted click as a different
// vector. Tests that try several clicks clear `calls` before each one.
class RecordingDelegate : public TrayIconDelegate {
 public:
  void LeftClick() override { calls.push_back("left"); }
  void LeftDoubleClick() override { calls.push_back("left_double"); }
  void RightClick() override { calls.push_back("right"); }
  void RightDoubleClick() override { calls.push_back("right_double"); }
  std::vector<std::string> calls;
};

// The tray is a process-wide singleton: each test starts it with its own delegate and leaves
// it without an icon and without a delegate.
class TrayIconTest : public ::testing::Test {
 protected:
  void SetUp() override { tray->Init(&delegate); }
  // The delegate is a member of the fixture and dies right after this, so the singleton must drop
  // its pointer here or it would keep one to a destroyed object.
  void TearDown() override {
    tray->RemoveTrayIcon();
    tray->Init(nullptr);
  }

  static std::wstring Image() {
    return nbase::UTF8ToWide(talvo_test::ThemeDir() + "/public/app_icon.png");
  }

  RecordingDelegate delegate;
  TrayIcon* tray = TrayIcon::GetInstance();
};

TEST_F(TrayIconTest, WithoutANotificationAreaTheIconIsNotShownAndNothingBreaks) {
  // The headless platform has no notification area.
  EXPECT_FALSE(tray->IsTrayAvailable());
  EXPECT_FALSE(tray->SetTrayIcon(L"/nonexistent/icon.png", L"Talvo聊天室"));
  EXPECT_FALSE(tray->RestoreTrayIcon());
  tray->RemoveTrayIcon();
  // The tooltip is remembered although no icon was shown, and `RemoveTrayIcon` does not clear it.
  EXPECT_EQ(tray->tooltip(), L"Talvo聊天室");
}

TEST_F(TrayIconTest, ShownWhereANotificationAreaExistsThenChangedThenRemoved) {
  Area area(true);
  EXPECT_TRUE(tray->IsTrayAvailable());
  EXPECT_TRUE(tray->SetTrayIcon(Image(), L"Talvo聊天室"));
  EXPECT_EQ(area.Icons(), (std::vector<Area::Icon>{{Image(), L"Talvo聊天室"}}));

  // A second call changes the one icon.
  EXPECT_TRUE(tray->SetTrayIcon(Image(), L"Talvo"));
  EXPECT_EQ(area.Icons(), (std::vector<Area::Icon>{{Image(), L"Talvo"}}));

  tray->RemoveTrayIcon();
  EXPECT_TRUE(area.Icons().empty());
}

TEST_F(TrayIconTest, ALongTooltipIsCutToWhatTheAreaHolds) {
  Area area(true);
  tray->SetTrayIcon(Image(), std::wstring(200, L'x'));
  EXPECT_EQ(tray->tooltip().size(), TrayIcon::kMaxTipLength);
  // With the size check above this fixes the limit at 127: of 200 characters, the first 127 are
  // kept, both in the tray's own copy and in the area's.
  EXPECT_EQ(area.Icons(), (std::vector<Area::Icon>{{Image(), std::wstring(127, L'x')}}));
  // Counted in UTF-16 units: a character that takes two units is not split at the limit.
  tray->SetTrayIcon(Image(), std::wstring(126, L'x') + L"\U0001F600");
  // The emoji needs two UTF-16 units, so the text counts 126 + 2 = 128, one over the limit of 127.
  // Cutting at 127 would leave half a character, so the whole emoji goes and 126 remain.
  EXPECT_EQ(tray->tooltip(), std::wstring(126, L'x'));
}

TEST_F(TrayIconTest, NothingToRestoreBeforeTheIconIsSetOrAfterItIsRemoved) {
  Area area(true);
  EXPECT_FALSE(tray->RestoreTrayIcon());
  EXPECT_TRUE(area.Icons().empty());
  ASSERT_TRUE(tray->SetTrayIcon(Image(), L"Talvo聊天室"));
  tray->RemoveTrayIcon();
  EXPECT_FALSE(tray->RestoreTrayIcon());
  EXPECT_TRUE(area.Icons().empty());
}

TEST_F(TrayIconTest, AnAreaThatAppearsLaterGetsTheIconWithItsImageAndTooltip) {
  Area area(false);
  EXPECT_FALSE(tray->SetTrayIcon(Image(), L"Talvo聊天室"));
  EXPECT_TRUE(area.Icons().empty());

  area.SetPresent(true);
  // The tray learns of the new area asynchronously, so the test has to run the message loop until
  // the icon turns up, without calling `SetTrayIcon` again.
  ASSERT_TRUE(shell_ui_test::RunUntil([&] { return !area.Icons().empty(); }));
  EXPECT_EQ(area.Icons(), (std::vector<Area::Icon>{{Image(), L"Talvo聊天室"}}));
}

TEST_F(TrayIconTest, RemovingTheIconStopsWaitingForAnArea) {
  Area area(false);
  EXPECT_FALSE(tray->SetTrayIcon(Image(), L"Talvo聊天室"));
  tray->RemoveTrayIcon();

  // A witness starts waiting after the icon's tray did, at the same pace: by the time it hears
  // of the area, a tray still waiting would have heard of it too and shown the icon.
  bool witness_heard = false;
  ui::SystemTray witness(nullptr, [&] { witness_heard = true; });
  // False because there is no area yet, but the failed call is what starts the witness waiting.
  EXPECT_FALSE(witness.Show(Image(), L"witness"));
  area.SetPresent(true);
  ASSERT_TRUE(shell_ui_test::RunUntil([&] { return witness_heard; }));
  EXPECT_TRUE(area.Icons().empty());
}

TEST_F(TrayIconTest, ClicksOnTheShownIconReachTheDelegate) {
  Area area(true);
  ASSERT_TRUE(tray->SetTrayIcon(Image(), L"Talvo聊天室"));
  struct Case {
    Area::Click click;
    const char* call;  // nullptr: ignored
  } cases[] = {
      {Area::Click::kLeft, "left"},
      {Area::Click::kDouble, "left_double"},
      {Area::Click::kContext, "right"},
      {Area::Click::kMiddle, nullptr},
  };
  for (const Case& c : cases) {
    delegate.calls.clear();
    // Index 0 is the one icon shown. The click must be accepted even for the middle button, whose
    // only difference is that the delegate hears nothing.
    ASSERT_TRUE(area.ClickIcon(0, c.click));
    const std::vector<std::string> expected = c.call ? std::vector<std::string>{c.call}
                                                     : std::vector<std::string>{};
    EXPECT_EQ(delegate.calls, expected) << static_cast<int>(c.click);
  }
}

// Feeds messages straight to `OnTrayMessage`, with no area involved. A call gets through only if
// the message is `kTrayMessage`, the id is 1 and the mouse event is a release or a double click;
// the last rows each break one of these. The right double click is covered here and not in the
// click test above.
TEST_F(TrayIconTest, OnlyReleasesAndDoubleClicksOfTheIconReachTheDelegate) {
  struct Case {
    ui::UINT message;
    ui::WPARAM id;
    ui::LPARAM mouse;
    const char* call;  // nullptr: ignored
  } cases[] = {
      {TrayIcon::kTrayMessage, 1, ui::WM_LBUTTONUP, "left"},
      {TrayIcon::kTrayMessage, 1, ui::WM_LBUTTONDBLCLK, "left_double"},
      {TrayIcon::kTrayMessage, 1, ui::WM_RBUTTONUP, "right"},
      {TrayIcon::kTrayMessage, 1, ui::WM_RBUTTONDBLCLK, "right_double"},
      {TrayIcon::kTrayMessage, 1, ui::WM_MOUSEMOVE, nullptr},
      {TrayIcon::kTrayMessage, 1, ui::WM_LBUTTONDOWN, nullptr},
      {TrayIcon::kTrayMessage, 2, ui::WM_LBUTTONUP, nullptr},
      {ui::WM_USER, 1, ui::WM_LBUTTONUP, nullptr},
  };
  for (const Case& c : cases) {
    delegate.calls.clear();
    tray->OnTrayMessage(c.message, c.id, c.mouse);
    if (c.call) {
      EXPECT_EQ(delegate.calls, std::vector<std::string>{c.call});
    } else {
      EXPECT_TRUE(delegate.calls.empty()) << c.message << " " << c.id << " " << c.mouse;
    }
  }
}

}  // namespace
