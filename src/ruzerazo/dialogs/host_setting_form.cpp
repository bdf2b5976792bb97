/*
 * Shows the room's hosts and carries out what is clicked on them. InitWindow takes the room's ids
 * from the session and builds the rows from the session's host map. Clicks on these rows and on
 * those of the search window both end in OnItemClick, which routes them to AskCarry, RemoveHost or
 * AddHost. The two requests check their reply where it arrives and post to the UI thread, where
 * the row list and the session are brought up to date. The rows are not rebuilt from the session
 * after opening, so each action must adjust them itself.
 */
#include "ruzerazo/dialogs/host_setting_form.h"

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "api/toast.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "platform/base/string_util.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/dialogs/dialog_names.h"
#include "ruzerazo/dialogs/search_host_form.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/items/member_item.h"
#include "ui/msgbox/msgbox.h"
#include "ui/window/windows_manager.h"

namespace {

namespace names = dialog_names;
namespace row_names = member_item_names;

constexpr wchar_t kLogRemoveHost[] = L"RemoveHost ret = {0}, code = {1}, reply = {2}";
constexpr wchar_t kLogAddHost[] = L"AddHost ret = {0}, code = {1}, reply = {2}";
constexpr wchar_t kRoomWindowClass[] = L"RuzeRazoForm";

void ShowControlIf(ui::Control* control, bool visible) {
  if (control) control->SetVisible(visible);
}

// Finds a window whose id equals its class name, as GetWindowClassName and GetWindowId of this
// form do.
nim_comp::WindowEx* OpenWindowOf(const wchar_t* class_name) {
  return nim_comp::WindowsManager::GetInstance()->GetWindow(class_name, class_name);
}

}  // namespace

HostSettingForm::HostSettingForm(std::string host_seat_token, CarryCallback carry)
    : host_seat_token_(std::move(host_seat_token)), carry_(std::move(carry)) {}

void HostSettingForm::ShowForm(const std::string& host_seat_token, ui::WindowHandle parent, CarryCallback carry) {
  // An open form is replaced, not raised, because the host seat's token is fixed at construction
  // and the rows' carry buttons were decided from it.
  if (auto* open = OpenWindowOf(kClassName)) open->Close(names::kCloseCodeDialog);
  auto* form = new HostSettingForm(host_seat_token, std::move(carry));
  // A failed Create has already deleted the form, so it must not be touched after this.
  if (!form->Create(parent, kClassName, names::kDialogStyle, 0, true, {})) return;
  form->CenterWindow();
  if (ui::IsWindow(form->GetHWND())) form->ShowWindowCmd(ui::SW_SHOWNORMAL);
}

std::wstring HostSettingForm::GetSkinFolder() { return names::kSkinFolder; }
std::wstring HostSettingForm::GetSkinFile() { return names::kHostFormSkin; }

void HostSettingForm::InitWindow() {
  GetRoot()->AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* e) { return OnClick(e); }));
  host_list_ = dynamic_cast<ui::ListBox*>(FindControl(names::kHostList));
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  // The room id is kept in two forms: the number goes to the rows, the string to the add and
  // remove requests. Both are needed before ShowHostList, whose rows take the number.
  room_id_ = manager->GetRoomId();
  room_id_str_ = manager->GetRoomInfo().GetRoomIdString();
  add_host_ = dynamic_cast<ui::Button*>(FindControl(names::kAddHost));
  ShowControlIf(add_host_, manager->IsRoomOwner());
  ShowHostList();
}

bool HostSettingForm::OnClick(ui::EventArgs* args) {
  if (args && args->pSender && args->pSender->GetName() == names::kAddHost) {
    // Bound weakly: a window closed before the task runs opens nothing.
    PostTask(kThreadUI, ToWeakCallback([this] { ShowSearchHostForm(); }));
  }
  return true;
}

// Sorts the hosts into three groups and adds them group by group, keeping the map's order within
// each. With A on the seat, B in the room, C away and D pending, the rows are A, B, C, D and B
// alone is offered the carry.
void HostSettingForm::ShowHostList() {
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  std::vector<RoomMember> present, away, pending;
  // Each entry is taken by value, so filling in its token or hiding its carry does not change the
  // session's map.
  for (auto [token, member] : manager->GetHostMap()) {
    // A record without its own token takes the map's key, since the seat comparison and the
    // requests work by token.
    if (member.token.empty()) member.token = token;
    if (member.nickname.empty()) member.nickname = member.nickName;
    // Tested before presence: an applicant who is in the room still belongs to the pending group
    // and gets no carry.
    if (member.status == names::kHostPending) {
      member.hide_carry = true;
      pending.push_back(std::move(member));
    } else if (manager->IsMemberCached(member.token)) {
      // The one on the host seat is not carried there again.
      if (member.token == host_seat_token_) member.hide_carry = true;
      present.push_back(std::move(member));
    } else {
      member.hide_carry = true;
      away.push_back(std::move(member));
    }
  }
  for (const auto* group : {&present, &away, &pending}) {
    for (const RoomMember& member : *group) AddHostItem(member, false);
  }
}

void HostSettingForm::AddHostItem(const RoomMember& member, bool just_added) {
  if (!host_list_) return;
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  auto* row = new MemberItem(room_id_, kMemberItemHostSetting);
  ui::GlobalManager::FillBox(row, row_names::kSkin);
  host_list_->Add(row);
  row->InitControls();
  row->SetMemberBlackName(member);
  row->set_row_click_callback(ToWeakCallback([this](ui::EventArgs* e) { return OnItemClick(e); }));
  // Presence is checked again here because rows also come from AddHost, whose members have not
  // been through ShowHostList's sorting.
  if (!member.hide_carry && manager->IsMemberCached(member.token)) {
    // For an application made just now this hides the button even if the member is in the room;
    // the checking mark below is shown instead.
    ShowControlIf(row->FindSubControl(row_names::kShangmai), !just_added);
  }
  if (member.status == names::kHostPending || just_added) {
    ShowControlIf(row->FindSubControl(row_names::kChecking), true);
  }
  // Applies to pending rows too, so the owner can also remove someone whose application is
  // unanswered.
  ShowControlIf(row->FindSubControl(row_names::kKickOut), manager->IsRoomOwner());
}

std::vector<std::string> HostSettingForm::ShownTokens() const {
  std::vector<std::string> tokens;
  for (size_t i = 0; host_list_ && i < host_list_->GetCount(); ++i) {
    // List entries of another type are skipped, so the result can be shorter than the list's
    // count.
    if (auto* row = dynamic_cast<MemberItem*>(host_list_->GetItemAt(i))) tokens.push_back(row->GetUserToken());
  }
  return tokens;
}

void HostSettingForm::ShowSearchHostForm() {
  if (auto* open = dynamic_cast<SearchHostForm*>(OpenWindowOf(SearchHostForm::kClassName))) {
    open->CenterWindow();
    if (ui::IsWindow(open->GetHWND())) open->ShowWindowCmd(ui::SW_SHOWNORMAL);
    return;
  }
  auto* form = new SearchHostForm();
  if (!form->Create(GetHWND(), SearchHostForm::kClassName, names::kDialogStyle, 0, true, {})) return;
  // Sends the search window's row clicks to the same handler as this window's own, which is why
  // OnItemClick also deals with adding a host.
  form->item_callback_ = ToWeakCallback([this](ui::EventArgs* e) { return OnItemClick(e); });
  form->CenterWindow();
  if (ui::IsWindow(form->GetHWND())) form->ShowWindowCmd(ui::SW_SHOWNORMAL);
}

bool HostSettingForm::OnItemClick(ui::EventArgs* args) {
  // The cast is unchecked: whoever raises this event must put a MemberItem in wParam. The sender
  // is the control that was clicked inside that row.
  auto* row = args ? reinterpret_cast<MemberItem*>(args->wParam) : nullptr;
  if (!row || !args->pSender) return false;
  // The row's member and the clicked name are read before the search window (which may own the
  // row) is closed.
  const RoomMember member = row->GetMember();
  const std::wstring name = args->pSender->GetName();
  if (auto* search = OpenWindowOf(SearchHostForm::kClassName)) search->Close(names::kCloseCodeDialog);
  if (name == row_names::kShangmai) {
    // With the question open this window waits for its answer and closes then.
    if (OpenWindowOf(kRoomWindowClass)) {
      AskCarry(member);
    } else {
      // Without a room window there is no seat to carry anyone to, so the form closes without
      // asking.
      Close(names::kCloseCodeDialog);
    }
  } else if (name == row_names::kKickOut) {
    RemoveHost(member.token);
  } else if (name == row_names::kAdmin) {
    RoomMember applied = member;
    // The copy is marked pending before the request, so the row later added from it already reads
    // as an unanswered application.
    applied.status = names::kHostPending;
    AddHost(applied);
  }
  return true;
}

void HostSettingForm::AskCarry(const RoomMember& member) {
  const std::wstring question = names::kCarryAskPrefix + nbase::UTF8ToWide(member.nickname) + names::kCarryAskSuffix;
  // The token is captured by value because the answer arrives after the click, when the member
  // passed in may be gone.
  ShowMsgBox(GetHWND(), question, names::kBoxTitle, names::kBoxYes, names::kBoxNo,
             ToWeakCallback([this, token = member.token](MsgBoxRet ret) {
               // The room window's carry is bound weakly to it: a room window closed meanwhile
               // is not called.
               if (ret == MB_YES && carry_) carry_(token);
               // Runs for either answer; the carry, if chosen, has been called by then.
               Close(names::kCloseCodeDialog);
             }));
}

void HostSettingForm::RemoveHost(const std::string& token) {
  api::RemoveHost(room_id_str_, token, ToWeakCallback([this, token](bool ok, int code, const std::string& reply) {
                    QLOG_APP(kLogRemoveHost) << ok << code << MaskSecretsForLog(reply);
                    Json::Value result;
                    std::string mcode;
                    std::string msg;
                    // A refused reply stops here, leaving the row and the session's host entry in
                    // place.
                    if (!ParseReply(ok, reply, result, true, mcode, msg)) return;
                    PostTask(kThreadUI, ToWeakCallback([this, token] {
                               // Rows are matched by control name, which holds the member's token
                               // as wide text.
                               const std::wstring name = nbase::UTF8ToWide(token);
                               for (size_t i = 0; host_list_ && i < host_list_->GetCount(); ++i) {
                                 if (host_list_->GetItemAt(i)->GetName() == name) {
                                   host_list_->RemoveAt(i);
                                   // Stops at the first match: RemoveAt shifts the later rows
                                   // down, so going on with the same index would skip one.
                                   break;
                                 }
                               }
                               // Outside the loop on purpose of order: the session's entry is
                               // erased even when no row matched.
                               RuzeRazoManager::GetInstance()->EraseHost(token);
                             }));
                  }));
}

void HostSettingForm::AddHost(const RoomMember& member) {
  api::AddHost(room_id_str_, member.token, ToWeakCallback([this, member](bool ok, int code, const std::string& reply) {
                 QLOG_APP(kLogAddHost) << ok << code << MaskSecretsForLog(reply);
                 Json::Value result;
                 std::string mcode;
                 std::string msg;
                 if (!ParseReply(ok, reply, result, true, mcode, msg)) return;
                 PostTask(kThreadUI, ToWeakCallback([this, member] {
                            // Refreshes the session's list for later readers. This window does not
                            // read it again, so the new row is added directly below, at the end of
                            // the list.
                            RuzeRazoManager::GetInstance()->FetchHostList();
                            PostToast(names::kHostAdded);
                            AddHostItem(member, true);
                          }));
               }));
}
