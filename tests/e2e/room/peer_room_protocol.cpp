/*
 * Turns the peer's text commands into room actions and describes the window's room state as JSON.
 * A room command goes either straight to the service, whose answer comes back as "cmd_reply", or
 * through the window's own senders, where just the sending is reported here. The remaining
 * commands send chat messages or call the service's api, with the api replies arriving later as
 * events of their own. Commands that need the window look it up each time and report an error when
 * there is none. The state report reads the form and the audio engine and changes neither.
 */
#include "e2e/room/peer_room_protocol.h"

#include <json/reader.h>

#include <functional>
#include <map>

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "api/room_command.h"
#include "peer_events.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "ruzerazo/session/records/room_custom_message.h"
#include "ruzerazo/session/room_message_senders.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/items/msg_item_base.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/room_message_queue.h"
#include "ui/window/windows_manager.h"
#include "voice/audio_service.h"

namespace room_peer {

using talvo_test::Emit;

namespace {

// Kept as the text typed on the command line. An argument left out stays empty: the direct senders
// pass it on as such, while the window route turns its numbers into 0.
struct CommandArgs {
  std::string seat_index, seat_type, relation_index, relation_token;
};

std::string CurrentRoomId() { return std::to_string(RuzeRazoManager::GetInstance()->GetRoomId()); }

// Captures the code by value because the reply may come after PostCommand has returned. "ok" is
// the parser's verdict on the reply; the call's own success flag is just one of its inputs.
ReplyCallback CommandReply(const std::string& code) {
  return [code](bool ok, int, const std::string& reply) {
    Json::Value data;
    std::string mcode, msg;
    Json::Value fields;
    fields["cmd"] = code;
    fields["ok"] = ParseRoomReply(ok, reply, data, false, mcode, msg);
    fields["mcode"] = mcode;
    fields["msg"] = msg;
    Emit("cmd_reply", fields);
  };
}

// Builds a table from command code to sender and runs the one that matches. The lambdas capture
// locals by reference, which holds because the chosen one runs before this method returns; they
// must not be stored or posted. Codes without an entry, such as 12, 15 and 23, end in an error
// event.
void PostCommand(const std::string& code, const CommandArgs& a) {
  const std::string room = CurrentRoomId();
  const ReplyCallback reply = CommandReply(code);
  using Send = std::function<void()>;
  const std::map<std::string, Send> senders = {
      {"00", [&] { cmd::LeaveRoom(room, a.seat_index, reply); }},
      {"01", [&] { cmd::SpeakRequest(room, a.seat_type, a.relation_token, reply); }},
      {"02", [&] { cmd::CancelSpeakRequest(room, reply); }},
      {"03", [&] { cmd::SpeakAccept(room, a.seat_type, a.relation_index, a.relation_token, reply); }},
      {"04", [&] { cmd::SpeakReject(room, a.relation_token, reply); }},
      {"05", [&] { cmd::MuteSeat(room, a.relation_index, reply); }},
      {"06", [&] { cmd::CancelMuteSeat(room, a.relation_index, reply); }},
      {"07", [&] { cmd::SpeakByHost(room, a.relation_index, a.relation_token, reply); }},
      {"08", [&] { cmd::SpeakFinishedByHost(room, a.relation_index, a.relation_token, reply); }},
      {"09", [&] { cmd::SpeakFinished(room, a.seat_index, reply); }},
      {"10", [&] { cmd::LockSeat(room, a.relation_index, reply); }},
      {"11", [&] { cmd::UnlockSeat(room, a.relation_index, reply); }},
      {"13", [&] { cmd::UpHostSeat(room, a.relation_index, a.relation_token, reply); }},
      {"14", [&] { cmd::LeaveHostSeat(room, a.relation_token, reply); }},
      {"16", [&] { cmd::MuteMsg(room, a.relation_token, reply); }},
      {"17", [&] { cmd::CancelMuteMsg(room, a.relation_token, reply); }},
      {"18", [&] { cmd::ChangeToPrepareSection(room, reply); }},
      {"19", [&] { cmd::ChangeToSelectSection(room, reply); }},
      {"20", [&] { cmd::Select(room, a.relation_index, a.relation_token, a.seat_index, reply); }},
      {"21", [&] { cmd::CancelSelect(room, a.relation_index, a.relation_token, a.seat_index, reply); }},
      {"22", [&] { cmd::ChangeToPublishSection(room, reply); }},
      {"24", [&] { cmd::Publish(room, a.relation_index, a.relation_token, reply); }},
      {"25", [&] { cmd::ClearWaitList(room, a.seat_type, reply); }},
  };
  auto sender = senders.find(code);
  if (sender == senders.end()) {
    Json::Value fields;
    fields["what"] = "no sender for command " + code;
    return Emit("error", fields);
  }
  sender->second();
}

void Error(const std::string& what) {
  Json::Value fields;
  fields["what"] = what;
  Emit("error", fields);
}

// KEY=VALUE pairs of a command line; false (and an error event) for anything else.
bool ReadCommandArgs(std::istringstream& in, CommandArgs& args) {
  // Each key points at the field it fills, so storing a value needs no further case distinction,
  // and a repeated key overwrites the earlier value.
  const std::map<std::string, std::string*> keys = {{"seatIndex", &args.seat_index},
                                                    {"seatType", &args.seat_type},
                                                    {"relationIndex", &args.relation_index},
                                                    {"relationToken", &args.relation_token}};
  std::string pair;
  while (in >> pair) {
    // For "seatIndex=3" the sign is at position 9, so the key is "seatIndex" and the value "3".
    // Only the first "=" splits, so a value may contain more of them. Without a sign the substr
    // takes the whole word, which may happen to be a known key; hence the separate test for npos.
    const auto eq = pair.find('=');
    auto key = keys.find(pair.substr(0, eq));
    if (eq == std::string::npos || key == keys.end()) {
      Error("bad argument " + pair);
      return false;
    }
    *key->second = pair.substr(eq + 1);
  }
  return true;
}

RuzeRazoForm* RoomWindow() {
  return dynamic_cast<RuzeRazoForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(RuzeRazoForm::kClassName, RuzeRazoForm::kClassName));
}

// The command through the window's own sender, whose refusal shows as the window's toast.
bool SendThroughWindow(RuzeRazoForm& form, const std::string& code, const CommandArgs& a) {
  // atoi gives 0 for an empty or non-numeric text, so an index left out of the command line
  // addresses index 0 rather than raising an error.
  const int seat_index = std::atoi(a.seat_index.c_str());
  const int seat_type = std::atoi(a.seat_type.c_str());
  const int relation_index = std::atoi(a.relation_index.c_str());
  using Send = std::function<void()>;
  // Covers fewer codes than PostCommand: those with a window sender. As there, the lambdas refer
  // to locals and are run before the return.
  const std::map<std::string, Send> senders = {
      {"01", [&] { form.SendSpeakRequestForSeatType(seat_type); }},
      {"02", [&] { form.SendCancelSpeakRequest(); }},
      {"03", [&] { form.SendSpeakAccept(seat_type, relation_index, a.relation_token); }},
      {"04", [&] { form.SendSpeakReject(a.relation_token); }},
      {"05", [&] { form.SendMuteSeat(relation_index); }},
      {"06", [&] { form.SendCancelMuteSeat(relation_index); }},
      {"07", [&] { form.SendSpeakByHost(relation_index, a.relation_token); }},
      {"08", [&] { form.SendSpeakFinishedByHost(a.relation_index, a.relation_token); }},
      {"09", [&] { form.SendSpeakFinished(seat_index); }},
      {"10", [&] { form.SendLockSeat(relation_index); }},
      {"11", [&] { form.SendUnlockSeat(relation_index); }},
      {"16", [&] { form.SendMuteMsg(a.relation_token); }},
      {"17", [&] { form.SendCancelMuteMsg(a.relation_token); }},
  };
  auto sender = senders.find(code);
  // Emits nothing itself; the caller turns false into the error event.
  if (sender == senders.end()) return false;
  sender->second();
  return true;
}

// Emits `event` with the reply's "ok", "code" and "msg", and its result's `result_key` if named.
ReplyCallback ServiceReply(const std::string& event, const std::string& result_key = "") {
  // Both names are captured by value, as the reply may outlive the call that asked for it. A key
  // the result lacks comes out as null.
  return [event, result_key](bool ok, int, const std::string& reply) {
    Json::Value result;
    std::string code, msg;
    Json::Value fields;
    fields["ok"] = ParseReply(ok, reply, result, false, code, msg);
    fields["code"] = code;
    fields["msg"] = msg;
    if (!result_key.empty()) fields[result_key] = result[result_key];
    Emit(event, fields);
  };
}

// Drops the blanks before the text but keeps those inside it, and gives an empty string when
// nothing is left.
std::string RestOfLine(std::istringstream& in) {
  std::string rest;
  std::getline(in >> std::ws, rest);
  return rest;
}

// A charm of 0 can mean either a hidden charm or a shown one of 0, as a hidden value is replaced
// by 0.
Json::Value SeatJson(const SeatView& seat) {
  Json::Value json;
  json["index"] = seat.index;
  json["kind"] = seat.kind;
  json["state"] = seat.state;
  json["token"] = seat.token;
  json["nickname"] = seat.nickname;
  json["host_muted"] = seat.host_muted;
  json["self_muted"] = seat.self_muted;
  json["selected_index"] = seat.selected_index;
  json["speaking"] = seat.speaking;
  // The blind-date round's marks: its charm and crown, the picture, the selection frame.
  json["charm"] = seat.charm_visible ? seat.shown_charm : 0;
  json["crown"] = seat.crown_shown;
  json["picture"] = nbase::WideToUTF8(seat.picture);
  json["select_frame"] = nbase::WideToUTF8(seat.select_frame);
  json["publish_visible"] = seat.publish_visible;
  return json;
}

}  // namespace

// True means the command was recognised, not that it succeeded: failures are told by an "error"
// event and still return true. False is kept for names not handled here, so a caller can try them
// elsewhere.
bool HandleRoomProtocolCommand(const std::string& command, std::istringstream& in) {
  if (command == "cmd") {
    std::string code;
    in >> code;
    CommandArgs args;
    if (!ReadCommandArgs(in, args)) return true;
    Json::Value fields;
    fields["cmd"] = code;
    // Emitted ahead of the sending, so it precedes "cmd_reply" however soon that comes. It
    // therefore also precedes the error for a code without a sender.
    Emit("cmd_sent", fields);
    PostCommand(code, args);
  } else if (command == "window_cmd") {
    std::string code;
    in >> code;
    CommandArgs args;
    if (!ReadCommandArgs(in, args)) return true;
    RuzeRazoForm* form = RoomWindow();
    if (!form) return Error("no room window"), true;
    // Here the sender is tried first, so an unknown code gives an error and no "cmd_sent".
    if (!SendThroughWindow(*form, code, args)) return Error("no window sender for command " + code), true;
    Json::Value fields;
    fields["cmd"] = code;
    Emit("cmd_sent", fields);
  } else if (command == "take") {
    std::string token;
    int seat_index = -1;
    in >> token >> seat_index;
    RuzeRazoForm* form = RoomWindow();
    if (!form) return Error("no room window"), true;
    const SeatView* seat = form->seats().Guest(seat_index);
    // The seat must exist, be open and have no reservation. The last test refuses a second take of
    // the same seat while the first is still unsettled, when the seat itself may still read as
    // open.
    if (!seat || seat->state != seat_state::kOpen || form->seat_reservations().HasIndex(seat_index)) {
      return Error("seat " + std::to_string(seat_index) + " is not free to take"), true;
    }
    // As the host's window takes a member from a wait list onto the seat he picked: the seat
    // reserved for him until the service's broadcast or the room state settles it.
    form->seat_reservations().Reserve(seat_index, token);
    // The seat's own kind serves as the seat type, so the command line need not name it.
    form->SendSpeakAccept(seat->kind, seat_index, token);
    Json::Value fields;
    fields["cmd"] = "03";
    Emit("cmd_sent", fields);
  } else if (command == "text") {
    const std::string text = RestOfLine(in);
    Json::Value fields;
    fields["text"] = text;
    Emit("text_sent", fields);
    SendRoomTextMessage(text);
  } else if (command == "custom") {
    int type = 0;
    in >> type;
    Json::Value data;
    // The type is read first as a number and the rest of the line is the data, so `custom 5 {"a":
    // 1}` gives type 5 and an object with one key. Arrays and bare values are refused even when
    // they are valid JSON.
    if (!Json::Reader().parse(RestOfLine(in), data) || !data.isObject()) {
      Json::Value fields;
      fields["what"] = "custom DATA is a JSON object";
      Emit("error", fields);
      return true;
    }
    SendRoomCustomMessage(BuildRoomCustomMessage(type, data));
  } else if (command == "gift") {
    // The amount stays "1" when the line ends after the diamond value, because reading at the end
    // of the stream leaves the string untouched.
    std::string to, gift_id, diamond, amount = "1";
    in >> to >> gift_id >> diamond >> amount;
    const RoomInfo room = RuzeRazoManager::GetInstance()->GetRoomInfo();
    api::Reward(room.room_id, to, room.ownerToken, diamond, amount, gift_id, {},
                ServiceReply("gift_reply", "diamond_amount"), false);
  } else if (command == "black") {
    // The ban the window's reason window confirms, sent as the window sends it.
    std::string token;
    in >> token;
    // The token is one word; the reason takes the rest, so it may contain spaces or be empty.
    std::string reason = RestOfLine(in);
    const RoomInfo room = RuzeRazoManager::GetInstance()->GetRoomInfo();
    api::InBlack(room.room_id, token, reason, "-1", std::to_string(room.templet),
                 ServiceReply("black_reply"));
  } else if (command == "out_black") {
    std::string token;
    in >> token;
    api::OutBlack(RuzeRazoManager::GetInstance()->GetRoomInfo().room_id, token,
                  ServiceReply("out_black_reply"));
  } else if (command == "add_host") {
    std::string token;
    in >> token;
    api::AddHost(RuzeRazoManager::GetInstance()->GetRoomInfo().room_id, token,
                 ServiceReply("add_host_reply"));
  } else if (command == "balance") {
    // Has its own callback because the event carries just "ok" and the amount; the code and
    // message are parsed but not reported.
    api::GetAccount([](bool ok, int, const std::string& reply) {
      Json::Value result;
      std::string code, msg;
      Json::Value fields;
      fields["ok"] = ParseReply(ok, reply, result, false, code, msg);
      fields["diamond_amount"] = result["diamond_amount"];
      Emit("balance", fields);
    });
  } else if (command == "room_password") {
    std::string password;
    in >> password;
    api::UpdateRuzerazoPassword(RuzeRazoManager::GetInstance()->GetRoomInfo().room_id, password,
                                ServiceReply("room_password_reply"));
  } else if (command == "room_notice") {
    // Read word by word, so no part can contain a space: "room_notice A B C D" gives title A,
    // content B and welcome C, and D is ignored.
    std::string title, content, welcome;
    in >> title >> content >> welcome;
    api::UpdateRoomNoticeInfo(RuzeRazoManager::GetInstance()->GetRoomInfo().room_id, title, content, welcome,
                              ServiceReply("room_notice_reply"));
  } else {
    return false;
  }
  return true;
}

void AddRoomProtocolState(RuzeRazoForm& form, Json::Value& fields) {
  Json::Value seats(Json::arrayValue);
  // The host comes first, so the guest at place 0 of the guest list is element 1 here. Go by a
  // seat's "index" field, not by its place in the array.
  seats.append(SeatJson(form.seats().host()));
  for (const SeatView& seat : form.seats().guests()) seats.append(SeatJson(seat));
  fields["seats"] = seats;
  // The room state the window applied last: its version and which seats it says are published.
  Json::Value applied(Json::objectValue);
  applied["version"] = form.room_state().version;
  // Set explicitly so that a state without seats reports an empty array instead of null.
  applied["published"] = Json::Value(Json::arrayValue);
  for (const SeatInfo& seat : form.room_state().seatList) applied["published"].append(seat.published == "1");
  fields["applied_state"] = applied;
  Json::Value lists(Json::arrayValue);
  // Reports kWaitListCount entries even when lists are empty, so a list's place in the array is
  // its number.
  for (int i = 0; i < kWaitListCount; ++i) {
    const WaitLists::List& list = form.wait_lists().list(i);
    Json::Value json;
    json["title"] = list.title;
    json["tokens"] = Json::Value(Json::arrayValue);
    for (const RoomMember& member : list.members) json["tokens"].append(member.token);
    lists.append(json);
  }
  fields["wait_lists"] = lists;
  Json::Value rows(Json::objectValue), senders(Json::objectValue);
  for (const wchar_t* name : {L"msg_list_all", L"msg_list_reward", L"msg_list_jinchu", L"msg_list_chat"}) {
    auto* list = dynamic_cast<ui::ListBox*>(form.FindControl(name));
    const std::string key = nbase::WideToUTF8(name);
    // A list the window lacks counts as 0 rows with an empty sender array, so the keys are the
    // same in each report.
    rows[key] = list ? static_cast<Json::UInt64>(list->GetCount()) : 0u;
    senders[key] = Json::Value(Json::arrayValue);
    for (size_t i = 0; list && i < list->GetCount(); ++i) {
      auto* row = dynamic_cast<MsgItemBase*>(list->GetItemAt(i));
      // A row of another type adds an empty string instead of being skipped, which keeps the
      // senders in step with the rows and their count.
      senders[key].append(row ? row->sender_token() : "");
    }
  }
  fields["rows"] = rows;
  fields["row_senders"] = senders;
  // The gift rows' amounts as drawn ("x10", "x3 组  x10"), oldest first.
  Json::Value gift_counts(Json::arrayValue);
  if (auto* list = dynamic_cast<ui::ListBox*>(form.FindControl(L"msg_list_reward"))) {
    for (size_t i = 0; i < list->GetCount(); ++i) {
      auto* row = dynamic_cast<ui::Box*>(list->GetItemAt(i));
      auto* count = row ? dynamic_cast<ui::Label*>(row->FindSubControl(L"count")) : nullptr;
      // Likewise an empty string for a row without the label, so that position i is still row i.
      gift_counts.append(count ? count->GetUTF8Text() : "");
    }
  }
  fields["gift_counts"] = gift_counts;
  Json::Value reservations(Json::objectValue);
  for (const auto& [index, token] : form.seat_reservations().reservations()) {
    // JSON object keys are strings, so the seat index is written as text: seat 3 appears under
    // "3".
    reservations[std::to_string(index)] = token;
  }
  fields["reservations"] = reservations;
  fields["queue_waiting"] = static_cast<Json::UInt64>(form.message_queue().size());
  fields["self_mic_state"] = form.self_mic_state();
  // The blind-date round: section, countdown (seconds and as shown), the section button, the
  // round charm by token with the highest of each gender.
  fields["section"] = form.seats().section();
  fields["countdown"] = form.select_countdown();
  const auto* timer = dynamic_cast<ui::Label*>(form.FindControl(L"lb_select_timer"));
  // Empty while the label is hidden, so a text left over from an earlier countdown is not
  // reported.
  fields["countdown_text"] = timer && timer->IsVisible() ? timer->GetUTF8Text() : "";
  const ui::Control* start = form.FindControl(L"btn_start");
  // False also when the button is not found, so false alone does not prove that it is shown
  // disabled.
  fields["start_enabled"] = start && start->IsEnabled();
  Json::Value charms(Json::objectValue);
  for (const SeatView& seat : form.seats().guests()) {
    // A guest without a record is left out, which keeps "no record" distinct from a charm of 0.
    if (const RoomMember* record = form.round_charms().Find(seat.token)) charms[seat.token] = record->charm;
  }
  fields["round_charms"] = charms;
  fields["max_male_charm"] = form.round_charms().max_male();
  fields["max_female_charm"] = form.round_charms().max_female();
  // Without an engine both keys are absent rather than false, so a reader should check that they
  // are there before relying on them.
  if (IAudioService* engine = RuzeRazoManager::GetInstance()->GetAudioService()) {
    fields["mic_muted"] = engine->IsMicMuted();
    fields["publishing"] = engine->IsPublishing();
  }
}

}  // namespace room_peer
