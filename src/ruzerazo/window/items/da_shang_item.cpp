/*
 * Shows one rank entry, with an amount text whose wording depends on the list's kind. InitControls
 * finds the controls and puts in a default avatar; SetItem then stores the entry, fills the row
 * and registers for the avatar's download. When a notice comes, its type is checked at once, and
 * the rest is posted to the UI thread, where OnAvatarReady compares the id with the stored entry.
 * The destructor ends the registration.
 */
#include "ruzerazo/window/items/da_shang_item.h"

#include "app/text_util.h"
#include "app/threads.h"
#include "app/time_text.h"
#include "im/photo_service.h"
#include "platform/base/string_util.h"
#include "ruzerazo/window/items/member_item.h"
#include "ui/http/http_service.h"
#include "ui/image_view/image_view.h"
#include "ui/image_view/user_level.h"

namespace row_names = member_item_names;
namespace names = da_shang_item_names;

namespace {
constexpr int kRankAvatarResource = 2;
constexpr wchar_t kContributionPrefix[] = L"贡献";
constexpr wchar_t kDiamondSuffix[] = L"钻石";
constexpr wchar_t kCharmSuffix[] = L"魅力值";
}  // namespace

// The money text is inserted as it stands, without parsing: "120" gives "贡献120钻石" for kind 0 and
// "120魅力值" for kind 1. Any kind other than 0 takes the second form.
std::wstring DaShangMoneyText(const std::string& money, int kind) {
  const std::wstring amount = nbase::UTF8ToWide(money);
  if (kind == names::kKindContribution) return kContributionPrefix + amount + kDiamondSuffix;
  return amount + kCharmSuffix;
}

DaShangItem::~DaShangItem() {
  for (auto& unregister : download_unregisters_) unregister();
}

void DaShangItem::InitControls() {
  iv_avatar_ = dynamic_cast<ImageView*>(FindSubControl(row_names::kAvatar));
  name_ = dynamic_cast<ui::Label*>(FindSubControl(row_names::kName));
  hbox_age_gender_ = dynamic_cast<ui::Box*>(FindSubControl(row_names::kAgeGender));
  gender_ = FindSubControl(row_names::kGender);
  age_ = dynamic_cast<ui::Label*>(FindSubControl(row_names::kAge));
  vip_ = FindSubControl(row_names::kVip);
  money_ = dynamic_cast<ui::Label*>(FindSubControl(names::kMoney));
  if (iv_avatar_) iv_avatar_->SetImagePath(nim_comp::PhotoService::GetInstance()->GetDefaultUserPhoto());
}

void DaShangItem::SetItem(const DaShangMemberItem& item, int kind) {
  item_ = item;
  SetName(nbase::UTF8ToWide(item.token));
  if (name_) name_->SetUTF8Text(item.nickname.empty() ? item.token : item.nickname);
  if (money_) money_->SetText(DaShangMoneyText(item.money, kind));

  // The list is empty until a registration is made, so a repeated call adds no second one, and an
  // empty token registers nothing. Registering comes before the path is asked for, so that a file
  // arriving in between is still reported.
  if (!item.token.empty() && download_unregisters_.empty()) {
    download_unregisters_.push_back(RegHttpDownloadCallbackFor(
        item.token, ToWeakCallback([this](HttpResourceType type, const std::string& id, const std::wstring& path) {
          // The type can be tested on the notice's own thread because it needs no row state;
          // `item_` is read only in the posted task.
          if (static_cast<int>(type) != kRankAvatarResource) return;
          PostTask(kThreadUI, ToWeakCallback([this, id, path] { OnAvatarReady(id, path); }));
        })));
  }
  const std::wstring avatar =
      GetHttpResourcePath(HttpResourceType(kRankAvatarResource), item.token, ThumbUrl40(item.avatar));
  if (!avatar.empty() && iv_avatar_) iv_avatar_->SetImagePath(avatar);

  // Only the text "1" counts as male; any other value, an empty one included, takes the pink
  // colour and the female sign.
  const bool male = item.gender == "1";
  if (hbox_age_gender_) {
    const std::wstring colour = male ? row_names::kBlueGender : row_names::kPinkGender;
    if (hbox_age_gender_->GetBkColor() != colour) hbox_age_gender_->SetBkColor(colour);
  }
  if (gender_) gender_->SetBkImage(male ? row_names::kMaleSign : row_names::kFemaleSign);
  if (age_) age_->SetUTF8Text(GetAgeFromBirthday(item.birthday));

  const std::wstring vip = GetDiamondLevelIconPathByText(item.diamond_vip_level_v2);
  if (vip_) {
    // Without an icon path the old image is left set but the control is hidden, so it does not
    // show.
    if (!vip.empty()) vip_->SetBkImage(vip);
    vip_->SetVisible(!vip.empty());
  }
}

void DaShangItem::OnAvatarReady(const std::string& id, const std::wstring& path) {
  // The entry may have been replaced while the task waited, so the id is compared with the current
  // token.
  if (id == item_.token && iv_avatar_) iv_avatar_->SetImagePath(path);
}
