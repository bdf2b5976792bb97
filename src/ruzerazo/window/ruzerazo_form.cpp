// The room window's life: construction and the faces it attaches, the skin, the start of the
// road, the close request and the quit box, the final message and the destructor.
#include "ruzerazo/window/ruzerazo_form.h"
#include "voice/audio_settings_seam.h"

#include "app/log/log.h"
#include "app/threads.h"
#include "login/context/app_context.h"
#include "login/login_callback.h"
#include "ruzerazo/session/room_window_link.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/gift_player/gift_player_link.h"
#include "ruzerazo/window/ruzerazo_form_names.h"
#include "ui/http/http_service.h"
#include "ui/msgbox/msgbox.h"

namespace names = room_form_names;

// Only state is prepared here. The control pointers stay null until InitWindow looks them up, so
// nothing in the constructor may draw.
RuzeRazoForm::RuzeRazoForm(bool is_create, const RoomInfo& room)
    : is_create_(is_create),
      room_info_(room),
      my_token_(AppContext::GetInstance()->GetToken()),
      online_members_(RoomRoles{IsRoomOwnerToken, IsRoomAdminToken}),
      room_template_(room.templet) {
  self_seat_.token = my_token_;
  seats_.ApplyTemplate(room_template_);
  wait_lists_.ApplyTemplate(room_template_);
  // Comes after the seats and wait lists have their template, because from here on the session can
  // call in, also from other threads.
  AttachRoomWindow({.room = this, .open = this, .port = this});
  gift_player_ = std::make_unique<GiftPlayerLink>();
  // Heading a ranking was about the room left: this room's lists or 402/403 say it anew.
  AppContext::GetInstance()->SetCharmTop(false);
  AppContext::GetInstance()->SetRicherTop(false);
}

RuzeRazoForm::~RuzeRazoForm() {
  // First: a delivery running on another thread finishes, and nothing reaches this window after.
  DetachRoomWindow({.room = this, .open = this, .port = this});
  // An empty closure is passed over, since calling it would throw.
  for (auto& unregister : auto_unregister_) {
    if (unregister) unregister();
  }
  AppContext::GetInstance()->ClearRoomData();
  RuzeRazoManager::GetInstance()->ClearRoomLists();
  // Posted instead of called, so they run once this destructor has returned and the next room's
  // window never overlaps with this one.
  for (auto& closure : after_destroyed_) PostTask(kThreadUI, std::move(closure));
}

std::wstring RuzeRazoForm::GetWindowClassName() const { return kClassName; }
std::wstring RuzeRazoForm::GetWindowId() const { return kClassName; }
std::wstring RuzeRazoForm::GetSkinFolder() { return names::kSkinFolder; }
std::wstring RuzeRazoForm::GetSkinFile() { return names::kSkinFile; }

// The order matters: controls are looked up before handlers are attached to them, and kOpening is
// set before the road starts so that it cannot overwrite a state reported by the road.
void RuzeRazoForm::InitWindow() {
  // The returned closure is kept for the destructor to unregister; the weak callback drops a
  // download that finishes after the window is gone.
  auto_unregister_.push_back(RegHttpDownloadCallback(
      ToWeakCallback([this](HttpResourceType type, const std::string& id, const std::wstring& path) {
        OnResourceDownloaded(type, id, path);
      })));
  LookUpControls();
  InitControls();
  if (room_title_) room_title_->SetUTF8Text(room_info_.room_title);
  SetWindowText(nbase::UTF8ToWide(room_info_.room_title));
  SetEntryState(RoomEntryState::kOpening);
  CreateOrJoinRoom();
  SetForeground();
}

void RuzeRazoForm::CreateOrJoinRoom() {
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  if (is_create_) {
    // No template is sent as an empty text, not as "0"; template 3 becomes "3".
    const std::string templet = room_info_.templet > 0 ? std::to_string(room_info_.templet) : "";
    manager->StartCreateRoad(room_info_.room_title, templet);
  } else {
    manager->StartJoinRoad(room_info_);
  }
}

void RuzeRazoForm::OnEsc(bool& handled) { handled = true; }

ui::LRESULT RuzeRazoForm::HandleMessage(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam) {
  // The real close also goes while a box is open over the window (the box goes with it): a
  // room being left or switched never stays behind a question nobody answers.
  if (uMsg == ui::WM_CLOSE && wParam == names::kCloseCodeFinal) {
    // Calls the base of WindowEx directly, so WindowEx's own handling is skipped for this one
    // message.
    return ui::WindowImplBase::HandleMessage(uMsg, wParam, lParam);
  }
  return nim_comp::WindowEx::HandleMessage(uMsg, wParam, lParam);
}

// With the final code, bHandled = false lets the default handling destroy the window. Any other
// close is swallowed and only asks, so code that must really close has to pass kCloseCodeFinal.
ui::LRESULT RuzeRazoForm::OnClose(ui::UINT, ui::WPARAM wParam, ui::LPARAM, bool& bHandled) {
  if (wParam == names::kCloseCodeFinal) {
    bHandled = false;
    return 0;
  }
  ShowQuitBox();
  bHandled = true;
  return 0;
}

// The final close can take the window away while the box is open; the weak callback then drops the
// answer.
void RuzeRazoForm::ShowQuitBox() {
  QuitBox::ShowQuitBox(ToWeakCallback([this](QuitBoxRet ret, QuitType type) { OnQuitBoxResult(ret, type); }),
                       GetHWND(), RuzeRazoManager::GetInstance()->IsRoomOwner());
}

// Any answer but yes keeps the room as it is, and minimizing keeps it running too. Exit ends the
// room for everybody, leave only for the own user.
void RuzeRazoForm::OnQuitBoxResult(QuitBoxRet ret, QuitType type) {
  if (ret != kQuitBoxYes) return;
  switch (type) {
    case kQuitMinimize:
      Minimize();
      break;
    case kQuitExit:
      QLOG_APP(names::kLogEnsureExit);
      CloseRoomByOwner();
      break;
    case kQuitLeave:
      EnsureLeave();
      break;
  }
}

ui::LRESULT RuzeRazoForm::OnDestroy(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) {
  CloseEmojiForm();
  retired_rows_.clear();
  // Counts entries of retired_rows_, so it goes back to 0 together with the emptied queue.
  retired_before_slice_ = 0;
  return nim_comp::WindowEx::OnDestroy(uMsg, wParam, lParam, bHandled);
}

void RuzeRazoForm::OnFinalMessage(ui::WindowHandle hWnd) {
  message_queue_.DiscardAll();
  CloseAudioSettings();  // its device lists hold the engine the leave releases
  RuzeRazoManager::GetInstance()->LeaveRuzeRazo();
  // Has to stay last: the window deletes itself after its final message, so no member may be
  // touched afterwards.
  nim_comp::WindowEx::OnFinalMessage(hWnd);
}

// The closures are kept until the destructor, which posts them in the order they were added.
void RuzeRazoForm::CallWhenDestroyed(nbase::StdClosure closure) {
  after_destroyed_.push_back(std::move(closure));
}

// The text is captured by value because the box opens in a later task. Whatever the answer, the
// window closes with the final code; both callbacks are weak, as the window may go before the task
// or before the answer.
void RuzeRazoForm::OnRoomForceClosed(std::wstring text) {
  PostTask(kThreadUI, ToWeakCallback([this, text] {
             SetForeground();
             ShowMsgBox(GetHWND(), text, names::kBoxTitle, names::kBoxYes, L"",
                        ToWeakCallback([this](MsgBoxRet) { Close(names::kCloseCodeFinal); }));
           }));
}

// Passes no callback: the box only informs, and the room goes on.
void RuzeRazoForm::OnShowTip(std::wstring text) {
  SetForeground();
  ShowMsgBox(GetHWND(), text, names::kBoxTitle, names::kBoxYes, L"", nullptr);
}

void RuzeRazoForm::OnKickedOut() {
  ShowMsgBox(GetHWND(), names::kKickedOut, names::kBoxTitle, names::kBoxYes, L"",
             ToWeakCallback([this](MsgBoxRet) { OnKickOut(); }));
}

void RuzeRazoForm::OnKickOut() {
  QLOG_APP(names::kLogKickOut);
  // The final code gets past the quit box, where the user could otherwise choose to stay in the
  // room while the logout runs.
  Close(names::kCloseCodeFinal);
  LoginCallback::DoLogout(false, names::kKickLogoutType);
}
