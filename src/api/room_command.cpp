/*
 * Turns each room operation into one request to the room host and passes the caller's callback
 * along with it. The speak commands differ only in their code and their extra parameters: each one
 * lists these and hands them to SendSpeakCommand, which lets MakeSpeakCommandRequest set the path
 * and the shared parameters, adds the extras and posts. Opening, closing and reading a room have
 * paths of their own and build their requests themselves. Nothing is returned here, so callers
 * learn the outcome from the callback alone.
 */
#include "api/room_command.h"

#include <initializer_list>
#include <utility>

#include "api/api_client.h"
#include "api/api_constants.h"
#include "api/api_hosts.h"
#include "api/endpoint_send.h"
#include "api/url_path.h"
#include "api/user_token.h"

namespace ap = api_protocol;
namespace param = api_protocol::param;
namespace room_command = api_protocol::room_command;
using api_detail::PostJson;
using api_detail::RequestWithOwnToken;

namespace cmd {

namespace {

using ExtraParams = std::initializer_list<std::pair<const char*, const std::string&>>;

// The extras hold references to the caller's strings, not copies, and the list itself lives only
// until the calling statement ends; both are read before this returns and must not be kept for
// later. `tag` names the calling function and goes to PostJson beside the request, not as a
// parameter of it. A new speak command needs only a code, its extras and a tag.
void SendSpeakCommand(const std::string& room_id, const char* code, ExtraParams extras,
                      const ReplyCallback& callback, const char* tag) {
  ApiRequest request;
  // Comes first so that token, roomId and cmd are added ahead of the extras.
  MakeSpeakCommandRequest(request, room_id, code);
  // An empty value is added like any other, so its key is not left out here; an empty list adds
  // nothing.
  for (const auto& [key, value] : extras) request.AddParam(key, value);
  PostJson(GetRoomHost(), request, callback, tag);
}

}  // namespace

// Only fills the request; sending is left to the caller, here SendSpeakCommand. The path is
// assigned, so one set before is replaced.
void MakeSpeakCommandRequest(ApiRequest& request, const std::string& room_id,
                             const RoomCommandCode& code) {
  request.path = ap::kPathSpeakCommand;
  // The token is looked up for each request, so a command carries the session in force when it is
  // built.
  request.AddParam(param::token, GetUserToken());
  request.AddParam(param::roomId, room_id);
  request.AddParam(param::cmd, code);
}

// The seat goes out as seatIndex, the key SpeakFinished also uses, not as the relationIndex of the
// mute and lock commands.
void LeaveRoom(const std::string& room_id, const std::string& seat_index,
               const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kLeaveRoom, {{param::seatIndex, seat_index}}, callback,
                   "cmd::LeaveRoom");
}

// Sends seatType and relationToken but no relationIndex; SpeakAccept sends that as well.
void SpeakRequest(const std::string& room_id, const std::string& seat_type,
                  const std::string& relation_token, const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kSpeakRequest,
                   {{param::seatType, seat_type}, {param::relationToken, relation_token}}, callback,
                   "cmd::SpeakRequest");
}

void CancelSpeakRequest(const std::string& room_id, const ReplyCallback& callback) {
  // The empty list leaves only token, roomId and cmd, so nothing but the own token tells the
  // service whose request is meant.
  SendSpeakCommand(room_id, room_command::kCancelSpeakRequest, {}, callback,
                   "cmd::CancelSpeakRequest");
}

void SpeakAccept(const std::string& room_id, const std::string& seat_type,
                 const std::string& relation_index, const std::string& relation_token,
                 const ReplyCallback& callback) {
  // The values are plain strings, as in the other commands, so the compiler does not notice
  // swapped arguments; the key beside each value is what fixes its meaning.
  SendSpeakCommand(room_id, room_command::kSpeakAccept,
                   {{param::seatType, seat_type},
                    {param::relationIndex, relation_index},
                    {param::relationToken, relation_token}},
                   callback, "cmd::SpeakAccept");
}

// Unlike SpeakAccept, this sends the relationToken alone.
void SpeakReject(const std::string& room_id, const std::string& relation_token,
                 const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kSpeakReject, {{param::relationToken, relation_token}},
                   callback, "cmd::SpeakReject");
}

// Addresses the seat by relationIndex, with no relationToken; CancelMuteSeat sends the same
// parameter and differs only in its code.
void MuteSeat(const std::string& room_id, const std::string& relation_index,
              const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kMuteSeat, {{param::relationIndex, relation_index}},
                   callback, "cmd::MuteSeat");
}

void CancelMuteSeat(const std::string& room_id, const std::string& relation_index,
                    const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kCancelMuteSeat, {{param::relationIndex, relation_index}},
                   callback, "cmd::CancelMuteSeat");
}

void SpeakByHost(const std::string& room_id, const std::string& relation_index,
                 const std::string& relation_token, const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kSpeakByHost,
                   {{param::relationIndex, relation_index}, {param::relationToken, relation_token}},
                   callback, "cmd::SpeakByHost");
}

// Has the same parameters as SpeakByHost, in the same order; the code alone tells the service
// which of the two is meant.
void SpeakFinishedByHost(const std::string& room_id, const std::string& relation_index,
                         const std::string& relation_token, const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kSpeakFinishedByHost,
                   {{param::relationIndex, relation_index}, {param::relationToken, relation_token}},
                   callback, "cmd::SpeakFinishedByHost");
}

// Takes a seatIndex where SpeakFinishedByHost takes a relationIndex and a relationToken.
void SpeakFinished(const std::string& room_id, const std::string& seat_index,
                   const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kSpeakFinished, {{param::seatIndex, seat_index}},
                   callback, "cmd::SpeakFinished");
}

// Locking and unlocking are two codes over the same relationIndex, not one command with a flag.
void LockSeat(const std::string& room_id, const std::string& relation_index,
              const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kLockSeat, {{param::relationIndex, relation_index}},
                   callback, "cmd::LockSeat");
}

void UnlockSeat(const std::string& room_id, const std::string& relation_index,
                const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kUnlockSeat, {{param::relationIndex, relation_index}},
                   callback, "cmd::UnlockSeat");
}

void UpHostSeat(const std::string& room_id, const std::string& relation_index,
                const std::string& relation_token, const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kUpHostSeat,
                   {{param::relationIndex, relation_index}, {param::relationToken, relation_token}},
                   callback, "cmd::UpHostSeat");
}

// Sends the relationToken only, while UpHostSeat sends the relationIndex as well.
void LeaveHostSeat(const std::string& room_id, const std::string& relation_token,
                   const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kLeaveHostSeat, {{param::relationToken, relation_token}},
                   callback, "cmd::LeaveHostSeat");
}

// Addressed by relationToken, where MuteSeat goes by relationIndex.
void MuteMsg(const std::string& room_id, const std::string& relation_token,
             const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kMuteMsg, {{param::relationToken, relation_token}},
                   callback, "cmd::MuteMsg");
}

void CancelMuteMsg(const std::string& room_id, const std::string& relation_token,
                   const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kCancelMuteMsg, {{param::relationToken, relation_token}},
                   callback, "cmd::CancelMuteMsg");
}

// Like the other two section commands, this carries nothing beyond the token, the room and the
// code.
void ChangeToPrepareSection(const std::string& room_id, const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kChangeToPrepareSection, {}, callback,
                   "cmd::ChangeToPrepareSection");
}

void ChangeToSelectSection(const std::string& room_id, const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kChangeToSelectSection, {}, callback,
                   "cmd::ChangeToSelectSection");
}

// A selection is described by three texts, the relationIndex, the relationToken and a seatIndex;
// CancelSelect takes the same three in the same order.
void Select(const std::string& room_id, const std::string& relation_index,
            const std::string& relation_token, const std::string& seat_index,
            const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kSelect,
                   {{param::relationIndex, relation_index},
                    {param::relationToken, relation_token},
                    {param::seatIndex, seat_index}},
                   callback, "cmd::Select");
}

void CancelSelect(const std::string& room_id, const std::string& relation_index,
                  const std::string& relation_token, const std::string& seat_index,
                  const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kCancelSelect,
                   {{param::relationIndex, relation_index},
                    {param::relationToken, relation_token},
                    {param::seatIndex, seat_index}},
                   callback, "cmd::CancelSelect");
}

void ChangeToPublishSection(const std::string& room_id, const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kChangeToPublishSection, {}, callback,
                   "cmd::ChangeToPublishSection");
}

// Sends no seatIndex, unlike Select.
void Publish(const std::string& room_id, const std::string& relation_index,
             const std::string& relation_token, const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kPublish,
                   {{param::relationIndex, relation_index}, {param::relationToken, relation_token}},
                   callback, "cmd::Publish");
}

// Works by seatType, the key SpeakRequest and SpeakAccept also send, and names no single relation.
void ClearWaitList(const std::string& room_id, const std::string& seat_type,
                   const ReplyCallback& callback) {
  SendSpeakCommand(room_id, room_command::kClearWaitList, {{param::seatType, seat_type}}, callback,
                   "cmd::ClearWaitList");
}

void OpenRuzeRazo(const std::string& room_id, const std::string& room_name, const std::string& tag,
                  const std::string& templet, const ReplyCallback& callback) {
  // The token comes from RequestWithOwnToken, so it is not added again below.
  ApiRequest request = RequestWithOwnToken(ap::kPathOpenRoom);
  request.AddParam(param::roomId, room_id);
  request.AddParam(param::roomName, room_name);
  // The template goes in before the tag although the function takes the tag first; both are
  // strings, so mixing them up would still compile.
  request.AddParam(param::template_, templet);
  request.AddParam(param::tag, tag);
  PostJson(GetRoomHost(), request, callback, "cmd::OpenRuzeRazo");
}

void CloseRoom(const std::string& room_id, const ReplyCallback& callback) {
  // The room id is part of the path here, not a parameter. Encoding keeps it to one segment: "a/b"
  // becomes "a%2Fb".
  ApiRequest request(ap::kPathCloseRoom + EncodePathSegment(room_id));
  request.AddParam(param::token, GetUserToken());
  PostJson(GetRoomHost(), request, callback, "cmd::CloseRoom");
}

void GetRoomInfo(const std::string& room_id, const ReplyCallback& callback) {
  ApiRequest request(ap::kPathRoomInfo + EncodePathSegment(room_id));
  // Goes to ApiClient directly instead of through PostJson, as this is a read without a body; no
  // token parameter is added either.
  ApiClient::GetInstance()->Send(GetRoomHost(), false, request, callback, "cmd::GetRoomInfo");
}

}  // namespace cmd
