/*
 * Fills the row of a gift from one DaShangInfo. The sender's part goes through the base row's
 * setters, while the receiver, picture and count go to controls of the gift skin. The picture is
 * shown at once if the cache has it; otherwise OnResourceReady sets it when its download arrives.
 */
#include "ruzerazo/window/items/msg_item_da_shang.h"

#include "app/text_util.h"
#include "app/time_text.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/label.h"
#include "ruzerazo/session/records/da_shang_info.h"
#include "ruzerazo/window/items/msg_item_names.h"
#include "ruzerazo/window/items/msg_row_texts.h"
#include "ui/http/http_service.h"

namespace item_names = msg_item_names;

namespace {
constexpr int kGiftImageType = 3;
// Keeps the picture's download id apart from the avatar's, which is the bare sender token: gift id
// "12" gives "12gift".
constexpr char kGiftImageSuffix[] = "gift";
}  // namespace

void MsgItemDaShang::InitControl() {
  MsgItemBase::InitControl();
  ui::Box* content = AddContent(new ui::HBox(), item_names::kDaShangSkin);
  user_name_ = dynamic_cast<ui::Label*>(content->FindSubControl(item_names::kUserName));
  count_ = dynamic_cast<ui::Label*>(content->FindSubControl(item_names::kCount));
  gift_ = content->FindSubControl(item_names::kGift);
}

void MsgItemDaShang::SetDaShangInfo(const DaShangInfo& info) {
  // Stored first, because ShowGiftImage and OnResourceReady both build the download id from it.
  gift_id_ = info.gift_id;
  SetSender(info.boss_token);
  LoadAvatar(info.boss_avatar);
  SetVipIcon(info.diamond_vip_level_v2);
  SetAgeGender(info.gender == item_names::kMale1, nbase::UTF8ToWide(GetAgeFromBirthday(info.birthday)));
  ShowBadge(degree_, msg_row::GiftRowRoleBadge(info.boss_token, RolesOf(info.boss_token)));
  ShowGuardBadge(info.boss_token);
  SetNameText(info.boss_nickname);
  if (user_name_) user_name_->SetUTF8Text(info.user_nickname);
  ShowGiftImage(info.gift_img);
  // With no count text the label keeps what the skin gave it.
  if (auto count = msg_row::GiftCountText(info.amount, info.count); count && count_) count_->SetText(*count);
}

// The gift's picture from the image cache; one still on its way comes with the cache's notice.
void MsgItemDaShang::ShowGiftImage(const std::string& url) {
  if (!gift_) return;
  gift_->SetFixedWidth(item_names::kGiftImageSize);
  gift_->SetFixedHeight(item_names::kGiftImageSize);
  const std::string id = gift_id_ + kGiftImageSuffix;
  // Registered before the request, so a picture arriving in between is not missed.
  ListenForDownload(id);
  const std::wstring path = GetHttpResourcePath(HttpResourceType(kGiftImageType), id, ThumbUrl48(url));
  if (!path.empty()) gift_->SetBkImage(path);
}

void MsgItemDaShang::OnResourceReady(const std::string& id, const std::wstring& path) {
  // The sender's avatar notice also passes through here; the id comparison keeps it off the gift's
  // picture.
  if (gift_ && id == gift_id_ + kGiftImageSuffix) gift_->SetBkImage(path);
}
