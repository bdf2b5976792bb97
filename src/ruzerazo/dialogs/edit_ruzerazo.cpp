/*
 * Runs the room edit window and its save as a chain of requests. InitWindow fills the fields from
 * the room session, changes to the name or password re-evaluate the confirm button, and a click on
 * that button enters Save. Each reply passes through OnStepReply, which parses it on the thread it
 * arrives on and posts the outcome to the UI thread, where either the next step or SaveFailed
 * runs. saving_ stays set for the whole chain: a failed step clears it, while success closes the
 * window with it still set.
 */
#include "ruzerazo/dialogs/edit_ruzerazo.h"

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "platform/base/string_util.h"
#include "ruzerazo/dialogs/dialog_names.h"
#include "ruzerazo/dialogs/edit_room_rules.h"
#include "ruzerazo/session/current_room_password.h"
#include "ruzerazo/session/room_message_senders.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ui/window/windows_manager.h"

namespace names = dialog_names;

namespace {

// Caption, system menu, sizing frame, minimise box.
constexpr ui::UINT kEditDialogStyle = 0x00CE0000;

}  // namespace

EditRuzeRazo* EditRuzeRazo::ShowForm(ui::WindowHandle parent, ResultCallback callback) {
  // The class name serves as both class and id, matching what GetWindowClassName and GetWindowId
  // return; the three must change together or an open window is no longer found.
  auto* open = dynamic_cast<EditRuzeRazo*>(nim_comp::WindowsManager::GetInstance()->GetWindow(kClassName, kClassName));
  if (open) {
    if (ui::IsWindow(open->GetHWND())) open->ShowWindowCmd(ui::SW_SHOWNORMAL);
    ui::SetForegroundWindow(open->GetHWND());
    return open;
  }
  auto* form = new EditRuzeRazo();
  // A failed create has deleted the object.
  if (!form->Create(parent, kClassName, kEditDialogStyle, 0, true, {})) return nullptr;
  form->CenterWindow();
  if (ui::IsWindow(form->GetHWND())) form->ShowWindowCmd(ui::SW_SHOWNORMAL);
  form->result_callback_ = std::move(callback);
  return form;
}

std::wstring EditRuzeRazo::GetWindowClassName() const { return kClassName; }
std::wstring EditRuzeRazo::GetWindowId() const { return kClassName; }
std::wstring EditRuzeRazo::GetSkinFolder() { return names::kSkinFolder; }
std::wstring EditRuzeRazo::GetSkinFile() { return names::kEditFormSkin; }

void EditRuzeRazo::InitWindow() {
  GetRoot()->AttachBubbledEvent(ui::kEventClick,
                                ToWeakCallback([this](ui::EventArgs* e) { return OnClick(e); }));
  GetRoot()->AttachBubbledEvent(ui::kEventTextChange,
                                ToWeakCallback([this](ui::EventArgs* e) { return OnTextChanged(e); }));
  room_name_edit_ = dynamic_cast<ui::RichEdit*>(FindControl(names::kRoomNameEdit));
  announcement_edit_ = dynamic_cast<ui::RichEdit*>(FindControl(names::kEditAnnouncement));
  welcome_tip_edit_ = dynamic_cast<ui::RichEdit*>(FindControl(names::kEditWelcomeTip));
  password_edit_ = dynamic_cast<ui::RichEdit*>(FindControl(names::kEditPassword));
  ensure_button_ = dynamic_cast<ui::Button*>(FindControl(names::kEditEnsure));
  if (password_edit_) password_edit_->SetLimitText(names::kPasswordLength);

  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  // The owner keeps the whole window even where he is listed as an admin too.
  password_only_ = IsSelfAdmin() && !manager->IsRoomOwner();
  for (ui::RichEdit* edit : {room_name_edit_, announcement_edit_, welcome_tip_edit_}) {
    if (!edit || !password_only_) continue;
    // Read-only for him, and seen to be: greyed text on the window's grey.
    edit->SetEnabled(false);
    edit->SetBkColor(names::kReadOnlyFieldBk);
  }
  const RoomNotice notice = manager->GetRoomNotice();
  if (room_name_edit_) room_name_edit_->SetUTF8Text(notice.title);
  if (announcement_edit_) announcement_edit_->SetUTF8Text(notice.content);
  if (welcome_tip_edit_) welcome_tip_edit_->SetUTF8Text(notice.welcomeMessage);
  if (password_edit_) password_edit_->SetUTF8Text(GetCurrentRoomPassword());
  if (announcement_edit_) announcement_edit_->SetLimitText(names::kEditNoticeLimit);
  if (welcome_tip_edit_) welcome_tip_edit_->SetLimitText(names::kEditNoticeLimit);
  if (room_name_edit_) room_name_edit_->SetLimitText(names::kEditTitleLimit);
  // Sets the button's first state explicitly, once the name and password fields hold their text,
  // instead of counting on a text-change event to do it.
  UpdateEnsureButton();
}

// Escape never throws away what was typed.
void EditRuzeRazo::OnEsc(bool& handled) { handled = true; }

bool EditRuzeRazo::OnClick(ui::EventArgs* args) {
  // Clicks bubble up from any control in the window, so the sender's name picks out the confirm
  // button; a missing sender gives an empty name.
  const std::wstring name = args && args->pSender ? args->pSender->GetName() : L"";
  if (name == names::kEditEnsure) Save();
  return true;
}

bool EditRuzeRazo::OnTextChanged(ui::EventArgs* args) {
  if (!args || !args->pSender) return true;
  // These are the two fields EditEnsureEnabled looks at. The announcement and welcome text may be
  // anything, even empty, so changes to them need no new check.
  if (args->pSender == room_name_edit_ || args->pSender == password_edit_) UpdateEnsureButton();
  return true;
}

void EditRuzeRazo::UpdateEnsureButton() {
  if (!ensure_button_ || !room_name_edit_ || !password_edit_) return;
  // With the name "Room" and the password "1234" the button is enabled while idle and disabled
  // during a save; with "123" it is disabled either way.
  ensure_button_->SetEnabled(!saving_ && EditEnsureEnabled(room_name_edit_->GetText(), password_edit_->GetText()));
}

void EditRuzeRazo::Save() {
  if (saving_ || !room_name_edit_ || !password_edit_) return;
  // The rule is tested again here, on the text as it is now, so a save does not depend on the
  // button's state being up to date.
  if (!EditEnsureEnabled(room_name_edit_->GetText(), password_edit_->GetText())) return;
  // One save at a time: a second click would send every step twice.
  saving_ = true;
  // Must follow the assignment above, because the button's state is computed from saving_.
  UpdateEnsureButton();
  SavePassword();
}

void EditRuzeRazo::SavePassword() {
  const std::string password = password_edit_ ? password_edit_->GetUTF8Text() : std::string();
  // Done before the request goes out, so the password is already registered when OnStepReply logs
  // the reply.
  RememberLogSecret(password);
  // An empty password is a valid value here and is sent as such: it passes the rules as a room
  // without a password.
  api::UpdateRuzerazoPassword(RuzeRazoManager::GetInstance()->GetRoomInfo().room_id, password,
                              ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                                OnPasswordReply(ok, code, reply);
                              }));
}

void EditRuzeRazo::OnPasswordReply(bool ok, int code, const std::string& reply) {
  OnStepReply(names::kLogPasswordReply, ok, code, reply, [this] {
    // An admin's copy of the notice may be older than the owner's: he sends the password alone.
    if (password_only_) {
      Saved();
    } else {
      SaveNotice();
    }
  });
}

void EditRuzeRazo::SaveNotice() {
  // Save has checked the name field but not the other two, so a null control is read as empty
  // text.
  auto text = [](ui::RichEdit* edit) { return edit ? edit->GetUTF8Text() : std::string(); };
  api::UpdateRoomNoticeInfo(RuzeRazoManager::GetInstance()->GetRoomInfo().room_id, text(room_name_edit_),
                            text(announcement_edit_), text(welcome_tip_edit_),
                            ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                              OnNoticeReply(ok, code, reply);
                            }));
}

void EditRuzeRazo::OnNoticeReply(bool ok, int code, const std::string& reply) {
  OnStepReply(names::kLogNoticeReply, ok, code, reply, [this] { Saved(); });
}

void EditRuzeRazo::OnStepReply(const wchar_t* log_line, bool ok, int code, const std::string& reply,
                               std::function<void()> next) {
  QLOG_APP(log_line) << ok << code << MaskSecretsInReply(reply);
  Json::Value result;
  std::string reply_code;
  std::string msg;
  // Parsing happens on the calling thread; just the verdict and the next step cross to the UI
  // thread, not the parsed reply.
  const bool accepted = ParseReply(ok, reply, result, true, reply_code, msg);
  // `next` captures a bare `this`, which holds only because it is called from inside this weakly
  // bound task. Calling it outside the task could reach a window already destroyed.
  PostTask(kThreadUI, ToWeakCallback([this, accepted, next = std::move(next)] {
    if (accepted) {
      next();
    } else {
      SaveFailed();
    }
  }));
}

void EditRuzeRazo::SaveFailed() {
  // Cleared before the update, which would otherwise keep the button disabled. A retry starts
  // again from the password step, even if it was the notice that was refused.
  saving_ = false;
  UpdateEnsureButton();
}

void EditRuzeRazo::Saved() {
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  SendRoomTip(names::kRoomInfoUpdatedTip);
  manager->FetchRoomNotice();
  manager->RefreshFormRoomInfo();
  // Close comes last, so nothing here touches the window afterwards. saving_ is still set, which
  // keeps a late click from starting another save.
  Close(names::kCloseCodeDialog);
}
