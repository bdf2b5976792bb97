// The room commands the window sends. None changes the seats by itself: the service's broadcast
// moves the users in every window, this one included. A refused or failed command makes the
// window fetch the whole room state again, so the seats shown never drift from the service's.
// Replies arrive on the transport's thread; whatever touches the window is posted to the UI
// thread, bound weakly to the window.
#include <string>

#include "api/api_constants.h"
#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "api/room_command.h"
#include "api/toast.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"
#include "ruzerazo/window/room_template_numbers.h"

namespace names = room_form_names;

namespace {

// The guard seats of a radio room, in the order a host change empties them.
constexpr int kGuardSeatsCleared[] = {1, 2, 3, 0};

// The shared tail comes after the command's log name; callers then stream ok, code and the masked
// reply, in that order.
std::wstring ReplyLogLine(const wchar_t* log_name) {
  return std::wstring(log_name) + names::kLogCommandReplyTail;
}

}  // namespace

// The common check for room command replies: true lets the caller go on to its next step, false
// means the room state fetch has already been posted, so callers need no recovery of their own. It
// runs on the thread the reply came on and touches no control itself.
bool RuzeRazoForm::CheckCommandReply(const wchar_t* log_name, bool ok, int code, const std::string& reply) {
  // Logged before the reply is judged, so refusals leave a line too, and masked first because a
  // raw reply may carry secrets.
  QLOG_APP(ReplyLogLine(log_name)) << ok << code << MaskSecretsInReply(reply);
  Json::Value data;
  std::string mcode;
  std::string msg;
  // The parsed data, code and message are required outputs, but only the verdict is used here.
  if (ParseRoomReply(ok, reply, data, true, mcode, msg)) return true;
  PostTask(kThreadUI, ToWeakCallback([this] { FetchRoomInfo(false); }));
  return false;
}

// The reply handler for commands with nothing to do after success: the verdict is dropped, since
// CheckCommandReply has already logged and posted the fetch. The lambda keeps the log name as a
// bare pointer, so pass a constant that outlives the request, never a temporary string's buffer.
ReplyCallback RuzeRazoForm::CommandReply(const wchar_t* log_name) {
  return ToWeakCallback([this, log_name](bool ok, int code, const std::string& reply) {
    CheckCommandReply(log_name, ok, code, reply);
  });
}

// ---- Wait list and seats ------------------------------------------------------------------------

void RuzeRazoForm::SendSpeakRequest() { SendSpeakRequestForSeatType(GetRequestSeatType()); }

// The host's token is read at the moment of sending, so the request names whoever holds the host
// seat then.
void RuzeRazoForm::SendSpeakRequestForSeatType(int seat_type) {
  cmd::SpeakRequest(room_info_.GetRoomIdString(), std::to_string(seat_type), GetHostToken(),
                    CommandReply(names::kSendSpeakRequest));
}

void RuzeRazoForm::SendCancelSpeakRequest() {
  cmd::CancelSpeakRequest(room_info_.GetRoomIdString(), CommandReply(names::kSendCancelSpeakRequest));
}

// Type and index are both plain ints and go out as decimal text: swapped arguments would compile
// and name the wrong seat.
void RuzeRazoForm::SendSpeakAccept(int seat_type, int seat_index, const std::string& token) {
  cmd::SpeakAccept(room_info_.GetRoomIdString(), std::to_string(seat_type), std::to_string(seat_index), token,
                   CommandReply(names::kSendSpeakAccept));
}

void RuzeRazoForm::SendSpeakReject(const std::string& token) {
  cmd::SpeakReject(room_info_.GetRoomIdString(), token, CommandReply(names::kSendSpeakReject));
}

void RuzeRazoForm::SendMuteSeat(int seat_index) {
  cmd::MuteSeat(room_info_.GetRoomIdString(), std::to_string(seat_index), CommandReply(names::kSendMuteSeat));
}

void RuzeRazoForm::SendCancelMuteSeat(int seat_index) {
  cmd::CancelMuteSeat(room_info_.GetRoomIdString(), std::to_string(seat_index),
                      CommandReply(names::kSendCancelMuteSeat));
}

void RuzeRazoForm::SendSpeakByHost(int seat_index, const std::string& token) {
  cmd::SpeakByHost(room_info_.GetRoomIdString(), std::to_string(seat_index), token,
                   CommandReply(names::kSendSpeakByHost));
}

// Takes the index as text, the form KickSeatText returns; TakeDownLeavingMember converts its own
// index first.
void RuzeRazoForm::SendSpeakFinishedByHost(const std::string& seat_index_text, const std::string& token) {
  cmd::SpeakFinishedByHost(room_info_.GetRoomIdString(), seat_index_text, token,
                           CommandReply(names::kSendSpeakFinishedByHost));
}

// Also the first half of a guest's move to the host seat: with pending_host_seat_ set, the reply
// leads into ContinueToHostSeat.
void RuzeRazoForm::SendSpeakFinished(int seat_index) {
  cmd::SpeakFinished(room_info_.GetRoomIdString(), std::to_string(seat_index),
                     ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                       // The result is ignored on purpose. After a refusal two tasks are posted,
                       // the room state fetch first and the move to the host seat second.
                       CheckCommandReply(names::kSendSpeakFinished, ok, code, reply);
                       // Refused or not, a user leaving for the host seat goes on to it.
                       PostTask(kThreadUI, ToWeakCallback([this] { ContinueToHostSeat(); }));
                     }));
}

// Runs after every SendSpeakFinished reply, so without a pending move it must do nothing.
void RuzeRazoForm::ContinueToHostSeat() {
  if (!pending_host_seat_) return;
  // The board is read now, not when the move was asked: if the user already sits on the host seat
  // by this time, the command sent is the one that leaves it.
  if (seats_.host().HasUser(my_token_)) {
    SendLeaveHostSeat(my_token_);
  } else {
    SendUpHostSeat(kHostSeatIndex, my_token_);
  }
  // Cleared whichever command was chosen, even if SendUpHostSeat stopped at its toast; left set,
  // the next ordinary step down from a guest seat would start another move.
  pending_host_seat_ = false;
}

void RuzeRazoForm::SendLockSeat(int seat_index) {
  cmd::LockSeat(room_info_.GetRoomIdString(), std::to_string(seat_index), CommandReply(names::kSendLockSeat));
}

void RuzeRazoForm::SendUnlockSeat(int seat_index) {
  cmd::UnlockSeat(room_info_.GetRoomIdString(), std::to_string(seat_index), CommandReply(names::kSendUnlockSeat));
}

// ---- Host seat ----------------------------------------------------------------------------------

void RuzeRazoForm::SendUpHostSeat(int seat_index, const std::string& token) {
  // A user missing from the member cache is turned away here with a toast: no command goes out and
  // no room state is fetched.
  if (!RuzeRazoManager::GetInstance()->IsMemberCached(token)) {
    PostToast(names::kNotInRoomForHostSeat);
    return;
  }
  cmd::UpHostSeat(room_info_.GetRoomIdString(), std::to_string(seat_index), token,
                  ToWeakCallback([this, token](bool ok, int code, const std::string& reply) {
                    // Taking the host seat is two requests in a row; a refused first one ends the
                    // chain, so the host is not changed for a user who did not get the seat.
                    if (!CheckCommandReply(names::kSendUpHostSeat, ok, code, reply)) return;
                    PostTask(kThreadUI, ToWeakCallback([this, token] { RequestChangeHost(token); }));
                  }));
}

// The mirror of SendUpHostSeat: the same two steps, with the host change sent only once leaving
// was accepted.
void RuzeRazoForm::SendLeaveHostSeat(const std::string& token) {
  cmd::LeaveHostSeat(room_info_.GetRoomIdString(), token,
                     ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                       if (!CheckCommandReply(names::kSendLeaveHostSeat, ok, code, reply)) return;
                       // The empty token says that nobody follows as host.
                       PostTask(kThreadUI, ToWeakCallback([this] { RequestChangeHost(""); }));
                     }));
}

// The second step of both taking and leaving the host seat. Call it on the UI thread, since it
// clears seats on the board before sending.
void RuzeRazoForm::RequestChangeHost(const std::string& token) {
  // Guard seats belong to a host: a host change empties them at once.
  if (room_info_.templet == room_template::kRadio) {
    // The seats are cleared without waiting for the reply below; an index the board does not have
    // yields null and is skipped.
    for (int index : kGuardSeatsCleared) {
      if (SeatView* seat = seats_.Guest(index)) dispatcher_.ClearSeat(*seat);
    }
  }
  // This reply is only logged: it does not pass through CheckCommandReply.
  api::ChangeHost(room_info_.room_id, token, ToWeakCallback([](bool ok, int code, const std::string& reply) {
                    QLOG_APP(ReplyLogLine(names::kSendChangeHost)) << ok << code << MaskSecretsInReply(reply);
                  }));
}

// ---- Chat mute ----------------------------------------------------------------------------------

void RuzeRazoForm::SendMuteMsg(const std::string& token) {
  cmd::MuteMsg(room_info_.GetRoomIdString(), token,
               ToWeakCallback([this, token](bool ok, int code, const std::string& reply) {
                 // A refused mute leaves the wait lists as they are.
                 if (!CheckCommandReply(names::kSendMuteMsg, ok, code, reply)) return;
                 // A user whose messages are muted also leaves the wait lists.
                 PostTask(kThreadUI, ToWeakCallback([this, token] {
                            // The lists are redrawn only if the user was waiting in one.
                            if (wait_lists_.Remove(token)) WaitListsChanged();
                          }));
               }));
}

// Lifting the mute does not put the user back on a wait list; he has to ask again.
void RuzeRazoForm::SendCancelMuteMsg(const std::string& token) {
  cmd::CancelMuteMsg(room_info_.GetRoomIdString(), token, CommandReply(names::kSendCancelMuteMsg));
}

// ---- Blind date ---------------------------------------------------------------------------------

void RuzeRazoForm::SendChangeToPrepareSection() {
  cmd::ChangeToPrepareSection(room_info_.GetRoomIdString(), CommandReply(names::kSendChangeToPrepareSection));
}

void RuzeRazoForm::SendChangeToSelectSection() {
  cmd::ChangeToSelectSection(room_info_.GetRoomIdString(), CommandReply(names::kSendChangeToSelectSection));
}

void RuzeRazoForm::SendChangeToPublishSection() {
  cmd::ChangeToPublishSection(room_info_.GetRoomIdString(), CommandReply(names::kSendChangeToPublishSection));
}

// The argument order turns round here: the own seat comes first in this method but last in the
// command. With own seat 2 and target seat 5, the command carries "5", the target's token, then
// "2".
void RuzeRazoForm::SelectLove(int own_seat_index, int target_seat_index, const std::string& target_token) {
  cmd::Select(room_info_.GetRoomIdString(), std::to_string(target_seat_index), target_token,
              std::to_string(own_seat_index), CommandReply(names::kSendSelectLove));
}

// Same turned order as SelectLove: target seat, target token, own seat.
void RuzeRazoForm::CancelSelectLove(int own_seat_index, int target_seat_index, const std::string& target_token) {
  cmd::CancelSelect(room_info_.GetRoomIdString(), std::to_string(target_seat_index), target_token,
                    std::to_string(own_seat_index), CommandReply(names::kSendCancelSelectLove));
}

void RuzeRazoForm::PublishSelectResult(int seat_index, const std::string& token) {
  cmd::Publish(room_info_.GetRoomIdString(), std::to_string(seat_index), token,
               CommandReply(names::kSendPublishSelectResult));
}
