// SessionBox: what the user sends (texts, stickers, resends) and the program's own notices.
#include <json/value.h>

#include <chrono>

#include "app/log/log.h"
#include "common/json/json_write.h"
#include "im/im_account.h"
#include "im/richtext/emoji_form.h"
#include "im/richtext/emoji_insert.h"
#include "im/richtext/emoji_table.h"
#include "im/richtext/image_object.h"
#include "im/richtext/message_text.h"
#include "im/richtext/rich_edit_reading.h"
#include "im/session/bubbles/bubble_constants.h"
#include "im/session/bubbles/msg_bubble_item.h"
#include "im/session/p2p_extension.h"
#include "im/session/session_box.h"
#include "im/session/session_constants.h"
#include "im/session/session_form.h"
#include "im/user_service.h"
#include "platform/base/string_util.h"
#include "platform/nim/wrapper/nim_msglog.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/core/dpi.h"
#include "platform/ui/core/string_table.h"
#include "ui/msgbox/msgbox.h"
#include "ui/toast/toast.h"

namespace session {

namespace names = session_names;

namespace {

// Now in ms since 1970, in whole seconds.
int64_t NowInWholeSeconds() {
  // The cast drops the part of a second: 1234567 ms becomes 1234 s, then 1234000 ms.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(now).count() * 1000;
}

std::wstring StringOf(const wchar_t* id) { return ui::MutiLanSupport::GetInstance()->GetStringViaID(id); }

// Removes the text and faces around the pictures and files, which stay in their order.
void KeepOnlyPicturesAndFiles(ui::RichEdit* edit) {
  // The positions are gathered before anything is cut. The loop below relies on their rising order
  // and walks them from the last to the first, so a cut never shifts a position still to be used.
  std::vector<long> kept;
  for (long position : edit->GetObjectPositions(0, -1)) {
    const auto object = edit->GetObjectAt(position);
    if (object && (object->kind == nim_comp::kImageObjectImage || object->kind == nim_comp::kImageObjectFile))
      kept.push_back(position);
  }
  long end = edit->GetTextLength();
  // Each pass cuts the text between one kept object and the next, and the pass at rend() cuts what
  // stands before the first. With "ab", a picture at 2 and "cd", the length is 5: 3 to 5 goes
  // first, then 0 to 2, and the picture remains.
  for (auto it = kept.rbegin();; ++it) {
    const long start = it == kept.rend() ? 0 : *it + 1;
    if (start < end) {
      edit->SetSel(start, end);
      edit->ReplaceSel(L"", false);
    }
    if (it == kept.rend()) break;
    end = *it;
  }
}

}  // namespace

// Fills what the texts, stickers and tips have in common; the caller adds the content, and the
// attachment if there is one, before the message is shown.
nim::IMMessage SessionBox::NewMessage(nim::NIMMessageType type) const {
  nim::IMMessage msg;
  msg.session_type_ = type_;
  msg.receiver_accid_ = peer_.id;
  msg.sender_accid_ = nim_comp::GetImAccount();
  // The id is made here, before sending, because the row is stored under it and OnSendMsgCallback
  // finds the row by it. ShowMsg refuses an empty or repeated id.
  msg.client_msg_id_ = nim::Talk::NewClientMsgId();
  msg.msg_setting_.resend_flag_ = false;
  // A local time for now: a successful acknowledgement that carries a time replaces it in the row.
  msg.timetag_ = NowInWholeSeconds();
  msg.status_ = nim::kNIMMsgLogStatusSending;
  msg.type_ = type;
  msg.local_talk_id_ = peer_.id;
  SetP2PExtension(msg);
  return msg;
}

void SessionBox::SetP2PExtension(nim::IMMessage& msg) const {
  Json::Value extension(Json::objectValue);
  BuildMyUserExtension(extension);
  // Never an empty name: the peer's reader drops a message naming nobody.
  std::string name = peer_.name;
  // The name is looked for in three places in turn: the box's own peer data, the user card, and
  // last the peer's id.
  if (name.empty()) {
    nim::UserNameCard card;
    nim_comp::UserService::GetInstance()->GetUserInfo(peer_.id, &card);
    name = card.GetName();
  }
  if (name.empty()) name = peer_.id;
  extension[p2p_ext::kAvatarTo] = peer_.avatar;
  extension[p2p_ext::kNameTo] = name;
  extension[p2p_ext::kVipLevelTo] = "";
  extension[p2p_ext::kVipStatusTo] = "";
  msg.msg_setting_.server_ext_ = extension;
}

// Sends each run of text between the objects as a message of its own. Runs of nothing but
// whitespace are skipped, yet a run that is sent keeps its spaces. With "hi", a picture and a
// blank run, "hi" goes out, the picture stays in the input and a toast tells the user so.
void SessionBox::DoBtnSend() {
  if (!input_edit_) {
    QLOG_ERR(names::kLogNoTextService);
    return;
  }
  std::vector<nim_comp::RichEditItem> items;
  nim_comp::GetRichContent(input_edit_, items);
  std::vector<std::wstring> texts;
  bool objects = false;
  for (const nim_comp::RichEditItem& item : items) {
    if (item.kind != 0) {
      objects = true;
    } else if (!nim_comp::StripWhitespace(item.text).empty()) {
      texts.push_back(item.text);
    }
  }
  // Sending works on the copies in `texts`, so the input can be emptied afterwards without losing
  // anything.
  for (const std::wstring& text : texts) SendText(nbase::WideToUTF8(text));
  const ui::WindowHandle owner = form_ ? form_->GetHWND() : 0;
  if (objects) {
    // Pictures and files cannot be sent: they stay, the sent texts leave the input.
    KeepOnlyPicturesAndFiles(input_edit_);
    nim_comp::Toast::ShowToast(StringOf(names::kPictureNotSent), names::kToastMs, owner);
    input_edit_->SetFocus();
    return;
  }
  input_edit_->SetText(L"");
  // Reached only without objects, so here the input was empty or held whitespace alone.
  if (texts.empty()) {
    ShowMsgBox(owner, StringOf(names::kEditEmpty), names::kAskTitle, names::kYes, names::kNo, nullptr);
  } else {
    input_edit_->SetFocus();
  }
}

void SessionBox::SendText(const std::string& text) {
  nim::IMMessage msg = NewMessage(nim::kNIMMessageTypeText);
  msg.content_ = text;
  // The row goes in before the SDK is called, so the acknowledgement has a row to update.
  AddSendingMsg(msg);
  nim::Talk::SendMsg(msg.ToJsonString());
}

// The sticker travels as a custom message: the attachment is a JSON object with a type and, under
// the data key, the catalog and the sticker's name. The content holds only a general text from the
// string table.
void SessionBox::SendSticker(const std::string& catalog, const std::string& name) {
  nim::IMMessage msg = NewMessage(nim::kNIMMessageTypeCustom);
  Json::Value attach(Json::objectValue);
  attach[bubble_names::kAttachTypeKey] = bubble_names::kStickerAttachType;
  attach[bubble_names::kAttachDataKey][bubble_names::kStickerCatalogKey] = catalog;
  attach[bubble_names::kAttachDataKey][bubble_names::kStickerChartletKey] = name;
  msg.attach_ = WriteCompactJson(attach);
  msg.content_ = nbase::WideToUTF8(StringOf(names::kCharlet));
  AddSendingMsg(msg);
  nim::Talk::SendMsg(msg.ToJsonString());
}

// Shows a notice as the newest row and stores it locally, without handing it to Talk::SendMsg.
// OnSendMsgCallback uses it when the service refuses a message.
void SessionBox::AddTip(const std::wstring& text) {
  nim::IMMessage msg = NewMessage(nim::kNIMMessageTypeTips);
  msg.content_ = nbase::WideToUTF8(text);
  // Kept here only: sent, the peer's refusal would answer it with another tip.
  msg.status_ = nim::kNIMMsgLogStatusRefused;
  // These settings go into the stored copy as well. Type and status together are what IsLocalTip
  // tests, so both must be set before AddSendingMsg asks the state about a time label.
  msg.msg_setting_.server_history_saved_ = false;
  msg.msg_setting_.roaming_ = false;
  msg.msg_setting_.self_sync_ = false;
  msg.msg_setting_.need_push_ = false;
  msg.msg_setting_.push_need_badge_ = false;
  msg.msg_setting_.routable_ = false;
  msg.msg_setting_.need_offline_ = false;
  AddSendingMsg(msg);
  nim::MsgLog::StoreLocalAsync(msg, [](int code, const std::string& id) {
    QLOG_APP(names::kLogTipStored) << id << code;
  });
}

// Sends a message again under its old client id, so no second row appears and the new
// acknowledgement changes the same one. An unknown id or a message not shown on the right is
// ignored.
void SessionBox::Resend(const std::string& client_msg_id) {
  const std::optional<size_t> index = messages_.Find(client_msg_id);
  if (!index) return;
  // A copy, so the resend flag goes to the SDK without being set in the row; the status is set in
  // both.
  nim::IMMessage msg = messages_.at(*index).msg;
  if (!nim_comp::ShowsOnRight(msg)) return;
  msg.msg_setting_.resend_flag_ = true;
  msg.status_ = nim::kNIMMsgLogStatusSending;
  ChangeMessage(client_msg_id, [](ShownMessage& row) {
    row.msg.status_ = nim::kNIMMsgLogStatusSending;
    row.read_mark = false;
  });
  nim::Talk::SendMsg(msg.ToJsonString());
}

void SessionBox::OnBtnEmoji() {
  if (!btn_face_ || !form_) return;
  // The button's place is in the window's client coordinates. The offsets are scaled for the
  // display first, and the sum is then turned into screen coordinates for the pop-up.
  const ui::UiRect rc = btn_face_->GetPos();
  ui::UiPoint corner{rc.left + ui::DpiManager::GetInstance()->ScaleInt(names::kPickerOffsetX),
                     rc.top + ui::DpiManager::GetInstance()->ScaleInt(names::kPickerOffsetY)};
  corner = form_->ClientToScreen(corner);
  auto* picker = new nim_comp::EmojiForm;
  picker->Popup(
      false, corner, ToWeakCallback([this](const std::wstring& tag) { OnEmotionSelected(tag); }),
      ToWeakCallback([this](const std::wstring& set, const std::wstring& name) {
        SendSticker(nbase::WideToUTF8(set), nbase::WideToUTF8(name));
      }),
      ToWeakCallback([this] {
        // This runs later than the click, so the controls are tested again. It releases the face
        // button and gives the input the focus back.
        if (btn_face_) btn_face_->Selected(false, false);
        if (input_edit_) input_edit_->SetFocus();
      }),
      form_->GetHWND());  // the conversation window's pop-up, placed by it
}

// A tag without a picture file in the emoji table inserts nothing.
void SessionBox::OnEmotionSelected(const std::wstring& tag) {
  std::wstring file;
  if (input_edit_ && nim_comp::GetEmojiFileByTag(tag, file)) nim_comp::InsertEmojiImage(input_edit_, file, tag);
}

}  // namespace session
