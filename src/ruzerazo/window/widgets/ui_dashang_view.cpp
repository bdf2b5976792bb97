/*
 * Plays gift events as a banner with a combo number and hides it again after a fixed time. Feed
 * puts a gift into GiftBannerState, and ShowNext takes one step from it, which says whether the
 * banner is rebuilt or only the digits change. Each step shown also posts a hide task, and two
 * such steps in a row lead to HideBanner. Pictures that finish downloading later come back through
 * OnHttpResourceReady and are matched with the gift on show by their id.
 */
#include "ruzerazo/window/widgets/ui_dashang_view.h"

#include "app/text_util.h"
#include "app/threads.h"
#include "platform/base/string_util.h"
#include "platform/ui/core/global_manager.h"
#include "ui/custom_control_factory.h"
#include "ui/http/http_service.h"
#include "ui/image_view/image_view.h"

namespace {

constexpr HttpResourceType kBannerAvatarResource = HttpResourceType(2);
constexpr HttpResourceType kBannerGiftResource = HttpResourceType(3);
constexpr char kAvatarIdSuffix[] = "head";
constexpr char kGiftIdSuffix[] = "gift";
constexpr wchar_t kComboSign[] = L"lianji/x.png";
constexpr wchar_t kDigitFolder[] = L"lianji/";
constexpr wchar_t kDigitType[] = L".png";
// Design sizes, scaled by the display's DPI factor.
constexpr int kSignWidth = 18;
constexpr int kSignHeight = 16;
constexpr int kDigitWidth = 24;
constexpr int kDigitHeight = 29;

// Null when the skin has no such control or it is of another type, which is why each use of these
// pointers is guarded.
template <typename T>
T* FindIn(ui::Box* box, const wchar_t* name) {
  return dynamic_cast<T*>(box->FindSubControl(name));
}

}  // namespace

UiDashangView::UiDashangView() {
  // The skin has to be loaded first, as the lookups below search the controls it creates.
  ui::GlobalManager::FillBox(this, kSkin);
  gift_box_ = FindIn<ui::Box>(this, L"gift_box");
  avatar_ = FindIn<ImageView>(this, L"iv_avatar");
  sender_ = FindIn<ui::Label>(this, L"sender");
  receiver_ = FindIn<ui::Label>(this, L"receiver");
  gift_type_ = FindIn<ui::Control>(this, L"gifttype");
  amount_box_ = FindIn<ui::Box>(this, L"gift_amount_box");
  amount_ = FindIn<ui::Label>(this, L"gift_amount");
  combo_x_ = FindIn<ui::Control>(this, L"ctr_x");
  for (int slot = 0; slot < GiftBannerState::kDigitSlots; ++slot) {
    // Slots count from 0 but the skin's names from 1: slot 0 is "ctr_1".
    digits_[slot] = FindIn<ui::Control>(this, (L"ctr_" + std::to_wstring(slot + 1)).c_str());
  }
  if (gift_box_) gift_box_->SetVisible(false);
  unregister_download_ = RegHttpDownloadCallback(
      ToWeakCallback([this](HttpResourceType type, const std::string& id, const std::wstring& path) {
        OnHttpResourceReady(type, id, path);
      }));
}

UiDashangView::~UiDashangView() {
  // Completions can come from any thread, so the callbacks are cut off before the members go.
  CancelWeakCallbacks();
  hide_flag_.Cancel();
  if (unregister_download_) unregister_download_();
}

void UiDashangView::Feed(const DaShangInfo& gift) {
  state_.Enqueue(gift);
  ShowNext();
}

void UiDashangView::ShowNext() {
  GiftBannerState::Step step;
  if (!state_.TakeNext(&step)) return;
  // A step without rebuild leaves names, pictures and amount alone and goes straight to the combo
  // digits.
  if (step.rebuild) {
    ShowBanner();
    if (amount_) amount_->SetUTF8Text(step.amount_text);
    if (amount_box_) amount_box_->SetVisible(step.amount_shown);
    if (gift_box_) gift_box_->SetVisible(true);
  }
  ShowCombo(step);
}

void UiDashangView::ShowBanner() {
  const DaShangInfo& gift = state_.current();
  if (gift_type_) {
    // The suffix tells the gift's download from the avatar's: gift id "12" is requested as
    // "12gift", and the completion is recognised by that same text.
    gift_type_->SetBkImage(
        GetHttpResourcePath(kBannerGiftResource, gift.gift_id + kGiftIdSuffix, ThumbUrl48(gift.gift_img)));
  }
  if (avatar_) {
    avatar_->SetImagePath(GetHttpResourcePath(kBannerAvatarResource, gift.boss_token + kAvatarIdSuffix,
                                              ThumbUrl40(gift.boss_avatar)));
  }
  if (sender_) sender_->SetUTF8Text(gift.boss_nickname);
  if (receiver_) receiver_->SetUTF8Text(gift.user_nickname);
}

void UiDashangView::ShowCombo(const GiftBannerState::Step& step) {
  if (step.digits_changed) {
    // An empty first slot means there is no combo number, so the sign is cleared as well.
    const bool any = step.digits[0] != '\0';
    if (combo_x_) {
      combo_x_->SetVerAlignType(ui::VerAlignment::kBottom);
      combo_x_->SetFixedWidth(kSignWidth, false);
      combo_x_->SetFixedHeight(kSignHeight, false);
      combo_x_->SetBkImage(any ? kComboSign : L"");
    }
    for (int slot = 0; slot < GiftBannerState::kDigitSlots; ++slot) {
      if (!digits_[slot]) continue;
      digits_[slot]->SetFixedWidth(kDigitWidth, false);
      digits_[slot]->SetFixedHeight(kDigitHeight, false);
      const char digit = step.digits[slot];
      // A slot holding '7' shows lianji/7.png, and a zero character clears the picture.
      digits_[slot]->SetBkImage(digit ? kDigitFolder + std::wstring(1, digit) + kDigitType : L"");
    }
    if (any && gift_box_ && !gift_box_->IsVisible()) gift_box_->SetVisible(true);
    // Laid out once, after the sign and all the digits have their sizes.
    Arrange();
  }
  StartHideTimer();
}

// Hide tasks already pending stay: a gift does not put the hiding off.
void UiDashangView::StartHideTimer() {
  PostDelayedTask(kThreadUI, hide_flag_.ToWeakCallback([this] { OnHideTimer(); }), kHideStepUs);
}

void UiDashangView::OnHideTimer() {
  // Also drops the hide tasks of later gifts. With gifts at 0 s and 0.5 s, the first task runs at
  // 1 s, cancels the second one's, and posts the last step for 2 s.
  hide_flag_.Cancel();
  if (!state_.QueueEmpty()) return;
  PostDelayedTask(kThreadUI, hide_flag_.ToWeakCallback([this] { OnSecondHideStep(); }), kHideStepUs);
}

void UiDashangView::OnSecondHideStep() {
  // A gift that came between the two steps has posted its own task, which is cancelled here, so
  // the hiding time stays that of the first.
  hide_flag_.Cancel();
  if (state_.QueueEmpty()) HideBanner();
}

void UiDashangView::HideBanner() {
  if (gift_box_) gift_box_->SetVisible(false);
  // Cleared along with the box, so old digits do not reappear with the next banner.
  if (combo_x_) combo_x_->SetBkImage(L"");
  for (ui::Control* digit : digits_) {
    if (digit) digit->SetBkImage(L"");
  }
  state_.Hidden();
}

void UiDashangView::OnHttpResourceReady(HttpResourceType, const std::string& id, const std::wstring& path) {
  // The ids of the gift shown are read on the UI thread, where they change.
  PostTask(kThreadUI, ToWeakCallback([this, id, path] {
             const DaShangInfo& gift = state_.current();
             // Without the check for an empty token, the id "head" alone would match while no
             // giver is known. A completion for an earlier gift matches neither branch and is
             // dropped.
             if (!gift.boss_token.empty() && id == gift.boss_token + kAvatarIdSuffix) {
               if (avatar_) avatar_->SetImagePath(path);
             } else if (!gift.gift_id.empty() && id == gift.gift_id + kGiftIdSuffix) {
               if (gift_type_) gift_type_->SetBkImage(path);
             }
           }));
}

void RegisterDashangViewControl() {
  RegisterCustomControl(L"UiDashangView", [] { return new UiDashangView; });
}
