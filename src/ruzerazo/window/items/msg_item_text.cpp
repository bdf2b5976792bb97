/*
 * Fills the rows whose content is a text or an emoji: chat, entering and leaving, command notices,
 * orders, system lines and emoji results. Each fill sets the sender first, then the badges and
 * name it needs, and ends in SetBodyText or ShowEmojiImage, which share one edit control. An emoji
 * with a result is shown first and replaced by a delayed task. Pictures are requested under the
 * row's key, and OnResourceReady uses that key to route late arrivals. EstimateSize sizes the edit
 * according to which content it holds.
 */
#include "ruzerazo/window/items/msg_item_text.h"

#include <algorithm>
#include <cstring>

#include "app/threads.h"
#include "app/time_text.h"
#include "common/json/json_read.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/session/records/boss_seat_info.h"
#include "ruzerazo/session/records/emotion_info.h"
#include "ruzerazo/session/records/room_command_info.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/emoji_source.h"
#include "ruzerazo/window/items/msg_item_names.h"
#include "ruzerazo/window/items/msg_row_texts.h"
#include "ui/http/http_service.h"
#include "ui/image_view/image_view.h"

namespace item_names = msg_item_names;

namespace {

constexpr int kEmojiType = 4;

bool IsMale(const std::string& gender) { return gender == item_names::kMale1; }

}  // namespace

MsgItemText::MsgItemText() = default;
MsgItemText::~MsgItemText() = default;

ui::UiSize MsgItemText::EstimateSize(ui::UiSize available) {
  // Once ShowEmojiImage has set the flag, nothing here clears it, so the row keeps the fixed 50 by
  // 50 size at each later layout.
  if (text_ && shows_emoji_) {
    // The emoji is the text's background: at the row's width it would be stretched across it.
    text_->SetFixedWidth(item_names::kEmojiSize, false);
    text_->SetFixedHeight(item_names::kEmojiSize, false);
  } else if (text_) {
    const bool avatar_shown = !iv_avatar_ || iv_avatar_->IsOwnVisible();
    // An available width of 400 gives 320 beside an avatar and 368 when the avatar is hidden. A
    // missing avatar control counts as shown. If the result is zero or less, the edit is asked for
    // its own natural size instead.
    const int width = available.cx - item_names::kTextInset + (avatar_shown ? 0 : item_names::kAvatarColumn);
    // The text keeps the whole width it was measured at: laid out narrower (its ideal width)
    // the edit wraps its last word again and shows a scroll bar. So only its height is asked.
    ui::UiSize natural = width > 0 ? ui::UiSize{width, text_->GetNaturalHeight(width)} : text_->GetNaturalSize(width);
    // Sizes in pixels already: no second scaling.
    if (natural.cx >= 0 || natural.cx == ui::DUI_LENGTH_AUTO || natural.cx == ui::DUI_LENGTH_STRETCH) {
      // A negative width other than the two layout constants is not applied, so the previous width
      // stays; the height follows the same rule.
      text_->SetFixedWidth(natural.cx, true, false);
    }
    if (natural.cy >= 0 || natural.cy == ui::DUI_LENGTH_AUTO || natural.cy == ui::DUI_LENGTH_STRETCH) {
      text_->SetFixedHeight(natural.cy, true, false);
    }
  }
  // Called last, so that the base measures the row with the edit's new size.
  return MsgItemBase::EstimateSize(available);
}

void MsgItemText::InitControl() {
  MsgItemBase::InitControl();
  content_ = AddContent(new ui::VBox(), item_names::kTextSkin);
  text_ = dynamic_cast<ui::RichEdit*>(content_->FindSubControl(item_names::kText));
}

void MsgItemText::SetRoleBadges(const std::string& token) {
  // Needs SetSender to have run, since RolesOf takes the owner from the row.
  ShowBadge(degree_, msg_row::TextRowRoleBadge(token, RolesOf(token)));
  ShowGuardBadge(token);
}

void MsgItemText::SetSenderLine(const std::string& vip_level, const std::string& gender,
                                const std::string& birthday) {
  SetVipIcon(vip_level);
  SetAgeGender(IsMale(gender), nbase::UTF8ToWide(GetAgeFromBirthday(birthday)));
}

void MsgItemText::SetBodyText(const std::wstring& text, const std::wstring& colour) {
  if (!text_) return;
  // An empty colour means the edit keeps the colour it has.
  if (!colour.empty()) text_->SetTextColor(colour);
  // Plain text: markup a member typed is shown as he typed it.
  text_->SetText(text);
}

void MsgItemText::SetUserText(const nim_ruzerazo::RuzeRazoMessage& msg) {
  SetSender(msg.from_id_);
  const msg_row::SenderExt ext = msg_row::ReadSenderExt(msg.ext_);
  SetSenderLine(ext.vip_level, ext.gender, ext.birthday);
  SetRoleBadges(msg.from_id_);
  SetNameText(msg.from_nick_);
  // The avatar is not requested for this row, so the default picture set by InitControl stays.
  SetBodyText(nbase::UTF8ToWide(msg.msg_attach_), L"");
}

void MsgItemText::SetEnterLeave(const nim_ruzerazo::RuzeRazoNotification& notification) {
  SetSender(notification.operator_id_);
  const msg_row::SenderExt ext = msg_row::ReadSenderExt(notification.ext_);
  SetRoleBadges(notification.operator_id_);
  const std::wstring text = msg_row::EnterLeaveText(notification.id_);
  // A notification id that yields no text leaves the name unset too.
  if (!text.empty()) SetNameText(ext.nickname);
  SetSenderLine(ext.vip_level, ext.gender, ext.birthday);
  SetBodyText(text, item_names::kColorDaShang);
}

void MsgItemText::SetCommandNotice(const RoomCommandInfo& info) {
  SetSender(info.token);
  SetSenderLine(info.diamond_vip_level_v2, info.gender, info.birthday);
  SetNameText(info.nickname);
  SetRoleBadges(info.token);
  // The command decides both text and colour; the seat index is passed along for notices that name
  // a seat.
  const msg_row::ColouredText notice = msg_row::CommandNoticeText(info.cmd, info.seatIndex);
  SetBodyText(notice.text, notice.colour);
}

void MsgItemText::SetOrderMessage(const Json::Value& data) {
  SetSender(JsonString(data, "boss_token"));
  SetSenderLine(JsonString(data, "diamond_vip_level"), JsonString(data, "gender"), JsonString(data, "birthday"));
  SetNameText(JsonString(data, "boss_nickname"));
  // No role or guard badge is set for an order, unlike the other rows that have a sender.
  SetBodyText(nbase::UTF8ToWide(JsonString(data, "msg")), item_names::kColorMute);
}

void MsgItemText::ShowSystemLine(const std::wstring& text) {
  // The line is about no user, so sender_token() is empty afterwards.
  SetSender("");
  if (top_box_) top_box_->SetVisible(false);
  // EstimateSize reads this visibility and gives the avatar's 48 to the text.
  if (iv_avatar_) iv_avatar_->SetVisible(false);
  SetBodyText(text, item_names::kColorTip);
}

void MsgItemText::SetTip(const std::string& text) { ShowSystemLine(nbase::UTF8ToWide(text)); }

void MsgItemText::SetGuardOpened(const BossSeatInfo& info) {
  ShowSystemLine(msg_row::GuardOpenedText(info));
  // Asks the manager for the guard rank as well, so showing this row has an effect beyond the row
  // itself.
  RuzeRazoManager::GetInstance()->FetchGuardRank();
}

void MsgItemText::ShowEmojiImage(const std::wstring& path) {
  if (!text_) return;
  // Switches EstimateSize to the emoji's fixed size. This also happens when the path is still
  // empty, so the space is reserved until OnResourceReady calls here again with the picture.
  shows_emoji_ = true;
  text_->SetMinWidth(item_names::kEmojiSize);
  text_->SetMinHeight(item_names::kEmojiSize);
  text_->SetBkImage(path);
  text_->StartGifPlay();
}

void MsgItemText::SetEmotionResult(const EmotionInfo& info) {
  SetSender(info.token);
  SetSenderLine(info.diamond_vip_level_v2, info.gender, info.birthday);
  SetRoleBadges(info.token);
  SetNameText(info.nickname);
  // The id is the row's key, not the sender's token, so two rows with emojis of the same user each
  // get their own notice.
  ListenForDownload(row_key());
  ShowEmojiImage(GetHttpResourcePath(HttpResourceType(kEmojiType), row_key(),
                                     emoji_source::ServicePictureUrl(info.emotion_url)));
  if (info.emotion_type != item_names::kEmojiWithResult) return;
  // Drops a result still pending from an earlier fill; otherwise it would replace the new emoji.
  result_flag_.Cancel();
  // The info is captured by value, because the caller's reference need not last the two seconds
  // (2,000,000 microseconds) until the task runs.
  PostDelayedTask(kThreadUI, result_flag_.ToWeakCallback([this, info] { ShowEmojiResults(info); }),
                  item_names::kEmojiResultDelayUs);
}

void MsgItemText::ShowEmojiResults(const EmotionInfo& info) {
  const auto& results = info.result_array;
  if (results.size() == 1) {
    // A single result takes the emoji's place under the same id, for which SetEmotionResult has
    // already registered.
    ShowEmojiImage(GetHttpResourcePath(HttpResourceType(kEmojiType), row_key(),
                                       emoji_source::ServicePictureUrl(results.front())));
    return;
  }
  // With no results the first emoji simply stays.
  if (results.size() < 2 || !content_) return;
  auto* box = dynamic_cast<ui::Box*>(content_->FindSubControl(item_names::kEmojiResult));
  if (!box) return;
  box->SetVisible(true);
  for (size_t i = 0; i < results.size(); ++i) {
    // Controls are numbered from 1. Results beyond the stickers in the skin find no control and
    // are skipped.
    ui::Control* sticker = box->FindSubControl(item_names::kStickerName + std::to_wstring(i + 1));
    // A result off the service's picture host is not fetched: its place stays empty.
    if (!sticker || !emoji_source::IsServicePictureUrl(results[i])) continue;
    const std::string key = NextKey();
    // Row "17" with control key "18" gives "17---18". OnResourceReady splits it again to find the
    // sticker.
    const std::string id = row_key() + item_names::kKeySeparator + key;
    ListenForDownload(id);
    sticker->SetBkImage(GetHttpResourcePath(HttpResourceType(kEmojiType), id, results[i]));
    sticker->SetVisible(true);
    // Hidden only once a sticker is in place, so if every result is skipped the first emoji
    // remains visible.
    if (text_) text_->SetVisible(false);
    result_controls_[key] = sticker;
  }
}

void MsgItemText::OnResourceReady(const std::string& id, const std::wstring& path) {
  // For "17---18" the parts are "17" and "18". For a plain "17" nothing is found, the whole id is
  // the row part and the control part is empty. Keys are decimal digits, so they never contain the
  // separator.
  const size_t separator = id.find(item_names::kKeySeparator);
  const std::string row_part = id.substr(0, separator);
  const std::string control_part =
      separator == std::string::npos ? std::string() : id.substr(separator + std::strlen(item_names::kKeySeparator));
  // Ids of other downloads, such as a sender token, do not match the row's key and stop here.
  if (row_part != row_key()) return;
  // Already on the UI thread (the base row brought the notice there).
  ShowEmojiImage(path);
  // An empty control part finds nothing, as NextKey never returns an empty key, so only results
  // with their own sticker go on.
  auto it = result_controls_.find(control_part);
  if (it != result_controls_.end()) it->second->SetBkImage(path);
}
