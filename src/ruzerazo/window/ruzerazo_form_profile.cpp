// The user card from the room window: the member's live state from the IM chat room, the
// viewer's rights on him, and what each of the card's actions does here.
#include "api/toast.h"
#include "app/log/log.h"
#include "app/threads.h"
#include "im/session/session_manager.h"
#include "im/social/user_profile_form.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "platform/nim/wrapper/nim_ruzerazo.h"
#include "ruzerazo/session/room_member_readers.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"

namespace {

namespace profile_names = room_form_names;

constexpr wchar_t kMemberGone[] = L"该用户已离开房间";
constexpr wchar_t kLogProfileAsked[] = L"RuzeRazoForm::QueryMemberForProfile: the member's card asked for";
constexpr wchar_t kLogProfileQuery[] = L"QueryMemberForProfile: room {0} code {1} members {2}";
constexpr int64_t kChatDelayUs = 1'000'000;
constexpr int kDispatchTemplate = 1;

}  // namespace

// First of three steps to the card: it asks the IM chat room for the member's live record,
// OnProfileMemberFetched reads the answer, and ShowUserProfile opens the card. An empty token asks
// nothing, and an answer with any code but kCodeOk ends here, so no card opens.
void RuzeRazoForm::QueryMemberForProfile(const std::string& token) {
  if (token.empty()) return;
  QLOG_APP(kLogProfileAsked);
  nim_ruzerazo::RuzeRazo::GetMembersByIdsOnlineAsync(
      RuzeRazoManager::GetInstance()->GetRoomId(), {token},
      ToWeakCallback([this, token](int64_t room_id, int code,
                                   const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& members) {
        QLOG_APP(kLogProfileQuery) << room_id << code << members.size();
        if (code != profile_names::kCodeOk) return;
        OnProfileMemberFetched(room_id, token, members);
      }));
}

// Reduces the answer to two flags, online and muted, and passes them to the UI thread. With no
// record for the token both stay false and the card still opens, showing the member as offline.
void RuzeRazoForm::OnProfileMemberFetched(int64_t room_id, const std::string& token,
                                          const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& members) {
  // The user may have changed rooms while the query ran; an answer for the earlier room is
  // dropped.
  if (room_id != RuzeRazoManager::GetInstance()->GetRoomId()) return;
  // Only the record of the member asked for counts: an answer naming another says nothing of him.
  bool online = false;
  bool muted = false;
  if (auto info = RecordAnswering(room_id, members, token)) {
    online = info->online_state_ == 1;
    muted = info->temp_mute_;
  }
  // Only the token and flags travel; seats and rights are read when the task runs, so they are
  // current when the card opens.
  PostTask(kThreadUI, ToWeakCallback([this, token, muted, online] { ShowUserProfile(token, muted, online); }));
}

// Gathers who the viewer is, who the member is and where he sits, and leaves the decision to
// ProfileRights. Computed anew for each card, since roles and seats change.
int RuzeRazoForm::GetProfileRights(const std::string& token) {
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  ProfileRightsInput in;
  in.self = token == AppContext::GetInstance()->GetToken();
  in.viewer_owner = IsOwner();
  in.viewer_admin = IsSelfAdmin();
  in.viewer_on_host_seat = manager->IsSelfHost();
  in.member_owner = token == room_info_.GetOwnerToken();
  in.member_admin = manager->IsAdmin(token);
  in.member_host = IsHost(token);
  in.member_on_guest_seat = IsOnSeat(token);
  in.dispatch_room = room_info_.templet == kDispatchTemplate;
  return ProfileRights(in);
}

void RuzeRazoForm::ShowUserProfile(const std::string& token, bool text_muted, bool online) {
  if (token.empty()) return;
  const SeatView* seat = seats_.FindByToken(token);
  UserProfileForm::Member member;
  member.online = online;
  member.rights = GetProfileRights(token);
  member.token = token;
  member.text_muted = text_muted;
  // A member without a seat has no SeatView, and then counts as not muted by the host.
  member.seat_muted = seat && seat->host_muted;
  member.seated = IsHost(token) || IsOnSeat(token);
  member.on_seat = RuzeRazoManager::GetInstance()->IsOnSeat(token);
  member.self_host = RuzeRazoManager::GetInstance()->IsSelfHost();
  // Two conditions must hold: the viewer is room owner, admin or host, and the member passes
  // IsOnSeat. An admin viewing a member off the seats gets false.
  member.seat_lockable = (RuzeRazoManager::GetInstance()->IsRoomOwner() ||
                          RuzeRazoManager::GetInstance()->IsAdmin(my_token_) || IsHost(my_token_)) &&
                         IsOnSeat(token);
  UserProfileForm::Show(GetHWND(), member, ToWeakCallback([this](ui::EventArgs* e) { return OnProfileAction(e); }));
}

// Dispatches on the name of the clicked control, with the card itself carried in wParam. False
// means the card or sender was absent; an unknown name does nothing but still returns true.
bool RuzeRazoForm::OnProfileAction(ui::EventArgs* args) {
  auto* card = args ? reinterpret_cast<UserProfileForm*>(args->wParam) : nullptr;
  if (!card || !args->pSender) return false;
  const std::string action = nbase::WideToUTF8(args->pSender->GetName());
  // A copy, so token, which refers into it, stays valid whatever happens to the card during the
  // action.
  const UserProfileForm::Member member = card->member();
  const std::string& token = member.token;
  // Looked up again at the click, as the member may have moved or left since the card opened; null
  // makes the seat actions do nothing.
  const SeatView* seat = seats_.FindByToken(token);
  if (action == "mute_voice") {
    // The direction follows the mute flag the card was opened with, while the index is the seat's
    // present one.
    if (seat && member.seat_muted) SendCancelMuteSeat(seat->index);
    if (seat && !member.seat_muted) SendMuteSeat(seat->index);
  } else if (action == "let_down_seat") {
    if (seat) TakeDownSeat(seat, true);
  } else if (action == "lock_seat") {
    // Unlike the mute, this toggle goes by the seat's present state.
    if (seat && seat->state == seat_state::kLocked) {
      SendUnlockSeat(seat->index);
    } else if (seat) {
      LockSeat(seat);
    }
  } else if (action == "mute_words" || action == "kick_out") {
    // Both need the member in the room; online is as it was when the card was opened.
    if (!member.online) {
      PostToast(kMemberGone);
    } else if (action == "mute_words") {
      MuteWords(token, member.text_muted);
    } else {
      KickOut(token, true, "kick_out");
    }
  } else if (action == "black") {
    ShowInBlackDetailForm(token);
  } else if (action == "reward") {
    ShowDaShangForm(token);
  } else if (action == "chat") {
    // Built before the delay, while the card is at hand. The task captures neither card nor
    // window, so it depends on neither still existing when it runs.
    const SessionPeerInfo peer{token, card->GetNickname(), card->GetAvatar()};
    PostDelayedTask(kThreadUI, [peer] { OpenPrivateChat(peer); }, kChatDelayUs);
  } else if (action == "xiamai") {
    if (seat && seat->occupied()) {
      // A negative index is the host seat, which is left by its own command; a guest seat, say
      // index 3, sends SendSpeakFinished(3).
      if (seat->index < 0) {
        SendLeaveHostSeat(my_token_);
      } else {
        SendSpeakFinished(seat->index);
      }
    }
  }
  return true;
}

void RuzeRazoForm::OpenPrivateChat(const SessionPeerInfo& peer) {
  session::SessionManager::GetInstance()->OpenSessionBox(nim::kNIMSessionTypeP2P, false, peer);
}
