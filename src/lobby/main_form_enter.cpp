// Entering a room from the lobby: the service is asked, the password checked, a room the user
// is in left, and the room window opened; the own room by "create_room"; the current-room box.
#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "api/toast.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "lobby/lobby_constants.h"
#include "lobby/main_form.h"
#include "lobby/own_room_status.h"
#include "login/context/app_context.h"
#include "ruzerazo/dialogs/create_audio_ruzerazo_form.h"
#include "ruzerazo/dialogs/ruzerazo_pwd_form.h"
#include "ruzerazo/session/current_room_password.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/show_ruzerazo_form.h"
#include "ui/msgbox/msgbox.h"
#include "ui/window/windows_manager.h"

namespace names = lobby_names;

namespace {

RuzeRazoForm* OpenRoomWindow() {
  return dynamic_cast<RuzeRazoForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(RuzeRazoForm::kClassName, RuzeRazoForm::kClassName));
}

void BringForward(ui::Window* window) {
  window->CenterWindow();
  if (ui::IsWindow(window->GetHWND())) window->ShowWindowCmd(ui::SW_SHOWNORMAL);
}

// Opens the room once no room window is left: a window still there (leaving, or opened since)
// is left and the room waits for it to be destroyed, so two room windows never live at once.
void OpenRoomWhenFree(const RoomInfo& room, bool is_create) {
  RuzeRazoForm* open = OpenRoomWindow();
  if (!open) {
    ShowRuzeRazoForm(is_create, room);
    return;
  }
  open->EnsureLeave();
  open->CallWhenDestroyed([room, is_create] { OpenRoomWhenFree(room, is_create); });
}

}  // namespace

void MainForm::OnRoomItemClicked(const std::string& room_id) {
  if (room_id.empty()) return;
  if (RuzeRazoForm* open = OpenRoomWindow()) {
    if (room_id == RuzeRazoManager::GetInstance()->GetRoomInfo().room_id) {
      BringForward(open);
      ui::SetForegroundWindow(open->GetHWND());
      return;
    }
  }
  EnterRoom(room_id);
}

void MainForm::EnterRoom(const std::string& room_id) {
  api::EnterRuzeRazo(room_id, ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                       OnEnterRuzeRazoReply(ok, code, reply);
                     }));
}

void MainForm::OnEnterRuzeRazoReply(bool ok, int code, const std::string& reply) {
  QLOG_APP(names::kLogEnterReply) << ok << code << MaskSecretsInReply(reply);
  Json::Value result;
  std::string reply_code;
  std::string msg;
  if (!ParseReply(ok, reply, result, true, reply_code, msg)) {
    PostToast(names::kToastRoomNotOpen);
    return;
  }
  const RoomInfo room(result);
  const bool is_owner = AppContext::GetInstance()->GetAccountInfo().token == room.user_model.user_token;
  PostTask(kThreadUI, ToWeakCallback([this, room, is_owner] { CheckRoomPassword(room, is_owner); }));
}

void MainForm::CheckRoomPassword(const RoomInfo& room, bool is_owner) {
  SetCurrentRoomPassword(room.password);
  // A super manager ("1" exactly) goes straight in; a missing mark asks like any member.
  if (room.password.empty() || is_owner || room.superManager == names::kSuperManagerMark) {
    OpenRuzeRazoForm(room);
  } else {
    ShowPasswordForm(room);
  }
}

void MainForm::ShowPasswordForm(const RoomInfo& room) {
  auto on_result = ToWeakCallback([this, room](int result) {
    if (result == kCheckPassed) OpenRuzeRazoForm(room);
  });
  auto* form = dynamic_cast<RuzeRazoPwdForm*>(nim_comp::WindowsManager::GetInstance()->GetWindow(
      RuzeRazoPwdForm::kClassName, RuzeRazoPwdForm::kClassName));
  if (form) {
    if (ui::IsWindow(form->GetHWND())) form->ShowWindowCmd(ui::SW_SHOWNORMAL);
    form->SetExpectedPassword(room.password);
    form->SetResultCallback(on_result);
    ui::SetForegroundWindow(form->GetHWND());
    return;
  }
  form = new RuzeRazoPwdForm(on_result);
  // A failed create has deleted the object.
  if (!form->Create(GetHWND(), RuzeRazoPwdForm::kClassName, ui::UI_WNDSTYLE_DIALOG, 0, true, {})) return;
  form->SetExpectedPassword(room.password);
  form->CenterWindow();
  if (ui::IsWindow(form->GetHWND())) form->ShowWindowCmd(ui::SW_SHOWNORMAL);
}

void MainForm::OpenRuzeRazoForm(const RoomInfo& room) {
  const bool is_create = room.ownerToken == AppContext::GetInstance()->GetToken();
  RuzeRazoForm* open = OpenRoomWindow();
  if (!open) {
    ShowRuzeRazoForm(is_create, room);
    return;
  }
  open->EnsureLeave();
  PostToast(names::kToastEnteringRoom);
  // The new window comes after the pause, and never before the old one is destroyed.
  PostDelayedTask(
      kThreadUI, [room, is_create] { OpenRoomWhenFree(room, is_create); }, names::kSwitchRoomDelayUs);
}

// ---- The own room ------------------------------------------------------------------------------

void MainForm::OnCreateRoomClicked() {
  if (OpenRoomWindow()) {
    ShowMsgBox(GetHWND(), names::kBoxInRoom, names::kBoxTitle, names::kBoxYes, L"", nullptr);
    return;
  }
  CheckMyRoomStatus();
}

void MainForm::CheckMyRoomStatus() {
  api::GetMySelfRoomStatus(ToWeakCallback(
      [this](bool ok, int code, const std::string& reply) { OnGetMySelfRoomStatus(ok, code, reply); }));
}

void MainForm::OnGetMySelfRoomStatus(bool ok, int code, const std::string& reply) {
  QLOG_APP(names::kLogOwnRoomStatus) << ok << code << MaskSecretsInReply(reply);
  PostTask(kThreadUI, ToWeakCallback([this, ok, reply] { OnOwnRoomStatus(ok, reply); }));
}

void MainForm::OnOwnRoomStatus(bool ok, const std::string& reply) {
  Json::Value result;
  std::string reply_code;
  std::string msg;
  const bool accepted = ParseReply(ok, reply, result, false, reply_code, msg);
  switch (OwnRoomActionFor(accepted, result, reply_code)) {
    case OwnRoomAction::kFrozen:
      PostToast(names::kToastRoomFrozen);
      break;
    case OwnRoomAction::kReopen:
      ShowRuzeRazoForm(true, RoomInfo());
      break;
    case OwnRoomAction::kCreate:
      CreateAudioRuzeRazoForm::ShowForm(GetHWND(), false);
      break;
    case OwnRoomAction::kCreateEnded:
      CreateAudioRuzeRazoForm::ShowForm(GetHWND(), true);
      break;
    case OwnRoomAction::kNothing:
      break;
  }
}

// ---- The current-room box -----------------------------------------------------------------------

void MainForm::ShowCurrentRoom(const std::wstring& room_title) {
  if (currentroom_box_) currentroom_box_->SetVisible(true);
  in_room_ = true;
  if (current_room_) current_room_->SetText(room_title);
}

void MainForm::HideCurrentRoom() {
  if (currentroom_box_) currentroom_box_->SetVisible(false);
  in_room_ = false;
  if (current_room_) current_room_->SetText(L"");
}

void MainForm::OnCurrentRoomClicked() {
  if (RuzeRazoForm* open = OpenRoomWindow()) BringForward(open);
}

void MainForm::OnExitRoomClicked() {
  if (RuzeRazoForm* open = OpenRoomWindow()) open->EnsureLeave();
  in_room_ = false;
  if (current_room_) current_room_->SetText(L"");
  if (exit_room_) exit_room_->SetVisible(false);
}

bool MainForm::OnRootMouseMove(ui::EventArgs* args) {
  if (!in_room_) return true;
  const std::wstring name = args && args->pSender ? args->pSender->GetName() : L"";
  const bool over_box = name == names::kRoomIcon || name == names::kCurrentRoom ||
                        name == names::kCurrentRoomBox || name == names::kExitRoom;
  if (exit_room_) exit_room_->SetVisible(over_box);
  if (current_room_) {
    // The title is underlined while the mouse is on it.
    current_room_->SetBorderSize(ui::UiRect{0, 0, 0, name == names::kCurrentRoom ? 1 : 0}, true);
  }
  return true;
}
