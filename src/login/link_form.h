// nim_comp::LinkForm: the reconnect window. It opens at the bottom-right corner when a
// logged-in user's IM link is lost, shows one of three pages (0 the error tip with the
// reconnect button, 1 reconnecting, 2 reconnected), starts relogins, follows the link state
// published by LoginManager and closes itself 2 s after the link is back. UI thread only.
#pragma once

#include <string>

#include "app/notify_center.h"
#include "platform/base/callback.h"
#include "ui/window/window_ex.h"

namespace nim_comp {

class LinkForm : public WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"LinkForm";
  static constexpr int kPageTip = 0;
  static constexpr int kPageLinking = 1;
  static constexpr int kPageLinked = 2;
  // After the link is back the window stays this long.
  static constexpr int64_t kCloseDelayUs = 2'000'000;

  // Opens the window (or raises the open one), shows what the lost link calls for and moves
  // the window to the bottom-right corner. `retrying`: the SDK still tries to relink.
  static void ShowLinkForm(int error_code, bool retrying);

  LinkForm();
  ~LinkForm() override;

  std::wstring GetWindowClassName() const override { return kClassName; }
  void InitWindow() override;
  std::wstring GetSkinFolder() override { return L"login"; }
  std::wstring GetSkinFile() override { return L"link.xml"; }
  std::wstring GetWindowId() const override { return kClassName; }
  virtual bool OnClicked(ui::EventArgs* msg);

  // While the link is down: the reconnecting page when the SDK retries (and the code is not
  // 10010), else the tip page with the code's text. Nothing while the link is up.
  void SetTip(int error_code, bool retrying);
  // Shows exactly one page; the tip page also cancels a pending close.
  void ShowPage(int page);

 private:
  void OnLinkNotify(const Json::Value& value);

  // The delayed close after the link is back is bound to this.
  nbase::WeakCallbackFlag close_flag_;
  UnregisterCallback unregister_link_notify_;
};

}  // namespace nim_comp
