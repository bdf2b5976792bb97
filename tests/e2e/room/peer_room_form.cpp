/*
 * Wraps the program's room window so that its callbacks are also reported as events. Most
 * overrides copy their arguments into JSON, emit the event and then call the base method, so the
 * event precedes the window's own handling. Room commands are the exception: their event is posted
 * to the UI thread after the base call, to come out once the command is applied. Queue items are
 * reported before they are handled, and the gift banner is looked at afterwards.
 */
#include "e2e/room/peer_room_form.h"

#include "app/threads.h"
#include "common/json/json_read.h"
#include "e2e/room/peer_gift_banner.h"
#include "peer_events.h"
#include "platform/base/string_util.h"

namespace room_peer {

using talvo_test::Emit;

namespace {

// Reports just the first target, and an empty string when the notification names none.
Json::Value NotificationFields(const nim_ruzerazo::RuzeRazoNotification& notification) {
  Json::Value fields;
  fields["id"] = notification.id_;
  fields["operator"] = notification.operator_id_;
  fields["operator_nick"] = notification.operator_nick_;
  fields["target"] = notification.target_ids_.empty() ? "" : notification.target_ids_.front();
  fields["ext"] = notification.ext_;
  return fields;
}

// The room id is written as text because it is a 64-bit number, which a JSON reader that keeps
// numbers as doubles could round.
Json::Value MessageFields(int64_t room_id, const nim_ruzerazo::RuzeRazoMessage& msg) {
  Json::Value fields;
  fields["room_id"] = std::to_string(room_id);
  fields["type"] = msg.msg_type_;
  fields["attach"] = msg.msg_attach_;
  fields["from"] = msg.from_id_;
  fields["from_nick"] = msg.from_nick_;
  fields["ext"] = msg.ext_;
  // The custom type, read as the dispatcher reads it (0 when there is none).
  Json::Value envelope;
  // The key is absent for other message types and for an attachment that is not a JSON object. An
  // envelope {"type": 5} gives 5, while {"type": "5"} gives 0, since a string is not an int. The
  // lookup by name needs an object, so the parse has to be tested first.
  if (msg.msg_type_ == nim_ruzerazo::kMsgTypeCustom && ParseJsonObject(msg.msg_attach_, envelope)) {
    fields["custom_type"] = envelope["type"].isInt() ? envelope["type"].asInt() : 0;
  }
  return fields;
}

// What a queue item is about: its kind, its sender ("from") and, where it has one, whom it
// concerns ("to") and its text or code.
Json::Value QueueItemFields(const RoomQueueItem& item) {
  using namespace room_queue;
  Json::Value fields;
  fields["kind"] = static_cast<int>(KindOf(item));
  // The named lambdas match their own types exactly and so win over the generic one at the end,
  // which takes the remaining kinds. Those must have a `data` member: a new kind without one fails
  // to compile until it gets a lambda of its own.
  std::visit(QueueItemVisitor{
                 [&](const TextMessage& text) {
                   fields["from"] = text.message.from_id_;
                   fields["text"] = text.message.msg_attach_;
                 },
                 [&](const Gift& gift) {
                   fields["from"] = gift.gift.boss_token;
                   fields["to"] = gift.gift.user_token;
                   fields["gift_id"] = gift.gift.gift_id;
                   fields["count"] = gift.gift.count;
                 },
                 [&](const CommandNotice& notice) {
                   fields["from"] = notice.command.token;
                   fields["text"] = notice.command.cmd;
                 },
                 [&](const BlindDateResult& result) {
                   fields["from"] = result.command.token;
                   fields["to"] = result.command.selectToken;
                   fields["text"] = result.command.cmd;
                 },
                 [&](const MemberInOut& member) {
                   fields["from"] = member.notification.operator_id_;
                   fields["text"] = std::to_string(member.notification.id_);
                 },
                 [&](const Emotion& emotion) { fields["from"] = emotion.emotion.token; },
                 [&](const Tip& tip) { fields["text"] = tip.text; },
                 [&](const ImImage& image) { fields["from"] = image.message.from_id_; },
                 [&](const auto& data_item) { fields["data"] = data_item.data; },
             },
             item);
  return fields;
}

}  // namespace

// The event goes out before the base class destructor runs, so it marks the start of the teardown,
// not its end.
PeerRoomForm::~PeerRoomForm() { Emit("window_destroyed"); }

void PeerRoomForm::OnRuzeRazoOpened() {
  Emit("opened");
  RuzeRazoForm::OnRuzeRazoOpened();
}

void PeerRoomForm::OnOpenRuzeRazoError(const std::wstring& text) {
  Json::Value fields;
  fields["text"] = nbase::WideToUTF8(text);
  Emit("open_error", fields);
  RuzeRazoForm::OnOpenRuzeRazoError(text);
}

// Emits on each call whatever the step is. The step is not among the fields, so a listener can go
// by the code alone.
void PeerRoomForm::OnEnter(int64_t room_id, NIMRuzeRazoEnterStep step, int code,
                           const nim_ruzerazo::RuzeRazoInfo& info,
                           const nim_ruzerazo::RuzeRazoMemberInfo& my_info) {
  Json::Value fields;
  fields["room_id"] = std::to_string(room_id);
  fields["code"] = code;
  Emit("enter", fields);
  RuzeRazoForm::OnEnter(room_id, step, code, info, my_info);
}

void PeerRoomForm::OnExit(NIMRuzeRazoExitReason reason, const std::wstring& text) {
  Json::Value fields;
  fields["reason"] = static_cast<int>(reason);
  fields["text"] = nbase::WideToUTF8(text);
  Emit("exit", fields);
  RuzeRazoForm::OnExit(reason, text);
}

void PeerRoomForm::OnMemberIn(const nim_ruzerazo::RuzeRazoNotification& notification) {
  Emit("member_in", NotificationFields(notification));
  RuzeRazoForm::OnMemberIn(notification);
}

void PeerRoomForm::OnMemberOut(const nim_ruzerazo::RuzeRazoNotification& notification) {
  Emit("member_out", NotificationFields(notification));
  RuzeRazoForm::OnMemberOut(notification);
}

void PeerRoomForm::OnLinkError(const std::wstring& text) {
  Json::Value fields;
  fields["text"] = nbase::WideToUTF8(text);
  Emit("link_error", fields);
  RuzeRazoForm::OnLinkError(text);
}

void PeerRoomForm::OnReceiveMsg(int64_t room_id, const nim_ruzerazo::RuzeRazoMessage& msg) {
  Emit("msg", MessageFields(room_id, msg));
  RuzeRazoForm::OnReceiveMsg(room_id, msg);
}

// The same fields as a received message, plus the code, so a listener can match the two by their
// content.
void PeerRoomForm::OnSendMsgResult(int64_t room_id, int code, const nim_ruzerazo::RuzeRazoMessage& msg) {
  Json::Value fields = MessageFields(room_id, msg);
  fields["code"] = code;
  Emit("send_result", fields);
  RuzeRazoForm::OnSendMsgResult(room_id, code, msg);
}

void PeerRoomForm::OnRoomCommand(const nim_ruzerazo::RuzeRazoNotification& notification) {
  // Whatever the extension holds, faulty ones included: an object, or an empty one.
  Json::Value fields(Json::objectValue);
  // Starts over with an empty object when parsing fails, so nothing half-read reaches the event
  // and the assignment by name below has an object to work on.
  if (!ParseJsonObject(notification.ext_, fields)) fields = Json::Value(Json::objectValue);
  // Set after the parse, so the notification's real operator replaces an "operator" key the
  // extension may carry.
  fields["operator"] = notification.operator_id_;
  RuzeRazoForm::OnRoomCommand(notification);
  // The window hands the command to its dispatcher through the UI loop; this task runs right
  // after it, so whoever hears the event finds the command applied.
  PostTask(kThreadUI, [fields] { Emit("command", fields); });
}

// The event's text is taken before the string is moved into the base call; after the move its
// content is unspecified.
void PeerRoomForm::OnRoomForceClosed(std::wstring text) {
  Json::Value fields;
  fields["text"] = nbase::WideToUTF8(text);
  Emit("force_closed", fields);
  RuzeRazoForm::OnRoomForceClosed(std::move(text));
}

// Shares the "speaker" event with ShowSpeakingByUid; a listener tells the two apart by whether
// "token" or "uid" is present.
void PeerRoomForm::ShowSpeakingByToken(const std::string& token) {
  Json::Value fields;
  fields["token"] = token;
  Emit("speaker", fields);
  RuzeRazoForm::ShowSpeakingByToken(token);
}

void PeerRoomForm::ShowSpeakingByUid(unsigned uid) {
  Json::Value fields;
  fields["uid"] = uid;
  Emit("speaker", fields);
  RuzeRazoForm::ShowSpeakingByUid(uid);
}

void PeerRoomForm::HandleQueuedMessage(RoomQueueItem& item, bool& force_to_end) {
  // Described before the base call, which gets the item by non-const reference and may change it.
  Emit("queue_item", QueueItemFields(item));
  RuzeRazoForm::HandleQueuedMessage(item, force_to_end);
  // A gift draws the banner here, and the hiding may follow in this same turn of the loop.
  NoteBanner(*this);
}

void PeerRoomForm::StartHeartAnimation(int from_seat, int to_seat) {
  Json::Value fields;
  fields["from"] = from_seat;
  fields["to"] = to_seat;
  Emit("heart_animation", fields);
  RuzeRazoForm::StartHeartAnimation(from_seat, to_seat);
}

void PeerRoomForm::ShowMatch(const SeatView& selecting, const SeatView& chosen) {
  Json::Value fields;
  // The first append turns the null value into an array. The order carries meaning: the selecting
  // seat's token comes first, the chosen one's second.
  fields["tokens"].append(selecting.token);
  fields["tokens"].append(chosen.token);
  Emit("match", fields);
  RuzeRazoForm::ShowMatch(selecting, chosen);
}

PeerRoomForm* ShowPeerRoomForm(bool is_create, const RoomInfo& room) {
  auto* form = new PeerRoomForm(is_create, room);
  // Created under the same class name by which the other peer code looks the window up. That
  // lookup casts to RuzeRazoForm, which this derived form satisfies.
  if (!form->Create(0, RuzeRazoForm::kClassName, ui::UI_WNDSTYLE_DIALOG, 0, true, {})) return nullptr;
  form->CenterWindow();
  // Shown only while the handle is still a valid window; the form is returned in either case.
  if (ui::IsWindow(form->GetHWND())) form->ShowWindowCmd(ui::SW_SHOWNORMAL);
  return form;
}

}  // namespace room_peer
