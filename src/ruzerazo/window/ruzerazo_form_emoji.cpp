// The room window's side of the emoji panel: the panel opened above the face button (one per
// window, kept hidden between uses, a new one after it was destroyed), and a chosen emoji
// turned into its request: sent, drawn by the service, reported as bought, or offered for sale.
#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "api/toast.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "platform/ui/core/dpi.h"
#include "ruzerazo/session/emoji_manager.h"
#include "ruzerazo/session/records/emotion_info.h"
#include "ruzerazo/session/room_message_senders.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/emoji_choice.h"
#include "ruzerazo/window/emoji_form.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_feature_names.h"
#include "ruzerazo/window/ruzerazo_form_names.h"
#include "ui/msgbox/msgbox.h"
#include "ui/window/windows_manager.h"

namespace names = room_form_names;

EmojiForm* RuzeRazoForm::LiveEmojiForm() {
  // The panel deletes itself when destroyed (Escape, a click without data, its owner going): the
  // registry says whether the one remembered still stands.
  if (emoji_form_ &&
      nim_comp::WindowsManager::GetInstance()->GetWindow(EmojiForm::kClassName, EmojiForm::kClassName) !=
          emoji_form_) {
    emoji_form_ = nullptr;
  }
  return emoji_form_;
}

void RuzeRazoForm::ShowEmojiForm() {
  if (!btn_face_) return;
  if (!LiveEmojiForm()) {
    const ui::UiRect button = btn_face_->GetPos();
    const ui::UiRect window = GetWindowRect();
    const int x = window.left + button.left + ui::DpiManager::GetInstance()->ScaleInt(names::kEmojiPanelLeft);
    const int y = window.top + button.top + ui::DpiManager::GetInstance()->ScaleInt(names::kEmojiPanelTop);
    auto* form = new EmojiForm();
    emoji_form_ = form;
    form->ShowAt(false, GetHWND(), x, y,
                 ToWeakCallback([this](const std::wstring& category, const std::wstring& id) {
                   OnGifEmojiChosen(category, id);
                 }),
                 ToWeakCallback([this] { OnEmojiFormClosed(); }));
    // Near the window's right edge the panel would hang off it (and off the screen): it is
    // moved left to end where the window ends.
    if (EmojiForm* shown = LiveEmojiForm()) {
      const ui::UiRect panel = shown->GetWindowRect();
      const int overflow = panel.right - window.right;
      if (overflow > 0) {
        shown->SetPos(ui::UiRect{panel.left - overflow, panel.top, panel.right - overflow, panel.bottom}, false);
      }
    }
  }
  // A failed create deleted the panel already; a live one shows again where it was.
  if (EmojiForm* form = LiveEmojiForm()) form->ShowWindow(true, true);
}

void RuzeRazoForm::CloseEmojiForm() {
  if (EmojiForm* form = LiveEmojiForm()) form->Close(1);
  emoji_form_ = nullptr;
}

void RuzeRazoForm::OnEmojiFormClosed() {
  if (btn_face_) btn_face_->Selected(false, false);
  if (input_edit_) input_edit_->SetFocus();
}

void RuzeRazoForm::OnGifEmojiChosen(const std::wstring&, const std::wstring& id) {
  EmojiManager& emojis = RuzeRazoManager::GetInstance()->GetEmojiManager();
  RoomEmoji emoji;
  emojis.FindEmoji(emoji, nbase::WideToUTF8(id));
  const EmojiAction action = ChooseEmojiAction(id, !emoji.id.empty(), emoji);
  if (action == EmojiAction::kReload) {
    emojis.FetchEmojis();
    return;
  }
  if (action == EmojiAction::kLocked) {
    PostToast(names::kEmojiLockedToast);
    return;
  }
  const std::string is_host = IsHost(my_token_) ? "1" : "0";
  const std::string room_id = RuzeRazoManager::GetInstance()->GetRoomInfo().room_id;
  switch (action) {
    case EmojiAction::kSendBought:
      api::sendSpecialEmoji(room_id, emoji, is_host,
                            ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                              OnSendSpecialEmojiReply(ok, code, reply);
                            }));
      break;
    case EmojiAction::kOfferBuy:
      SetForeground();
      ShowMsgBox(GetHWND(), EmojiBuyText(emoji), names::kEmojiBuyTitle, names::kEmojiBuyYes, names::kEmojiBuyNo,
                 ToWeakCallback([this, emoji](MsgBoxRet ret) { OnBuyEmojiConfirmed(ret, emoji); }));
      break;
    case EmojiAction::kGame:
      api::GetEmojiGameResult(room_id, emoji, is_host, nullptr);
      break;
    case EmojiAction::kSendFree: {
      EmotionInfo info;
      std::string message;
      info.BuildMessage(message, AppContext::GetInstance()->GetAccountInfo(), emoji.id,
                        AppContext::GetInstance()->GetEmojiUrl(emoji.id), is_host);
      SendRoomCustomMessage(message);
      break;
    }
    default:
      break;
  }
}

void RuzeRazoForm::OnBuyEmojiConfirmed(MsgBoxRet ret, const RoomEmoji& emoji) {
  if (ret != MB_YES) return;
  api::BuyEmoji(emoji, ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                  OnBuyEmojiReply(ok, code, reply);
                }));
}

void RuzeRazoForm::OnSendSpecialEmojiReply(bool ok, int code, const std::string& reply) {
  QLOG_APP(names::kLogSpecialEmoji) << ok << code << MaskSecretsInReply(reply);
  Json::Value result;
  std::string reply_code;
  std::string msg;
  if (ParseReply(ok, reply, result, true, reply_code, msg)) return;  // the service tells the room
  if (reply_code == names::kEmojiNotHeldCode) RuzeRazoManager::GetInstance()->GetEmojiManager().FetchEmojiCount();
}

void RuzeRazoForm::OnBuyEmojiReply(bool ok, int code, const std::string& reply) {
  QLOG_APP(names::kLogBuyEmoji) << ok << code << MaskSecretsInReply(reply);
  Json::Value result;
  std::string reply_code;
  std::string msg;
  if (!ParseReply(ok, reply, result, true, reply_code, msg)) return;
  RuzeRazoManager::GetInstance()->GetEmojiManager().FetchEmojiCount();
  PostToast(names::kEmojiBoughtToast);
}
