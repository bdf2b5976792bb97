// room_peer's room-protocol side: the commands that post room commands, send texts, custom
// messages and gifts, and what the "state" event reports of the window's protocol state
// (seats, wait lists, reservations, queue, rows, the own microphone). One place to add what later window state exposes.
#pragma once

#include <json/value.h>

#include <sstream>
#include <string>

class RuzeRazoForm;

namespace room_peer {

// Runs one of the commands below; false when `command` is none of them.
//   cmd CODE [KEY=VALUE...]   a speak command of the current room; KEY one of seatIndex,
//                             seatType, relationIndex, relationToken  -> cmd_sent, cmd_reply
//   window_cmd CODE [KEY=VALUE...]   the same through the window's own sender (a refusal
//                             shows as its toast; no cmd_reply)      -> cmd_sent
//   take TOKEN SEAT           the host's window reserves the free seat SEAT for TOKEN and
//                             accepts him onto it ("03" through its sender) -> cmd_sent
//   text TEXT...              a text message through the program's sender -> text_sent, then
//                             send_result
//   custom TYPE DATA          a custom message {"type":TYPE,"data":DATA} (DATA a JSON object)
//   gift TO_TOKEN GIFT_ID DIAMOND [AMOUNT]   api::Reward to one member    -> gift_reply
//   balance                   the account's diamonds                      -> balance
//   black TOKEN [REASON...]   api::InBlack of the member, as the window sends it
//                             -> black_reply (ok, code, msg)
//   add_host TOKEN            api::AddHost of the user                    -> add_host_reply
//   out_black TOKEN           api::OutBlack of the user                   -> out_black_reply
//   room_password PASSWORD    api::UpdateRuzerazoPassword of the current room -> room_password_reply
//   room_notice TITLE CONTENT WELCOME   api::UpdateRoomNoticeInfo of the current room (one word
//                             each)                                       -> room_notice_reply
bool HandleRoomProtocolCommand(const std::string& command, std::istringstream& in);

// Adds "seats" (host first, then the eight guest seats), "wait_lists", "rows" (the number of
// rows of each message list by its skin name), "row_senders" (each list's rows' sender tokens,
// oldest first), "reservations" (seat index -> token), "queue_waiting" (items not drained yet),
// "self_mic_state", "mic_muted" and "publishing" (the room's engine), and "gift_counts" (the
// gift rows' amount texts, oldest first) to the state fields.
// Each queue item the drain takes is reported as it goes, as "queue_item" (peer_room_form.h).
void AddRoomProtocolState(RuzeRazoForm& form, Json::Value& fields);

}  // namespace room_peer
