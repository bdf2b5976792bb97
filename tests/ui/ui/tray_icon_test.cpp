#include "ui/tray/tray_icon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/window/window_messages.h"

namespace {

class RecordingDelegate : public TrayIconDelegate {
 public:
  void LeftClick() override { calls.push_back("left"); }
  void LeftDoubleClick() override { calls.push_back("left_double"); }
  void RightClick() override { calls.push_back("right"); }
  void RightDoubleClick() override { calls.push_back("right_double"); }
  std::vector<std::string> calls;
};

TEST(TrayIconTest, WithoutANotificationAreaTheIconIsNotShownAndNothingBreaks) {
  // The headless platform has no notification area.
  RecordingDelegate delegate;
  TrayIcon* tray = TrayIcon::GetInstance();
  tray->Init(&delegate);
  EXPECT_FALSE(tray->IsTrayAvailable());
  EXPECT_FALSE(tray->SetTrayIcon(L"/nonexistent/icon.png", L"Talvo聊天室"));
  EXPECT_FALSE(tray->RestoreTrayIcon());
  tray->RemoveTrayIcon();
  EXPECT_EQ(tray->tooltip(), L"Talvo聊天室");
}

TEST(TrayIconTest, OnlyReleasesAndDoubleClicksOfTheIconReachTheDelegate) {
  RecordingDelegate delegate;
  TrayIcon* tray = TrayIcon::GetInstance();
  tray->Init(&delegate);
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

TEST(TrayIconTest, ALongTooltipIsCutToWhatTheAreaHolds) {
  TrayIcon* tray = TrayIcon::GetInstance();
  tray->SetTrayIcon(L"", std::wstring(200, L'x'));
  EXPECT_EQ(tray->tooltip().size(), TrayIcon::kMaxTipLength);
}

}  // namespace
