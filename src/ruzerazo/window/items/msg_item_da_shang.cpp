#include "ruzerazo/window/items/msg_item_da_shang.h"

#include "app/time_text.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/label.h"
#include "ruzerazo/session/records/da_shang_info.h"
#include "ruzerazo/window/items/msg_item_names.h"
#include "ruzerazo/window/items/msg_row_texts.h"

namespace item_names = msg_item_names;

void MsgItemDaShang::InitControl() {
  MsgItemBase::InitControl();
  ui::Box* content = AddContent(new ui::HBox(), item_names::kDaShangSkin);
  user_name_ = dynamic_cast<ui::Label*>(content->FindSubControl(item_names::kUserName));
  count_ = dynamic_cast<ui::Label*>(content->FindSubControl(item_names::kCount));
}

void MsgItemDaShang::SetDaShangInfo(const DaShangInfo& info) {
  gift_id_ = info.gift_id;
  SetSender(info.boss_token);
  LoadAvatar(info.boss_avatar);
  SetVipIcon(info.diamond_vip_level_v2);
  SetAgeGender(info.gender == item_names::kMale1, nbase::UTF8ToWide(GetAgeFromBirthday(info.birthday)));
  ShowBadge(degree_, msg_row::GiftRowRoleBadge(info.boss_token, RolesOf(info.boss_token)));
  ShowGuardBadge(info.boss_token);
  SetNameText(info.boss_nickname);
  if (user_name_) user_name_->SetUTF8Text(info.user_nickname);
  if (auto count = msg_row::GiftCountText(info.amount, info.count); count && count_) count_->SetText(*count);
}
