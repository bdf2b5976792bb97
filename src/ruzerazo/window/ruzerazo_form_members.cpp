// The IM chat room as the window sees it: the enter result, the exit, who is online (the queries,
// members in and out, kicks), lost links, and the messages the room protocol will show.

#include "api/toast.h"
#include "app/log/log.h"
#include "app/threads.h"
#include "common/json/json_read.h"
#include "login/context/app_context.h"
#include "ruzerazo/session/current_room_password.h"
#include "common/json/json_write.h"
#include "platform/base/string_util.h"
#include "ruzerazo/session/request_helper.h"
#include "ruzerazo/session/room_member_readers.h"
#include "ruzerazo/session/room_session_texts.h"
#include "ruzerazo/session/room_window_link.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/items/member_item.h"
#include "ruzerazo/window/items/online_member_rows.h"
#include "ruzerazo/window/ruzerazo_form_names.h"
#include "ui/msgbox/msgbox.h"

namespace names = room_form_names;

namespace {

constexpr int64_t kOnlineQuerySeconds = 6;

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
  messages_.OnMemberIn(notification);
}

void RuzeRazoForm::OnMemberOut(const nim_ruzerazo::RuzeRazoNotification& notification) {
  if (notification.id_ != nim_ruzerazo::kNotificationMemberOut) {
    messages_.OnMemberOut(notification);
    RemoveOnlineMember(CustomMessageDispatcher::DepartedToken(notification));
    return;
  }
  // A leave changes the seats, the lists and the cache as it comes, in order with the room
  // commands and enters that come beside it; only its row waits in the message queue. Done as
  // the row was drained (half a second or more later), it undid what came meanwhile: a member
  // whose link was renewed (out and in again) lost his cache entry and his row in the online
  // list, and a seat given him after he came back.
  const std::string& token = notification.operator_id_;
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  RoomMember member;
  const bool found = manager->GetMemberInfo(token, member);
  if (token.empty() || token == my_token_ || (found && member.token == my_token_)) return;  // the own leave
  // The row names him as the cache knew him; one it did not know gets none.
  nim_ruzerazo::RuzeRazoNotification row = notification;
  row.ext_ = found ? member.ext : std::string();
  messages_.OnMemberOut(row);
  // The host takes him off his seat for everybody ("08"), and the seat is cleared by the account
  // that left, cached or not.
  TakeDownLeavingMember(token);
  if (found) manager->RemoveCachedMember(token);
  RemoveOnlineMember(token);
  if (wait_lists_.Remove(token)) WaitListsChanged();
}

void RuzeRazoForm::GetOnlineMembers() {
  const int64_t now = clock_.NowSeconds();
  if (last_online_query_s_ && now - *last_online_query_s_ < kOnlineQuerySeconds) return;
  last_online_query_s_ = now;
  OnOnlineMembersQueried();
  nim_ruzerazo::RuzeRazoGetMembersParameters fixed;
  fixed.type_ = nim_ruzerazo::kMemberKindFixed;
  fixed.limit_ = names::kOnlinePageSize;
  const uint64_t serial = online_members_.NextQuery();
  nim_ruzerazo::RuzeRazo::GetMembersOnlineAsync(
      RuzeRazoManager::GetInstance()->GetRoomId(), fixed,
      ToWeakCallback(
          [this, serial](int64_t room_id, int code, const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& members) {
            QLOG_APP(names::kLogFixedMembers) << room_id << members.size() << code;
            // The cache and the list change on the UI thread only.
            PostTask(kThreadUI, ToWeakCallback([this, room_id, code, members, serial] {
                       OnMembersFetched(room_id, code, members, false, 0, serial);
                     }));
          }));
}

void RuzeRazoForm::QueryTempMembers(int64_t offset) {
  nim_ruzerazo::RuzeRazoGetMembersParameters temporary;
  temporary.type_ = nim_ruzerazo::kMemberKindTemporary;
  temporary.timestamp_offset_ = offset;
  temporary.limit_ = names::kOnlinePageSize;
  const uint64_t serial = online_members_.NextQuery();
  nim_ruzerazo::RuzeRazo::GetMembersOnlineAsync(
      RuzeRazoManager::GetInstance()->GetRoomId(), temporary,
      ToWeakCallback(
          [this, offset, serial](int64_t room_id, int code,
                                 const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& members) {
            QLOG_APP(names::kLogTempMembers) << room_id << code;
            PostTask(kThreadUI, ToWeakCallback([this, room_id, code, members, offset, serial] {
                       OnMembersFetched(room_id, code, members, true, offset, serial);
                     }));
          }));
}

void RuzeRazoForm::OnMembersFetched(int64_t room_id, int code,
                                    const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& members,
                                    bool temporary, int64_t asked_offset, uint64_t serial) {
  const bool usable = code == names::kCodeOk && room_id == RuzeRazoManager::GetInstance()->GetRoomId();
  int64_t last_enter_time = 0;
  if (usable) {
    // More than was asked for: every record is still read, and the paging goes on after them.
    if (members.size() > static_cast<size_t>(names::kOnlinePageSize)) {
      QLOG_WAR(names::kLogLongMembersPage) << room_id << members.size();
    }
    for (const auto& info : members) {
      // The page goes on after its last record, whether he is still here or not.
      last_enter_time = info.enter_timetag_;
      // Listed only when said to be here, and not as a member of another room.
      if (info.online_state_ != 1 || (info.room_id_ != 0 && info.room_id_ != room_id)) continue;
      const RoomMember member = RoomMemberFromSdk(info);
      // A member who left since the query was sent stays out: his leave is newer.
      if (member.token.empty() || online_members_.LeftSince(member.token, serial)) continue;
      RuzeRazoManager::GetInstance()->CacheMember(member);
      AddOnlineMember(member);
    }
  }
  const int64_t offset = online_paging::NextOffset(last_enter_time, asked_offset);
  if (!temporary) {
    // The temporary members follow whatever the fixed query answered.
    QueryTempMembers(0);
    return;
  }
  switch (online_paging::NextAfterTempPage(usable, members.size(), static_cast<size_t>(names::kOnlinePageSize),
                                           offset, start_status())) {
    case online_paging::AfterTempPage::kNextPage: QueryTempMembers(offset); break;
    case online_paging::AfterTempPage::kFetchRoomState: FetchRoomInfo(false); break;
    case online_paging::AfterTempPage::kNothing: break;
  }
}

void RuzeRazoForm::AddOnlineMember(const RoomMember& member) {
  online_members_.NoteArrival(member.token);
  const auto index = online_members_.Insert(member);
  if (!index) {
    online_members_.Update(member);
    return;
  }
  // The rows made after it follow their members down; only the new member's row is filled.
  if (online_list_) online_list_->RowInserted(*index);
  UpdateOnlineCount();
}

void RuzeRazoForm::SetUpOnlineList() {
  if (!online_list_) return;
  // A room may hold a thousand members: the list makes the rows in view only, in the members'
  // order as OnlineMembers keeps it.
  online_list_->SetRowFactory(std::make_unique<OnlineMemberRows>(
      online_members_, [this] { return NewMemberRow(RoomMember(), kMemberItemOnline); }));
}

void RuzeRazoForm::RemoveOnlineMember(const std::string& token) {
  if (token.empty()) return;
  online_members_.NoteDeparture(token);
  // The rows show the members as the set holds them: a leave changes the set, the rows follow.
  const auto index = online_members_.Remove(token);
  if (!index) return;
  if (online_list_) online_list_->RowRemoved(*index);
  UpdateOnlineCount();
}

void RuzeRazoForm::RebuildOnlineList() {
  std::vector<std::optional<size_t>> moves;
  if (!online_members_.Rebuild(&moves) || !online_list_) return;
  // Each row made follows its member to his new place and keeps its look; only its marks change.
  online_list_->RowsMoved(moves);
}

void RuzeRazoForm::UpdateOnlineCount() {
  const size_t count = online_members_.size();
  ui::ListBox* waits[kWaitListCount] = {wait_list_, wait_list1_, wait_list2_};
  auto rows = [](ui::ListBox* list) { return list ? list->GetCount() : size_t{0}; };
  QLOG_APP(names::kLogOnlineCount) << count << wait_titles_[0] << rows(waits[0]) << wait_titles_[1] << rows(waits[1])
                                   << wait_titles_[2] << rows(waits[2]);
  if (online_count_) online_count_->SetText(names::kOnlinePrefix + std::to_wstring(count));
}

// ---- Lost links -------------------------------------------------------------------------------

void RuzeRazoForm::OnLinkError(const std::wstring& text) {
  // The IM SDK gave the chat room up and will not enter it again: the voice must not go on
  // alone in a room whose chat, seats and commands are gone.
  if (text == room_session::kLinkDead) {
    PostLinkLostClose(text);
    return;
  }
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

// ---- Messages: the custom-message dispatcher sorts them into the queue -----------------------

void RuzeRazoForm::OnReceiveMsg(int64_t room_id, const nim_ruzerazo::RuzeRazoMessage& msg) {
  messages_.OnReceiveMsg(room_id, msg);
}

void RuzeRazoForm::OnSendMsgResult(int64_t room_id, int code, const nim_ruzerazo::RuzeRazoMessage& msg) {
  messages_.OnSendMsgResult(room_id, code, msg);
}

void RuzeRazoForm::QueueTip(const std::string& text) { message_queue_.Push(room_queue::Tip{text}); }

int64_t RuzeRazoForm::CurrentRoomId() const { return RuzeRazoManager::GetInstance()->GetRoomId(); }

// The SDK's thread asks: read under the context's lock, not the window's own copy.
std::string RuzeRazoForm::LocalToken() const { return AppContext::GetInstance()->GetToken(); }

void RuzeRazoForm::ShowSpeaker(const std::string& token) {
  PostTask(kThreadUI, ToWeakCallback([this, token] { ShowSpeakingByToken(token); }));
}

void RuzeRazoForm::CloseForViolation(const std::wstring& text) { OnRoomForceClosed(text); }

void RuzeRazoForm::AdminChanged(const Json::Value& data, bool set) {
  const std::string admin = JsonString(data, names::kAdminUserIdKey);
  RuzeRazoManager::GetInstance()->FetchAdminList();
  if (admin.empty() || admin != my_token_) return;
  PostTask(kThreadUI, ToWeakCallback([this, set] {
             ShowMsgBox(GetHWND(), set ? names::kAdminSetNotice : names::kAdminRemovedNotice, names::kBoxTitle,
                        names::kBoxYes, L"", nullptr);
           }));
}

void RuzeRazoForm::PostRemoveFromWaitList(const std::string& token) {
  PostTask(kThreadUI, ToWeakCallback([this, token] { RemoveFromWaitList(token); }));
}

void RuzeRazoForm::FetchRoomNotice() { RuzeRazoManager::GetInstance()->FetchRoomNotice(); }

void RuzeRazoForm::PostFetchRoomInfo() {
  PostTask(kThreadUI, ToWeakCallback([this] { FetchRoomInfo(false); }));
}

void RuzeRazoForm::SetCharmTop(bool top) { AppContext::GetInstance()->SetCharmTop(top); }

void RuzeRazoForm::SetRicherTop(bool top) { AppContext::GetInstance()->SetRicherTop(top); }

void RuzeRazoForm::SetRoomPassword(const std::string& password) { SetCurrentRoomPassword(password); }

void RuzeRazoForm::CacheMember(const RoomMember& member) { RuzeRazoManager::GetInstance()->CacheMember(member); }

bool RuzeRazoForm::IsCachedSuperManager(const std::string& token) {
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  return manager->IsMemberCached(token) && IsSuperManagerToken(token);
}
