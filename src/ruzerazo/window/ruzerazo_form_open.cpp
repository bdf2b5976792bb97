// How the room opens: the session's reports (from any thread) and the room header.
#include "app/threads.h"
#include "login/context/app_context.h"
#include "login/context/ellipsize_text.h"
#include "platform/base/string_util.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"
#include "ui/msgbox/msgbox.h"

namespace names = room_form_names;

void RuzeRazoForm::OnRuzeRazoOpened() {
  PostTask(kThreadUI, ToWeakCallback([this] { RefreshRoomHeader(); }));
}

void RuzeRazoForm::OnOpenRuzeRazoError(const std::wstring& text) {
  PostTask(kThreadUI, ToWeakCallback([this, text] {
             SetEntryState(RoomEntryState::kFailed);
             ShowMsgBox(GetHWND(), text, names::kBoxTitle, names::kBoxYes, names::kBoxNo,
                        ToWeakCallback([this, text](MsgBoxRet) { OnOpenErrorBoxAnswered(text); }));
           }));
}

void RuzeRazoForm::OnOpenErrorBoxAnswered(const std::wstring& text) {
  // Either button: the room cannot be used.
  if (text == names::kTemplateClosed) {
    CloseRoomByOwner();
  } else {
    Close(names::kCloseCodeFinal);
  }
}

void RuzeRazoForm::RefreshRoomHeader() {
  my_token_ = AppContext::GetInstance()->GetToken();
  room_info_ = RuzeRazoManager::GetInstance()->GetRoomInfo();
  if (room_title_) room_title_->SetUTF8Text(room_info_.room_title);
  SetWindowText(nbase::UTF8ToWide(room_info_.room_title));
  if (room_tag_) room_tag_->SetUTF8Text(room_info_.room_tag);
  if (room_id_) room_id_->SetText(names::kRoomIdPrefix + nbase::UTF8ToWide(room_info_.room_no));
  if (online_count_)
    online_count_->SetText(names::kOnlinePrefix + nbase::UTF8ToWide(room_info_.online_user_count));
  if (lb_owner_name_) {
    lb_owner_name_->SetText(EllipsizeText(
        names::kOwnerPrefix + nbase::UTF8ToWide(room_info_.user_model.nickname), names::kOwnerNameChars));
  }
  // A created room learns its template here.
  if (room_info_.templet >= 1 && room_info_.templet <= 4 && room_info_.templet != room_template_) {
    ChangeTemplate(room_info_.templet);
  }
  SetEntryState(RoomEntryState::kOpened);
}

void RuzeRazoForm::SetEntryState(RoomEntryState state) {
  // A failed or leaving room does not come back to life by a late report.
  if (RoomEntryStateFinal(entry_state_) && state != RoomEntryState::kLeaving) return;
  // The entry itself may answer before the header's refresh.
  if (entry_state_ == RoomEntryState::kEntered && state == RoomEntryState::kOpened) return;
  entry_state_ = state;
  if (enter_state_) enter_state_->SetText(RoomEntryStateText(state));
}
