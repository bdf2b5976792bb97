/*
 * Runs the admin window as chains of asynchronous answers. On opening, the service's admin list
 * fills the admin rows, then two chat-room queries fill the online rows. A click leads through an
 * online check, the attribute change and the service call before lists and count move. SDK and
 * HTTP callbacks log and prepare values, then post to the UI thread, where rows and maps change;
 * both hops are bound weakly because the window may close in between. The clicked button stays
 * disabled meanwhile, so each end of the chain has to enable it again.
 */
#include "ruzerazo/dialogs/admin_setting_form.h"

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "api/toast.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/dialogs/dialog_names.h"
#include "ruzerazo/session/room_member_readers.h"
#include "ruzerazo/window/items/admin_item.h"
#include "ruzerazo/window/items/member_item.h"
#include "ui/msgbox/msgbox.h"

namespace {

namespace names = dialog_names;
namespace row_names = member_item_names;

constexpr int kCodeOk = 200;
constexpr int kCodeTooOften = 416;
constexpr int kCodeUnchanged = 417;  // the member has the attribute already
constexpr int kListLimit = 100;
constexpr int kCodeOtherRoom = -1;  // an answer for another room than the window's
constexpr wchar_t kTooOften[] = L"操作太过频繁，请稍后重试";
constexpr wchar_t kTooMany[] = L"管理员设置超过上限";
constexpr wchar_t kMemberGone[] = L"用户已离开房间";
constexpr wchar_t kSetFailed[] = L"设置管理员失败";
constexpr wchar_t kRemoveFailed[] = L"解除管理员失败";
constexpr wchar_t kLogAdminList[] = L"GetAdminList ret = {0} response_code = {1} reply = {2}";
constexpr wchar_t kLogSetAdmin[] = L"SetAdmin ret = {0} response_code = {1} reply = {2}";
constexpr wchar_t kLogOnline[] = L"AdminSettingForm: online members of type {0}: code {1}, {2} records";
constexpr wchar_t kLogAttribute[] = L"AdminSettingForm: attribute {0} {1} of {2}: code {3}";
constexpr wchar_t kLogAttributeBack[] = L"AdminSettingForm: attribute {0} set back to {1} of {2}: code {3}";

}  // namespace

// Two ids of the same room: the text one goes to the service calls, the number to the chat-room
// calls.
AdminSettingForm::AdminSettingForm(std::string room_id, int64_t chat_room_id)
    : room_id_str_(std::move(room_id)), room_id_(chat_room_id) {}

std::wstring AdminSettingForm::GetSkinFolder() { return names::kSkinFolder; }
std::wstring AdminSettingForm::GetSkinFile() { return names::kAdminFormSkin; }

void AdminSettingForm::InitWindow() {
  // The cast gives null for a control of another type; the code that adds, finds and lists rows
  // accepts a null list.
  admin_list_ = dynamic_cast<ui::ListBox*>(FindControl(names::kAdminList));
  online_list_ = dynamic_cast<ui::ListBox*>(FindControl(names::kOnlineList));
  FetchAdminList();
}

void AdminSettingForm::FetchAdminList() {
  api::GetAdminList(room_id_str_, ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                      QLOG_APP(kLogAdminList) << ok << code << MaskSecretsForLog(reply);
                      Json::Value result;
                      std::string mcode;
                      std::string msg;
                      // A refused reply ends the opening here: the online members are asked for by
                      // ShowAdmins, so they are not fetched either.
                      if (!ParseReply(ok, reply, result, true, mcode, msg)) return;
                      const std::vector<RoomMember> admins = RoomMembersFromUsers(result);
                      PostTask(kThreadUI, ToWeakCallback([this, admins] {
                                 // Counted anew on the UI thread, which reads and changes the count.
                                 AppContext::GetInstance()->SetAdminCount(0);
                                 // Adds one to the count just cleared for each admin it shows, so
                                 // the reset has to come first.
                                 ShowAdmins(admins);
                               }));
                    }));
}

void AdminSettingForm::ShowAdmins(const std::vector<RoomMember>& admins) {
  for (RoomMember admin : admins) {
    // Being in the service's list makes him an admin, whatever the record itself says; the loop
    // works on a copy for this.
    admin.is_admin = true;
    // A token reported twice gets one row and counts once: a, b, a gives two rows and a count of
    // 2.
    if (admin_map_.contains(admin.token)) continue;
    admin_map_[admin.token] = admin;
    member_map_[admin.token] = admin;
    AddRow(admin_list_, admin, true);
    AppContext::GetInstance()->IncreaseAdminCount();
  }
  // Asked only after admin_map_ is filled, because ShowOnlineMembers looks there to choose each
  // row's button and tag.
  FetchOnlineMembers(nim_ruzerazo::kMemberKindFixed);
  FetchOnlineMembers(nim_ruzerazo::kMemberKindTemporary);
}

void AdminSettingForm::FetchOnlineMembers(int type) {
  nim_ruzerazo::RuzeRazoGetMembersParameters query;
  query.type_ = type;
  // The limit applies to each query alone, so fixed and temporary members do not share the 100.
  query.limit_ = kListLimit;
  nim_ruzerazo::RuzeRazo::GetMembersOnlineAsync(
      room_id_, query,
      ToWeakCallback([this, type](int64_t, int code, const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& members) {
        QLOG_APP(kLogOnline) << type << code << members.size();
        PostTask(kThreadUI, ToWeakCallback([this, code, members] { ShowOnlineMembers(code, members); }));
      }));
}

// Runs once for each kind of member and adds to the rows already there, so the two answers may
// come in either order.
void AdminSettingForm::ShowOnlineMembers(int code, const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& members) {
  if (code == kCodeTooOften) {
    ShowMsgBox(GetHWND(), kTooOften, names::kBoxTitle, names::kBoxYes, L"", nullptr);
    return;
  }
  if (code != kCodeOk) return;
  for (const auto& info : members) {
    // Present means said to be online ("1"), in this window's room.
    if (info.type_ == nim_ruzerazo::kMemberCreator || info.online_state_ != 1) continue;
    // A record with room id 0 names no room and is accepted; a different nonzero id is dropped.
    if (info.room_id_ != 0 && info.room_id_ != room_id_) continue;
    RoomMember member = RoomMemberFromSdk(info);
    // The first row for a token stays. An admin who is online still gets a row here, since only
    // the online list is searched.
    if (member.token.empty() || FindRow(online_list_, member.token)) continue;
    member.is_admin = IsAdmin(member.token);
    // Replaces the record ShowAdmins stored for an online admin; is_admin was set just above, so
    // the mark is not lost.
    member_map_[member.token] = member;
    AddRow(online_list_, member, member.is_admin);
  }
}

// The `admin` argument decides the button and tag. It is written into a copy, so the caller's
// record stays as it was.
void AdminSettingForm::AddRow(ui::ListBox* list, const RoomMember& member, bool admin) {
  // Checked before the row is made, as there would be no list to take it.
  if (!list) return;
  auto* row = new AdminItem();
  ui::GlobalManager::FillBox(row, admin_item_names::kSkin);
  list->Add(row);
  row->InitControl();
  RoomMember shown = member;
  shown.is_admin = admin;
  row->SetMember(shown);
  row->click_callback_ = ToWeakCallback([this](ui::EventArgs* args) { return OnAdminButtonClick(args); });
}

// Compares the token, widened, with each row's control name, so a row can be found only while its
// name is the token. Items of other types are passed over.
AdminItem* AdminSettingForm::FindRow(ui::ListBox* list, const std::string& token) {
  if (!list) return nullptr;
  const std::wstring name = nbase::UTF8ToWide(token);
  for (size_t i = 0; i < list->GetCount(); ++i) {
    if (auto* row = dynamic_cast<AdminItem*>(list->GetItemAt(i)); row && row->GetName() == name) return row;
  }
  return nullptr;
}

void AdminSettingForm::MarkRow(AdminItem* row, bool admin) {
  // Callers hand over what FindRow returned, so null simply means that he has no row in that list.
  if (!row) return;
  if (auto* button = dynamic_cast<ui::Button*>(row->FindSubControl(row_names::kAdmin))) {
    button->SetVisible(true);
    // The button names the next action, not the present state: an admin's row offers dismissal.
    button->SetText(admin ? member_row::kRevokeText : member_row::kSetText);
  }
  if (ui::Control* tag = row->FindSubControl(row_names::kTagMaster)) {
    tag->SetBkImage(admin ? member_row::kAdminTag : L"");
    tag->SetVisible(admin);
  }
}

// Goes by token and not by a kept row pointer, since the clicked row may have been removed while
// the answers were awaited. An online admin has a row in each list.
void AdminSettingForm::EnableButtons(const std::string& token) {
  EnableButton(FindRow(online_list_, token));
  EnableButton(FindRow(admin_list_, token));
}

void AdminSettingForm::EnableButton(AdminItem* row) {
  if (ui::Control* button = row ? row->FindSubControl(row_names::kAdmin) : nullptr) button->SetEnabled(true);
}

// Read from the rows, so the result has the list's order; admin_map_ would give the tokens sorted.
// Without a list it is empty.
std::vector<std::string> AdminSettingForm::AdminTokens() const {
  std::vector<std::string> tokens;
  for (size_t i = 0; admin_list_ && i < admin_list_->GetCount(); ++i) {
    if (auto* row = dynamic_cast<AdminItem*>(admin_list_->GetItemAt(i))) tokens.push_back(row->GetUserToken());
  }
  return tokens;
}

std::vector<std::string> AdminSettingForm::OnlineTokens() const {
  std::vector<std::string> tokens;
  for (size_t i = 0; online_list_ && i < online_list_->GetCount(); ++i) {
    if (auto* row = dynamic_cast<AdminItem*>(online_list_->GetItemAt(i))) tokens.push_back(row->GetUserToken());
  }
  return tokens;
}

// ---- A change: the member asked about, his attribute in the chat room, then the service

bool AdminSettingForm::OnAdminButtonClick(ui::EventArgs* args) {
  // The row travels in wParam and the cast is unchecked, so whoever raises this callback has to
  // put an AdminItem there.
  auto* row = args ? reinterpret_cast<AdminItem*>(args->wParam) : nullptr;
  if (!row) return false;
  // Clicks on other parts of the row count as handled but start nothing.
  if (!args->pSender || args->pSender->GetName() != row_names::kAdmin) return true;
  // Disabled before anything is asked, so a second click on this button cannot start a second
  // chain while the first is running.
  args->pSender->SetEnabled(false);
  const std::string token = row->GetUserToken();
  // Fixed here and carried through the chain: it decides the direction of the change, and later
  // steps do not look it up again.
  const bool admin = IsAdmin(token);
  // With a count of 3 an appointment goes on, with 4 it stops here. Dismissals skip the test, or a
  // full room could never make space.
  if (!admin && AppContext::GetInstance()->GetAdminCount() >= static_cast<int>(kMostAdmins)) {
    ShowMsgBox(GetHWND(), kTooMany, names::kBoxTitle, names::kBoxYes, L"", nullptr);
    // Nothing was asked: the button may be used again (for instance after a dismissal).
    args->pSender->SetEnabled(true);
    return true;
  }
  nim_ruzerazo::RuzeRazo::GetMembersByIdsOnlineAsync(
      room_id_, {token},
      ToWeakCallback([this, token, admin](int64_t room_id, int code,
                                          const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& members) {
        // Only his own record in this room says he is here; another room's answer is no check.
        const auto info = RecordAnswering(room_id_, members, token);
        const bool online = info && info->online_state_ == 1;
        // Another room's answer becomes -1, so OnMemberChecked treats it as a failure even if it
        // carried 200.
        const int checked = room_id == room_id_ ? code : kCodeOtherRoom;
        PostTask(kThreadUI, ToWeakCallback([this, token, admin, checked, online] {
                   OnMemberChecked(token, admin, checked, online);
                 }));
      }));
  return true;
}

// Chooses the step after the check. A failed check changes nothing; a member who is here gets the
// opposite of his present state; one who has left can be dismissed but not appointed.
void AdminSettingForm::OnMemberChecked(const std::string& token, bool admin, int code, bool online) {
  if (code != kCodeOk) {
    PostToast(admin ? kRemoveFailed : kSetFailed);
    EnableButtons(token);
    return;
  }
  if (online) {
    SetAdminAttribute(token, !admin);
  } else if (admin) {
    // An admin who has left can still be dismissed.
    SetAdminAttribute(token, false);
  } else {
    PostToast(kMemberGone);
    EnableButtons(token);
  }
}

void AdminSettingForm::SetAdminAttribute(const std::string& token, bool set) {
  nim_ruzerazo::RuzeRazo::SetMemberAttributeOnlineAsync(
      room_id_, token, nim_ruzerazo::kMemberAttributeAdmin, set,
      ToWeakCallback([this, token, set](int64_t, int code, const nim_ruzerazo::RuzeRazoMemberInfo&) {
        QLOG_APP(kLogAttribute) << static_cast<int>(nim_ruzerazo::kMemberAttributeAdmin) << set
                                << LoggedAccount(token) << code;
        PostTask(kThreadUI, ToWeakCallback([this, token, set, code] {
                   // The three outcomes differ by code. A dismissal answered 200 first goes
                   // through the reset to a plain member. An appointment answered 200 goes
                   // straight to the service. On 417 the service is still told, skipping any
                   // reset, but with attribute_changed false, so that a refusal there does not
                   // undo a state this window did not make.
                   if (code == kCodeOk && !set) {
                     ResetMemberAttribute(token);
                   } else if (code == kCodeOk || code == kCodeUnchanged) {
                     CommitAdminChange(token, set, code == kCodeOk);
                   } else {
                     PostToast(set ? kSetFailed : kRemoveFailed);
                     EnableButtons(token);
                   }
                 }));
      }));
}

void AdminSettingForm::ResetMemberAttribute(const std::string& token) {
  // Back to a plain fixed member; the service is told whatever the chat room answers.
  nim_ruzerazo::RuzeRazo::SetMemberAttributeOnlineAsync(
      room_id_, token, nim_ruzerazo::kMemberAttributeNormal, false,
      ToWeakCallback([this, token](int64_t, int code, const nim_ruzerazo::RuzeRazoMemberInfo&) {
        QLOG_APP(kLogAttribute) << static_cast<int>(nim_ruzerazo::kMemberAttributeNormal) << false
                                << LoggedAccount(token) << code;
        // Passes true although this second answer may be a failure: the admin attribute has
        // already been taken off, so a refusal by the service leaves something to set back.
        PostTask(kThreadUI, ToWeakCallback([this, token] { CommitAdminChange(token, false, true); }));
      }));
}

void AdminSettingForm::CommitAdminChange(const std::string& token, bool set, bool attribute_changed) {
  // One handler serves both calls below; `set` tells it afterwards which of them was made.
  auto reply = ToWeakCallback([this, token, set, attribute_changed](bool ok, int code, const std::string& text) {
    QLOG_APP(kLogSetAdmin) << ok << code << MaskSecretsForLog(text);
    PostTask(kThreadUI, ToWeakCallback([this, token, set, attribute_changed, ok, text] {
               OnCommitAdminChange(token, set, attribute_changed, ok, text);
             }));
  });
  if (set) {
    api::SetAdmin(room_id_str_, token, reply);
  } else {
    api::RemoveAdmin(room_id_str_, token, reply);
  }
}

void AdminSettingForm::OnCommitAdminChange(const std::string& token, bool set, bool attribute_changed, bool ok,
                                           const std::string& reply) {
  Json::Value result;
  std::string mcode;
  std::string msg;
  AdminItem* online_row = FindRow(online_list_, token);
  if (!ParseReply(ok, reply, result, true, mcode, msg)) {
    // The service keeps him as he was: so must the chat room, or it would disagree with every
    // list the service gives.
    if (attribute_changed) RevertAttribute(token, set);
    EnableButtons(token);
    return;
  }
  // The lookup creates an empty record for an unknown token, and the next line gives it the token,
  // so that a row made from it carries one. The reference stays valid because a std::map does not
  // move its elements.
  RoomMember& member = member_map_[token];
  if (member.token.empty()) member.token = token;
  member.is_admin = set;
  if (set) {
    MarkRow(online_row, true);
    // He may already have a row in the admin list, for instance from the service's list; a second
    // one is not added.
    if (!FindRow(admin_list_, token)) AddRow(admin_list_, member, true);
    admin_map_[token] = member;
  } else {
    if (AdminItem* row = FindRow(admin_list_, token)) admin_list_->Remove(row);
    // The online row is not simply marked plain, since an admin who has left can be dismissed too.
    // The chat room is asked, and its answer either marks the row or removes it.
    RecheckOnlineRow(token);
    admin_map_.erase(token);
  }
  // Moves by one and only after the service's success: 3 becomes 4 after an appointment, and the
  // next one is then stopped at the click.
  AppContext::GetInstance()->SetAdminCount(AppContext::GetInstance()->GetAdminCount() + (set ? 1 : -1));
  EnableButtons(token);
}

// Undoes the change in the opposite direction of `set`. Its callbacks only log and capture no
// window, so setting back continues after the window has closed; the rows need no change because
// they were never altered.
void AdminSettingForm::RevertAttribute(const std::string& token, bool set) {
  auto logged = [token](int attribute, bool opt) {
    return [token, attribute, opt](int64_t, int code, const nim_ruzerazo::RuzeRazoMemberInfo&) {
      QLOG_APP(kLogAttributeBack) << attribute << opt << LoggedAccount(token) << code;
    };
  };
  if (!set) {
    nim_ruzerazo::RuzeRazo::SetMemberAttributeOnlineAsync(room_id_, token, nim_ruzerazo::kMemberAttributeAdmin, true,
                                                        logged(nim_ruzerazo::kMemberAttributeAdmin, true));
    return;
  }
  // Off the admin attribute, then back to the plain member he was.
  const int64_t room_id = room_id_;
  // The second call is made inside the first one's answer, so the two cannot overtake each other,
  // and it is made whatever code the first returned. The room id is copied for it because `this`
  // is not captured.
  nim_ruzerazo::RuzeRazo::SetMemberAttributeOnlineAsync(
      room_id, token, nim_ruzerazo::kMemberAttributeAdmin, false,
      [room_id, token, logged](int64_t chat_room, int code, const nim_ruzerazo::RuzeRazoMemberInfo& info) {
        logged(nim_ruzerazo::kMemberAttributeAdmin, false)(chat_room, code, info);
        nim_ruzerazo::RuzeRazo::SetMemberAttributeOnlineAsync(room_id, token, nim_ruzerazo::kMemberAttributeNormal,
                                                            false, logged(nim_ruzerazo::kMemberAttributeNormal, false));
      });
}

void AdminSettingForm::RecheckOnlineRow(const std::string& token) {
  nim_ruzerazo::RuzeRazo::GetMembersByIdsOnlineAsync(
      room_id_, {token},
      ToWeakCallback([this, token](int64_t room_id, int code,
                                   const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& members) {
        // An unusable answer does not show that he has left, so the row is kept.
        if (code != kCodeOk || room_id != room_id_) return;
        const auto info = RecordAnswering(room_id_, members, token);
        const bool online = info && info->online_state_ == 1;
        PostTask(kThreadUI, ToWeakCallback([this, token, online] {
                   // Searched for only now, on the UI thread, because the row may have gone while
                   // the answer was on its way.
                   AdminItem* row = FindRow(online_list_, token);
                   if (!row) return;
                   if (online) {
                     MarkRow(row, false);
                   } else {
                     online_list_->Remove(row);
                   }
                 }));
      }));
}
