// How the room opens: the session's reports (from any thread) and the entry state shown.
#include "app/threads.h"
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

void RuzeRazoForm::SetEntryState(RoomEntryState state) {
  // A failed or leaving room does not come back to life by a late report.
  if (RoomEntryStateFinal(entry_state_) && state != RoomEntryState::kLeaving) return;
  // The entry itself may answer before the header's refresh.
  if (entry_state_ == RoomEntryState::kEntered && state == RoomEntryState::kOpened) return;
  entry_state_ = state;
  ShowEntryState();
}

void RuzeRazoForm::ShowEntryState() {
  if (enter_state_) enter_state_->SetText(RoomEntryStateText(ShownEntryState(entry_state_, room_state_arrived_)));
}
