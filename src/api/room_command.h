// The room-command API: speak commands (one path, a two-character "cmd" code and a few
// extra texts) and the room calls open, close and read. Every request goes to the room host
// and is answered in the room envelope (read it with ParseRoomReply).
#pragma once

#include <string>

#include "api/api_request.h"
#include "api/reply_callback.h"

// A two-character command code; the codes are api_protocol::room_command::k...
using RoomCommandCode = std::string;

namespace cmd {

// Path of the speak commands with "token" (own), "roomId" and "cmd", in this order.
void MakeSpeakCommandRequest(ApiRequest& request, const std::string& room_id,
                             const RoomCommandCode& code);

void LeaveRoom(const std::string& room_id, const std::string& seat_index,
               const ReplyCallback& callback);
void SpeakRequest(const std::string& room_id, const std::string& seat_type,
                  const std::string& relation_token, const ReplyCallback& callback);
void CancelSpeakRequest(const std::string& room_id, const ReplyCallback& callback);
void SpeakAccept(const std::string& room_id, const std::string& seat_type,
                 const std::string& relation_index, const std::string& relation_token,
                 const ReplyCallback& callback);
void SpeakReject(const std::string& room_id, const std::string& relation_token,
                 const ReplyCallback& callback);
void MuteSeat(const std::string& room_id, const std::string& relation_index,
              const ReplyCallback& callback);
void CancelMuteSeat(const std::string& room_id, const std::string& relation_index,
                    const ReplyCallback& callback);
void SpeakByHost(const std::string& room_id, const std::string& relation_index,
                 const std::string& relation_token, const ReplyCallback& callback);
void SpeakFinishedByHost(const std::string& room_id, const std::string& relation_index,
                         const std::string& relation_token, const ReplyCallback& callback);
void SpeakFinished(const std::string& room_id, const std::string& seat_index,
                   const ReplyCallback& callback);
void LockSeat(const std::string& room_id, const std::string& relation_index,
              const ReplyCallback& callback);
void UnlockSeat(const std::string& room_id, const std::string& relation_index,
                const ReplyCallback& callback);
void UpHostSeat(const std::string& room_id, const std::string& relation_index,
                const std::string& relation_token, const ReplyCallback& callback);
void LeaveHostSeat(const std::string& room_id, const std::string& relation_token,
                   const ReplyCallback& callback);
void MuteMsg(const std::string& room_id, const std::string& relation_token,
             const ReplyCallback& callback);
void CancelMuteMsg(const std::string& room_id, const std::string& relation_token,
                   const ReplyCallback& callback);
void ChangeToPrepareSection(const std::string& room_id, const ReplyCallback& callback);
void ChangeToSelectSection(const std::string& room_id, const ReplyCallback& callback);
void Select(const std::string& room_id, const std::string& relation_index,
            const std::string& relation_token, const std::string& seat_index,
            const ReplyCallback& callback);
void CancelSelect(const std::string& room_id, const std::string& relation_index,
                  const std::string& relation_token, const std::string& seat_index,
                  const ReplyCallback& callback);
void ChangeToPublishSection(const std::string& room_id, const ReplyCallback& callback);
void Publish(const std::string& room_id, const std::string& relation_index,
             const std::string& relation_token, const ReplyCallback& callback);
void ClearWaitList(const std::string& room_id, const std::string& seat_type,
                   const ReplyCallback& callback);

// POST "/room/api/v1/info/open" with "token", "roomId", "roomName", "template", "tag".
void OpenRuzeRazo(const std::string& room_id, const std::string& room_name,
                  const std::string& tag, const std::string& templet,
                  const ReplyCallback& callback);
// POST "/room/api/v1/close/<room id>" with "token". The room id is percent-encoded.
void CloseRoom(const std::string& room_id, const ReplyCallback& callback);
// GET "/room/api/v1/info/<room id>", no body. The room id is percent-encoded.
void GetRoomInfo(const std::string& room_id, const ReplyCallback& callback);

}  // namespace cmd
