// The IM chat room as the window sees it: the enter result, the exit, who is online (the queries,
// members in and out, kicks), lost links, and the messages the room protocol will show.
#include <ctime>

#include "api/toast.h"
#include "app/log/log.h"
#include "app/threads.h"
#include "common/json/json_write.h"
#include "platform/base/string_util.h"
#include "ruzerazo/session/request_helper.h"
#include "ruzerazo/session/room_member_readers.h"
#include "ruzerazo/session/room_window_link.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"
#include "ui/msgbox/msgbox.h"

namespace names = room_form_names;

namespace {

constexpr int64_t kOnlineQuerySeconds = 6;

int64_t NowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

// The member who entered, read from the notification as from a member record: an extension
// that is not JSON still leaves the member known by the notification's account and nick.
RoomMember MemberFromNotification(const nim_ruzerazo::RuzeRazoNotification& notification) {
  nim_ruzerazo::RuzeRazoMemberInfo info;
  info.account_id_ = notification.operator_id_;
  info.nick_ = notification.operator_nick_;
  info.ext_ = notification.ext_;
  info.temp_mute_ = notification.temp_muted_;
  RoomMember member = RoomMemberFromSdk(info);
  member.enter_time = NowSeconds();
  return member;
}

// Who left: the kicked member of a 313, else the operator.
std::string DepartedToken(const nim_ruzerazo::RuzeRazoNotification& notification) {
  if (notification.id_ == nim_ruzerazo::kNotificationKicked) {
    return notification.target_ids_.empty() ? std::string() : notification.target_ids_.front();
  }
  return notification.operator_id_;
}

ui::Control* NewOnlineRow(const RoomMember& member) {
  auto* row = new ui::Label();
  row->SetName(nbase::UTF8ToWide(member.token));
  row->SetUTF8Text(member.nickname.empty() ? member.token : member.nickname);
  row->SetClass(L"online_row");
  return row;
}

}  // namespace

// ---- Enter and exit ---------------------------------------------------------------------------

void RuzeRazoForm::OnEnter(int64_t room_id, NIMRuzeRazoEnterStep, int code,
                           const nim_ruzerazo::RuzeRazoInfo& info,
                           const nim_ruzerazo::RuzeRazoMemberInfo& my_info) {
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  // Another room's result (a road that was left) changes nothing here.
  if (room_id != manager->GetRoomId()) {
    QLOG_APP(names::kLogForeignEnter) << room_id << code;
    return;
  }
  if (code != names::kCodeOk) {
    SetEntryState(RoomEntryState::kFailed);
    Close(names::kCloseCodeFinal);
    return;
  }
  SetInRoomFlag(true);
  const RoomMember me = RoomMemberFromSdk(my_info);
  manager->CacheMember(me);
  manager->SetMyMember(me);
  manager->SetNimRoomInfo(info);
  SetEntryState(RoomEntryState::kEntered);
  AddOnlineMember(me);
  StartTimers();
  GetOnlineMembers();
  manager->FetchRoomNotice();
}

void RuzeRazoForm::OnExit(NIMRuzeRazoExitReason, const std::wstring& text) {
  PostToast(text);
  if (!leaving_) EnsureLeave();
}

// ---- Members ----------------------------------------------------------------------------------

void RuzeRazoForm::OnMemberIn(const nim_ruzerazo::RuzeRazoNotification& notification) {
  const RoomMember member = MemberFromNotification(notification);
  RuzeRazoManager::GetInstance()->CacheMember(member);
  AddOnlineMember(member);
}

void RuzeRazoForm::OnMemberOut(const nim_ruzerazo::RuzeRazoNotification& notification) {
  RemoveOnlineMember(DepartedToken(notification));
}

void RuzeRazoForm::GetOnlineMembers() {
  const int64_t now = NowSeconds();
  if (last_online_query_s_ != 0 && now - last_online_query_s_ < kOnlineQuerySeconds) return;
  last_online_query_s_ = now;
  nim_ruzerazo::RuzeRazoGetMembersParameters fixed;
  fixed.type_ = nim_ruzerazo::kMemberKindFixed;
  fixed.limit_ = names::kOnlinePageSize;
  nim_ruzerazo::RuzeRazo::GetMembersOnlineAsync(
      RuzeRazoManager::GetInstance()->GetRoomId(), fixed,
      ToWeakCallback(
          [this](int64_t room_id, int code, const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& members) {
            QLOG_APP(names::kLogFixedMembers) << room_id << members.size() << code;
            PostTask(kThreadUI, ToWeakCallback([this, room_id, code, members] {
                       OnMembersFetched(room_id, code, members, false);
                     }));
          }));
}

void RuzeRazoForm::QueryTempMembers(int64_t offset) {
  nim_ruzerazo::RuzeRazoGetMembersParameters temporary;
  temporary.type_ = nim_ruzerazo::kMemberKindTemporary;
  temporary.timestamp_offset_ = offset;
  temporary.limit_ = names::kOnlinePageSize;
  nim_ruzerazo::RuzeRazo::GetMembersOnlineAsync(
      RuzeRazoManager::GetInstance()->GetRoomId(), temporary,
      ToWeakCallback(
          [this](int64_t room_id, int code, const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& members) {
            QLOG_APP(names::kLogTempMembers) << room_id << code;
            PostTask(kThreadUI, ToWeakCallback([this, room_id, code, members] {
                       OnMembersFetched(room_id, code, members, true);
                     }));
          }));
}

void RuzeRazoForm::OnMembersFetched(int64_t room_id, int code,
                                    const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& members,
                                    bool temporary) {
  const bool usable = code == names::kCodeOk && room_id == RuzeRazoManager::GetInstance()->GetRoomId();
  int64_t offset = 0;
  if (usable) {
    for (const auto& info : members) {
      if (info.online_state_ == 0) continue;
      offset = info.enter_timetag_;
      const RoomMember member = RoomMemberFromSdk(info);
      RuzeRazoManager::GetInstance()->CacheMember(member);
      AddOnlineMember(member);
    }
  }
  if (!temporary) {
    // The temporary members follow whatever the fixed query answered.
    QueryTempMembers(0);
  } else if (usable && members.size() == static_cast<size_t>(names::kOnlinePageSize) && offset != 0) {
    QueryTempMembers(offset);
  }
}

void RuzeRazoForm::AddOnlineMember(const RoomMember& member) {
  const auto index = online_members_.Insert(member);
  if (!index) {
    online_members_.Update(member);
    return;
  }
  if (online_list_) online_list_->AddAt(NewOnlineRow(member), *index);
  UpdateOnlineCount();
}

void RuzeRazoForm::RemoveOnlineMember(const std::string& token) {
  const auto index = online_members_.Remove(token);
  if (!index) return;
  if (online_list_ && *index < online_list_->GetCount()) online_list_->RemoveAt(*index);
  UpdateOnlineCount();
}

void RuzeRazoForm::UpdateOnlineCount() {
  const size_t count = online_members_.size();
  QLOG_APP(names::kLogOnlineCount) << count;
  if (online_count_) online_count_->SetText(names::kOnlinePrefix + std::to_wstring(count));
}

// ---- Kicks ------------------------------------------------------------------------------------

void RuzeRazoForm::KickOut(const std::string& token, bool server_kick, const std::string& reason) {
  Json::Value notify(Json::objectValue);
  notify[names::kKickReasonKey] = reason;
  nim_ruzerazo::RuzeRazo::KickMemberAsync(
      RuzeRazoManager::GetInstance()->GetRoomId(), token, WriteCompactJson(notify),
      ToWeakCallback([this, token, server_kick](int64_t room_id, int code) {
        if (code != names::kCodeOk) return;
        PostTask(kThreadUI, ToWeakCallback([this, room_id, token, server_kick] {
                   OnKickOutResult(room_id, token, server_kick);
                 }));
      }));
}

void RuzeRazoForm::OnKickOutResult(int64_t room_id, const std::string& token, bool server_kick) {
  if (room_id != RuzeRazoManager::GetInstance()->GetRoomId()) return;
  if (server_kick) {
    // The window has no seats yet: the kicked member sits on none.
    RequestHelper::GetInstance()->SeverKickOut(room_info_.room_id, token, names::kNoSeat,
                                               std::to_string(room_info_.templet));
  }
  RemoveOnlineMember(token);
}

// ---- Lost links -------------------------------------------------------------------------------

void RuzeRazoForm::OnLinkError(const std::wstring& text) {
  if (link_errors_.Count(text)) {
    PostDelayedTask(kThreadUI, link_error_flag_.ToWeakCallback([this] {
      if (auto first = link_errors_.End()) PostLinkLostClose(*first);
    }),
                    names::kLinkErrorWindowUs);
  }
  PostToast(text);
}

void RuzeRazoForm::PostLinkLostClose(const std::wstring& text) {
  PostTask(kThreadUI, ToWeakCallback([this, text] { CloseOnLinkLost(text); }));
}

void RuzeRazoForm::CloseOnLinkLost(const std::wstring& text) {
  if (leaving_) return;
  StopRoomWork();
  Close(names::kCloseCodeFinal);
  ShowMsgBox(0, text, names::kBoxTitle, names::kBoxYes, L"", nullptr);
}

// ---- Messages and commands: the room protocol shows them ---------------------------------------

void RuzeRazoForm::OnReceiveMsg(int64_t, const nim_ruzerazo::RuzeRazoMessage&) {}

void RuzeRazoForm::OnSendMsgResult(int64_t, int code, const nim_ruzerazo::RuzeRazoMessage&) {
  if (code == names::kCodeMuted) PostToast(names::kMutedToast);
}

