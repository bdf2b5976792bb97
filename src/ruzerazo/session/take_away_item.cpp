/*
 * Fills one list row with a member's data and reports whether its box is ticked. InitControls has
 * to run before SetMemberInfo, because controls not yet found are skipped and their data is not
 * shown later.
 */
#include "ruzerazo/session/take_away_item.h"

#include "app/text_util.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/option.h"
#include "ruzerazo/session/session_keys.h"
#include "ui/http/http_service.h"
#include "ui/image_view/image_view.h"

namespace {

namespace keys = session_keys;

// Avatars in the download cache.
constexpr HttpResourceType kAvatarResourceType{2};

}  // namespace

TakeAwayItem::TakeAwayItem() = default;

TakeAwayItem::~TakeAwayItem() = default;

void TakeAwayItem::InitControls() {
  // A control that is missing from the skin, or is of another type, becomes null here, and the
  // later code tests for that.
  nickname_label_ = dynamic_cast<ui::Label*>(FindSubControl(keys::kRowNickname));
  wek_no_label_ = dynamic_cast<ui::Label*>(FindSubControl(keys::kRowWekNo));
  avatar_image_ = dynamic_cast<ImageView*>(FindSubControl(keys::kRowAvatar));
  take_away_cb_ = dynamic_cast<ui::CheckBox*>(FindSubControl(keys::kRowCheck));
}

void TakeAwayItem::SetMemberInfo(const RoomMember& member) {
  // Empty while the picture is not downloaded yet.
  const std::wstring avatar_path =
      GetHttpResourcePath(kAvatarResourceType, member.token, ThumbUrl40(member.avatar));
  if (avatar_image_) avatar_image_->SetImagePath(avatar_path);
  if (nickname_label_) {
    nickname_label_->SetText(nbase::UTF8ToWide(member.nickname));
    nickname_label_->SetEnabled(true);
  }
  if (wek_no_label_) {
    wek_no_label_->SetText(keys::kWekNoPrefix + nbase::UTF8ToWide(member.wek_no));
    wek_no_label_->SetEnabled(true);
  }
  // Stored even when controls are missing, so the row can still be matched to its member.
  token_ = member.token;
  if (take_away_cb_) take_away_cb_->SetEnabled(true);
}

// A row without a check box counts as not ticked.
bool TakeAwayItem::IsChecked() const { return take_away_cb_ && take_away_cb_->IsSelected(); }
