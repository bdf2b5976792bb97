// UiDashangView: the room's gift banner over the seats: the giver's avatar and name, the
// receiver's name, the gift's picture, "x" and the amount of the event, and the run's combo
// number in up to five digit pictures. A gift continuing the shown run changes the digits only;
// any other rebuilds the banner. It hides 2 s after the gift that brought it up (two 1 s steps;
// later gifts do not extend it). UI thread only, except OnHttpResourceReady.
#pragma once

#include <string>

#include "platform/base/callback.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/box.h"
#include "ruzerazo/window/gift_banner_state.h"
#include "ui/http/http_resource_type.h"

class ImageView;

class UiDashangView : public ui::ButtonTemplate<ui::Box>, public virtual nbase::SupportWeakCallback {
 public:
  static constexpr wchar_t kSkin[] = L"ruzerazo/ui_dashang_view.xml";
  static constexpr int64_t kHideStepUs = 1'000'000;

  UiDashangView();
  ~UiDashangView() override;

  // A gift event of the room: queued, then shown.
  void Feed(const DaShangInfo& gift);
  void ShowNext();
  // Download completions, any thread.
  void OnHttpResourceReady(HttpResourceType type, const std::string& id, const std::wstring& path);

  const GiftBannerState& state() const { return state_; }

 private:
  void ShowBanner();
  void ShowCombo(const GiftBannerState::Step& step);
  void StartHideTimer();
  void OnHideTimer();
  void OnSecondHideStep();
  void HideBanner();

  GiftBannerState state_;
  ui::Box* gift_box_ = nullptr;
  ImageView* avatar_ = nullptr;
  ui::Label* sender_ = nullptr;
  ui::Label* receiver_ = nullptr;
  ui::Control* gift_type_ = nullptr;
  ui::Box* amount_box_ = nullptr;
  ui::Label* amount_ = nullptr;
  ui::Control* combo_x_ = nullptr;
  ui::Control* digits_[GiftBannerState::kDigitSlots] = {};
  nbase::WeakCallbackFlag hide_flag_;
  nbase::StdClosure unregister_download_;
};

// Makes the skin tag "UiDashangView" create the banner in every window.
void RegisterDashangViewControl();
