/*
 * Keeps the live membership of chat rooms in memory and serves the room requests that clients send
 * over their links. Handle checks a frame's ids and passes it to the handler for its type, which
 * replies through Answer; handlers for those inside the room first find the caller with
 * FindMember. A client asks for a token before it enters, and entering uses the token up. Single
 * departures end in RemoveMember, while CloseRoom empties a room at once. The store says which
 * rooms are open and who owns or administers them; the service and the operator act on the same
 * rooms_ through the methods further down.
 */
#include "service/im/im_rooms.h"

#include <algorithm>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/protocol/im_room_protocol.h"
#include "service/room/room_command_codes.h"
#include "service/json_params.h"
#include "service/store.h"
#include <json/writer.h>

namespace talvo::service {

namespace {

namespace im = im_link;
namespace room = im_room;

// Wall-clock time, for the message and enter times clients see. Token lifetimes use the steady
// clock instead, so setting the system clock doesn't stretch or cut them.
std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Creator, admin and normal members all count as fixed; OnMembers lists either these or the
// temporary ones, never both together.
bool IsFixed(int type) { return type != room::kMemberTemporary; }

// The request's chat-room id: a positive whole number.
std::optional<std::int64_t> ChatRoomId(const Json::Value& data) {
  // A missing key reads as null and fails the test like a number in quotes does.
  const Json::Value& id = data[room::kKeyRoomId];
  if (!id.isInt64() || id.asInt64() <= 0) return std::nullopt;
  return id.asInt64();
}

// A blacklisting sends two requests at once, the ban over HTTP and this kick over IM, and either
// may come first; the member leaves once, with the ban's reason whichever it is.
int KickExitReason(const std::string& notify_ext) {
  // The text comes from the kicking client; if it is no JSON object or names another reason, the
  // exit counts as a plain kick and the request still goes through.
  const std::optional<Json::Value> ext = ParseJson(notify_ext);
  if (ext && ext->isObject()) {
    const Json::Value& reason = (*ext)[room_cmd::kKickExtReason];
    if (reason.isString() && reason.asString() == room_cmd::kKickForBlacklist) {
      return room::kExitBlacklisted;
    }
  }
  return room::kExitKicked;
}

// The owner is tested first, so he stays creator even if he is also listed as an admin. A normal
// member is unknown to the record, so that type is never given here.
int TypeFor(const RoomRecord& record, const std::string& account) {
  if (account == record.owner_token) return room::kMemberCreator;
  if (std::find(record.admin_tokens.begin(), record.admin_tokens.end(), account) !=
      record.admin_tokens.end()) {
    return room::kMemberAdmin;
  }
  return room::kMemberTemporary;
}

}  // namespace

// Answer, Notify and Broadcast all hand their frames to send, which is the one way out to the
// links.
ImRooms::ImRooms(ServiceContext& context, Sender send, Logger diagnostics)
    : context_(context), send_(std::move(send)), diagnostics_(std::move(diagnostics)) {}

// Keep this list in step with the chain in Handle: a type named here but not there would be
// accepted and never answered.
bool ImRooms::IsRoomFrame(const std::string& type) {
  for (const char* known : {room::kTypeToken, room::kTypeEnter, room::kTypeExit,
                            room::kTypeSendMsg, room::kTypeMembers, room::kTypeMembersByIds,
                            room::kTypeSetAttribute, room::kTypeKick}) {
    if (type == known) return true;
  }
  return false;
}

// False means a malformed frame: error is set and nothing has been answered. A well-formed request
// that is refused gets an answer with a code and still returns true.
bool ImRooms::Handle(const Caller& caller, const im::Frame& frame, std::string* error) {
  // Answer repeats the request id so the client can match the two. Frames the server sends unasked
  // carry 0, so a request needs a positive one.
  if (frame.rid <= 0) {
    *error = "a " + frame.type + " without a request id";
    return false;
  }
  const std::optional<std::int64_t> id = ChatRoomId(frame.data);
  if (!id) {
    *error = "a " + frame.type + " without a chat-room id";
    return false;
  }
  // OnToken and OnExit read no further fields, so they have no wrong type to report and leave this
  // true.
  bool ok = true;
  if (frame.type == room::kTypeToken) {
    OnToken(caller, frame, *id);
  } else if (frame.type == room::kTypeEnter) {
    ok = OnEnter(caller, frame, *id);
  } else if (frame.type == room::kTypeExit) {
    OnExit(caller, frame, *id);
  } else if (frame.type == room::kTypeSendMsg) {
    ok = OnSendMsg(caller, frame, *id);
  } else if (frame.type == room::kTypeMembers) {
    ok = OnMembers(caller, frame, *id);
  } else if (frame.type == room::kTypeMembersByIds) {
    ok = OnMembersByIds(caller, frame, *id);
  } else if (frame.type == room::kTypeSetAttribute) {
    ok = OnSetAttribute(caller, frame, *id);
  } else if (frame.type == room::kTypeKick) {
    ok = OnKick(caller, frame, *id);
  }
  if (!ok) *error = "a " + frame.type + " with fields of the wrong type";
  return ok;
}

// ---- Token, enter, exit -----------------------------------------------------------------------

void ImRooms::OnToken(const Caller& caller, const im::Frame& frame, std::int64_t chat_room_id) {
  // Issues the token that OnEnter will ask for. Closed rooms and blacklisted users are turned away
  // here already, and OnEnter checks both again because either may change in between.
  const auto record = context_.store.FindRoomByChatRoom(chat_room_id);
  if (!record || record->status != 1) return Answer(caller, frame, room::kCodeNoRoom);
  if (context_.store.IsBlacklisted(record->room_id, caller.uid)) {
    return Answer(caller, frame, room::kCodeBlacklisted);
  }
  // Expired tokens go when the next one is issued.
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(tokens_, [now](const auto& entry) { return entry.second.expires <= now; });
  const std::string token = RandomHex(16);
  // The token is tied to this account and this room; OnEnter compares both, so it opens no other
  // room and serves no other account.
  tokens_[token] = {caller.account, chat_room_id, now + token_lifetime_};
  Json::Value data(Json::objectValue);
  data[room::kKeyToken] = token;
  Answer(caller, frame, im::kCodeOk, data);
}

// Turns a token into a membership: checks the fields, the room, the blacklist and the token in
// that order, then stores the member, answers the caller and tells the room.
bool ImRooms::OnEnter(const Caller& caller, const im::Frame& frame, std::int64_t chat_room_id) {
  const auto token = im::TextMember(frame.data, room::kKeyToken);
  const auto nick = im::TextMember(frame.data, room::kKeyNick);
  const auto avatar = im::TextMember(frame.data, room::kKeyAvatar);
  const auto ext = im::TextMember(frame.data, room::kKeyExt);
  const auto notify_ext = im::TextMember(frame.data, room::kKeyNotifyExt);
  if (!token || !nick || !avatar || !ext || !notify_ext) return false;

  // Answers with a code and an exit reason, then returns true, since the request was well formed.
  // A bad token, for one, gives kCodeNoRoom with kExitIllegalState.
  auto refuse = [&](int code, int reason) {
    Json::Value data(Json::objectValue);
    data[room::kKeyReason] = reason;
    context_.log("im room enter refused " + std::to_string(code) + " for " + caller.mobile +
                 " room " + std::to_string(chat_room_id));
    Answer(caller, frame, code, data);
    return true;
  };
  const auto record = context_.store.FindRoomByChatRoom(chat_room_id);
  if (!record || record->status != 1) return refuse(room::kCodeNoRoom, room::kExitClosed);
  if (context_.store.IsBlacklisted(record->room_id, caller.uid)) {
    return refuse(room::kCodeBlacklisted, room::kExitBlacklisted);
  }
  auto found = tokens_.find(*token);
  // The expiry must be tested here too: old tokens are only swept out when OnToken issues another,
  // so an expired one can still be in the map.
  const bool valid = found != tokens_.end() && found->second.account == caller.account &&
                     found->second.chat_room_id == chat_room_id &&
                     found->second.expires > std::chrono::steady_clock::now();
  if (!valid) return refuse(room::kCodeNoRoom, room::kExitIllegalState);
  // A token is good for one entry. The refusals above return before this line and leave it in
  // place.
  tokens_.erase(found);

  // The live room comes into being with its first member; RemoveMember drops it again with the
  // last.
  Room& chat_room = rooms_[chat_room_id];
  chat_room.room_id = record->room_id;
  auto earlier = chat_room.members.find(caller.account);
  // Entering again on the same link skips this, as that link would otherwise be told it is out of
  // the room it has just joined.
  if (earlier != chat_room.members.end() && earlier->second.link_id != caller.link_id) {
    // The account enters from another link: the earlier one is out.
    Json::Value out(Json::objectValue);
    out[room::kKeyRoomId] = Json::Int64(chat_room_id);
    out[room::kKeyReason] = room::kExitMultispot;
    Notify(earlier->second.link_id, room::kTypeExited, out);
  }
  // A member already there is overwritten, not removed, so the room hears no leave notice and
  // leave_listener_ isn't called. The type is worked out anew from the record, so a normal status
  // given by OnSetAttribute is lost on entering again.
  Member& member = chat_room.members[caller.account];
  member = Member{caller.account, caller.uid, *nick, *avatar, *ext,
                  TypeFor(*record, caller.account), NextEnterTime(), false, caller.link_id};
  context_.log("im room enter " + caller.mobile + " room " + std::to_string(chat_room_id));

  Json::Value data(Json::objectValue);
  Json::Value& room_json = data[room::kKeyRoom];
  room_json[room::kRoomId] = Json::Int64(chat_room_id);
  room_json[room::kRoomName] = record->title;
  room_json[room::kRoomCreator] = record->owner_token;
  // Counted after the member was stored, so the caller is included.
  room_json[room::kRoomOnlineCount] = static_cast<int>(chat_room.members.size());
  data[room::kKeyMember] = MemberJson(chat_room_id, member);
  // The answer goes out before the notice below. The newcomer is in the members by now, so that
  // broadcast reaches it as well.
  Answer(caller, frame, im::kCodeOk, data);

  Json::Value notice(Json::objectValue);
  notice[room::kKeyRoomId] = Json::Int64(chat_room_id);
  notice[room::kKeyNotification] =
      Notification(room::kNotifyMemberIn, member, member, *notify_ext);
  Broadcast(chat_room_id, im::BuildFrame(room::kTypeNotice, 0, std::nullopt, notice));
  return true;
}

// An account that is not in the room on this very link gets kCodeNoRoom, so a link replaced by a
// later entry can't take the newer one out.
void ImRooms::OnExit(const Caller& caller, const im::Frame& frame, std::int64_t chat_room_id) {
  if (!FindMember(caller, chat_room_id)) return Answer(caller, frame, room::kCodeNoRoom);
  context_.log("im room exit " + caller.mobile + " room " + std::to_string(chat_room_id));
  Answer(caller, frame, im::kCodeOk);
  // The member asked: it hears the answer, not an exit notice.
  RemoveMember(chat_room_id, caller.account, room::kNotifyMemberOut, nullptr, "", -1);
}

// One link may be in several rooms and leaves them all. Fake members carry link 0, so a call with
// 0 would take them out too.
void ImRooms::OnLinkGone(std::uint64_t link_id) {
  std::vector<std::pair<std::int64_t, std::string>> gone;
  for (const auto& [id, chat_room] : rooms_) {
    for (const auto& [account, member] : chat_room.members) {
      if (member.link_id == link_id) gone.emplace_back(id, account);
    }
  }
  // The removals wait until the search is done, since RemoveMember can erase both the member and
  // the whole room from the maps walked above.
  for (const auto& [id, account] : gone) {
    RemoveMember(id, account, room::kNotifyMemberOut, nullptr, "", -1);
  }
}

// ---- Messages, members, attributes, kicks -----------------------------------------------------

bool ImRooms::OnSendMsg(const Caller& caller, const im::Frame& frame, std::int64_t chat_room_id) {
  // Relays a member's message: checks the field types, the membership and RelayCheck, rebuilds the
  // message, sends it to the others and returns it to the sender as the answer.
  const Json::Value& in = frame.data[room::kKeyMsg];
  if (!in.isObject()) return false;
  const auto type = im::IntMember(in, room::kMsgType, 0);
  const auto attach = im::TextMember(in, room::kMsgAttach);
  const auto body = im::TextMember(in, room::kMsgBody);
  const auto client_id = im::TextMember(in, room::kMsgClientId);
  const auto ext = im::TextMember(in, room::kMsgExt);
  if (!type || !attach || !body || !client_id || !ext) return false;
  Member* member = FindMember(caller, chat_room_id);
  if (!member) {
    Answer(caller, frame, room::kCodeNoRoom);
    return true;
  }
  // Mutes and forbidden custom types come back as a code for the sender alone; nothing reaches the
  // room.
  if (const int verdict = RelayCheck(*member, chat_room_id, *type, *attach);
      verdict != im::kCodeOk) {
    Answer(caller, frame, verdict);
    return true;
  }
  Json::Value msg(Json::objectValue);
  msg[room::kMsgRoomId] = Json::Int64(chat_room_id);
  msg[room::kMsgType] = *type;
  msg[room::kMsgAttach] = *attach;
  msg[room::kMsgBody] = *body;
  msg[room::kMsgClientId] = *client_id;
  msg[room::kMsgExt] = *ext;
  // Sender and time are the server's: the account, nick and avatar come from the stored member and
  // not from the frame, so a client can't speak under another name.
  msg[room::kMsgFromId] = member->account;
  msg[room::kMsgFromNick] = member->nick;
  msg[room::kMsgFromAvatar] = member->avatar;
  msg[room::kMsgTime] = Json::Int64(NowMs());
  Json::Value data(Json::objectValue);
  data[room::kKeyRoomId] = Json::Int64(chat_room_id);
  data[room::kKeyMsg] = msg;
  // The sender is left out here because the answer below brings it the same finished message.
  Broadcast(chat_room_id, im::BuildFrame(room::kTypeSendMsg, 0, std::nullopt, data),
            member->account);
  Answer(caller, frame, im::kCodeOk, data);
  return true;
}

bool ImRooms::OnMembers(const Caller& caller, const im::Frame& frame, std::int64_t chat_room_id) {
  // Serves one page of either the fixed or the temporary members, newest first. The offset is an
  // enter time, and the page holds members who entered before it.
  const auto kind = im::IntMember(frame.data, room::kKeyMemberKind, room::kKindFixed);
  const auto limit = im::IntMember(frame.data, room::kKeyLimit, room::kDefaultMemberLimit);
  const Json::Value& tag = frame.data[room::kKeyOffset];
  if (!kind || !limit || !(tag.isNull() || tag.isInt64())) return false;
  if (!FindMember(caller, chat_room_id)) {
    Answer(caller, frame, room::kCodeNoRoom);
    return true;
  }
  // Asked only after the membership check, so a request refused for another reason doesn't use up
  // one of the planned busy answers.
  if (TakeBusyAnswer(caller.uid)) {
    Answer(caller, frame, room::kCodeTooFrequent);
    return true;
  }
  // No tag, zero or a negative one starts from the newest. With enter times 30, 20 and 10 and a
  // limit of 2, the first page is 30 and 20; the tag 20 then gives 10, as the comparison is
  // strict.
  const std::int64_t before = tag.isInt64() && tag.asInt64() > 0 ? tag.asInt64() : INT64_MAX;
  const bool fixed = *kind == room::kKindFixed;
  // Holds pointers into the room's map and into absent, so neither may change until the answer is
  // built.
  std::vector<const Member*> page;
  const auto& members = rooms_[chat_room_id].members;
  for (const auto& [account, member] : members) {
    if (IsFixed(member.type) == fixed && member.enter_time_ms < before) page.push_back(&member);
  }
  // The owner and the admins are fixed members while away too: offline, entered at 0, so
  // they come last.
  std::vector<Member> absent;
  if (fixed) absent = AbsentFixedMembers(chat_room_id);
  // Pointers are taken only once absent is complete; adding to it later could move its elements.
  for (const Member& member : absent) page.push_back(&member);
  // Newest first, from the time tag back.
  std::sort(page.begin(), page.end(),
            [](const Member* a, const Member* b) { return a->enter_time_ms > b->enter_time_ms; });
  // A limit of 0 or less becomes 1, and one above kMaxMemberLimit is cut to it.
  const auto count = static_cast<std::size_t>(std::clamp(*limit, 1, room::kMaxMemberLimit));
  if (page.size() > count) page.resize(count);
  Json::Value data(Json::objectValue);
  data[room::kKeyMembers] = Json::Value(Json::arrayValue);
  for (const Member* member : page) data[room::kKeyMembers].append(MemberJson(chat_room_id, *member));
  Answer(caller, frame, im::kCodeOk, data);
  return true;
}

// Answers in the order asked and leaves out accounts that aren't in the room, so the list may be
// shorter than the ids. Unlike OnMembers it doesn't add the absent owner and admins.
bool ImRooms::OnMembersByIds(const Caller& caller, const im::Frame& frame,
                             std::int64_t chat_room_id) {
  const Json::Value& ids = frame.data[room::kKeyIds];
  // One id that is no string spoils the whole request; an empty array is fine and gives an empty
  // list.
  if (!ids.isArray() ||
      !std::all_of(ids.begin(), ids.end(), [](const Json::Value& id) { return id.isString(); })) {
    return false;
  }
  if (!FindMember(caller, chat_room_id)) {
    Answer(caller, frame, room::kCodeNoRoom);
    return true;
  }
  Json::Value data(Json::objectValue);
  data[room::kKeyMembers] = Json::Value(Json::arrayValue);
  const auto& members = rooms_[chat_room_id].members;
  for (const Json::Value& id : ids) {
    auto found = members.find(id.asString());
    if (found != members.end()) data[room::kKeyMembers].append(MemberJson(chat_room_id, found->second));
  }
  Answer(caller, frame, im::kCodeOk, data);
  return true;
}

// Changes the type of a live member, or answers for an admin who is away. The caller hears the
// result in the answer; the room gets no notice.
bool ImRooms::OnSetAttribute(const Caller& caller, const im::Frame& frame,
                             std::int64_t chat_room_id) {
  const auto account = im::TextMember(frame.data, room::kKeyAccount);
  const auto attribute = im::IntMember(frame.data, room::kKeyAttribute, 0);
  const auto opt = im::BoolMember(frame.data, room::kKeyOpt, true);
  if (!account || !attribute || !opt) return false;
  const Member* op = FindMember(caller, chat_room_id);
  if (!op) {
    Answer(caller, frame, room::kCodeNoRoom);
    return true;
  }
  auto& members = rooms_[chat_room_id].members;
  auto target = members.find(*account);
  if (target == members.end()) {
    // An admin away stays a fixed member: his creator may still take the attribute; the
    // service's own list keeps what he is.
    for (Member& away : AbsentFixedMembers(chat_room_id)) {
      // An absent owner doesn't match here and falls through to kCodeNoRoom below, like an account
      // nobody knows.
      if (away.account != *account || away.type != room::kMemberAdmin) continue;
      // kCodeBlacklisted serves as the general "not allowed" answer, here as in OnKick and
      // RelayCheck.
      if (op->type != room::kMemberCreator || *attribute != room::kAttributeAdmin) {
        Answer(caller, frame, room::kCodeBlacklisted);
      } else if (*opt) {
        // He is an admin by the record already, so making him one changes nothing.
        Answer(caller, frame, room::kCodeUnchanged);
      } else {
        // This changes only a temporary copy, to show the client the type it asked for.
        away.type = room::kMemberNormal;
        Json::Value data(Json::objectValue);
        data[room::kKeyMember] = MemberJson(chat_room_id, away);
        Answer(caller, frame, im::kCodeOk, data);
      }
      return true;
    }
    Answer(caller, frame, room::kCodeNoRoom);
    return true;
  }
  // Attribute and switch together give the new type: admin on is admin, admin off is normal,
  // normal on is normal, normal off is temporary.
  int type = 0;
  if (*attribute == room::kAttributeAdmin) {
    type = *opt ? room::kMemberAdmin : room::kMemberNormal;
  } else if (*attribute == room::kAttributeNormal) {
    type = *opt ? room::kMemberNormal : room::kMemberTemporary;
  } else {
    Answer(caller, frame, im::kCodeRefused);
    return true;
  }
  // Admins are made and unmade by the creator alone; an admin may still set members normal.
  const bool allowed = (op->type == room::kMemberCreator ||
                        (op->type == room::kMemberAdmin && *attribute != room::kAttributeAdmin)) &&
                       target->second.type != room::kMemberCreator;
  // The creator can't be changed by anyone, himself included.
  if (!allowed) {
    Answer(caller, frame, room::kCodeBlacklisted);
    return true;
  }
  if (target->second.type == type) {
    Answer(caller, frame, room::kCodeUnchanged);
    return true;
  }
  // Lasts only as long as this membership: when the account enters again, TypeFor sets the type
  // from the record.
  target->second.type = type;
  Json::Value data(Json::objectValue);
  data[room::kKeyMember] = MemberJson(chat_room_id, target->second);
  Answer(caller, frame, im::kCodeOk, data);
  return true;
}

// Removes another member for a creator, an admin or the room's host. The target must be present,
// and may be on any link.
bool ImRooms::OnKick(const Caller& caller, const im::Frame& frame, std::int64_t chat_room_id) {
  const auto account = im::TextMember(frame.data, room::kKeyAccount);
  const auto notify_ext = im::TextMember(frame.data, room::kKeyNotifyExt);
  if (!account || !notify_ext) return false;
  const Member* op = FindMember(caller, chat_room_id);
  if (!op) {
    Answer(caller, frame, room::kCodeNoRoom);
    return true;
  }
  const auto record = context_.store.FindRoomByChatRoom(chat_room_id);
  const auto& members = rooms_[chat_room_id].members;
  auto target = members.find(*account);
  if (target == members.end()) {
    Answer(caller, frame, room::kCodeNoRoom);
    return true;
  }
  // The host is known by the record and not by a member type, so he may kick even as a temporary
  // member. Without a record this part is simply false.
  const bool may_kick = op->type == room::kMemberCreator || op->type == room::kMemberAdmin ||
                        (record && op->account == record->host_token);
  // Admins are each other's peers: only the owner sends an admin out.
  const bool admin_on_admin =
      op->type == room::kMemberAdmin && target->second.type == room::kMemberAdmin;
  // Nobody can kick the creator or himself, whatever rights he has.
  if (!may_kick || admin_on_admin || target->second.type == room::kMemberCreator ||
      *account == op->account) {
    Answer(caller, frame, room::kCodeBlacklisted);
    return true;
  }
  context_.log("im room kick " + *account + " by " + caller.mobile + " room " +
               std::to_string(chat_room_id));
  // op points into the members that RemoveMember is about to erase from, so the notice is built
  // from a copy.
  const Member op_copy = *op;
  // The kicker gets the answer first, then the notice that goes to everyone left in the room.
  Answer(caller, frame, im::kCodeOk);
  RemoveMember(chat_room_id, *account, room::kNotifyKicked, &op_copy, *notify_ext,
               KickExitReason(*notify_ext));
  return true;
}

// ---- The room protocol -----------------------------------------------------------------------

namespace {

namespace rc = talvo::service::room_cmd;

// A custom message's "type": a number or a text of digits; 0 for anything else.
int CustomType(const Json::Value& envelope) {
  const Json::Value& type = envelope[rc::kCustomType];
  if (type.isInt()) return type.asInt();
  if (!type.isString()) return 0;
  const std::string text = type.asString();
  // Nine digits at most keep the value within a 32-bit int, so stoi can't throw: "999999999"
  // passes, while ten digits, "-5" and "" all give 0.
  if (text.empty() || text.size() > 9 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  return std::stoi(text);
}

}  // namespace

// Decides whether a member's message may be relayed: kCodeOk, or the code to answer with. The mute
// comes first, so it holds for every kind of message.
int ImRooms::RelayCheck(const Member& member, std::int64_t chat_room_id, int type,
                        const std::string& attach) {
  auto mute = chat_mutes_.find({chat_room_id, member.account});
  // An expired mute is cleared when the member next sends. Resetting the iterator to end matters,
  // as the test below would otherwise read an erased entry as a running mute.
  if (mute != chat_mutes_.end() && mute->second <= context_.now()) {
    chat_mutes_.erase(mute);
    mute = chat_mutes_.end();
  }
  if (member.temp_mute || mute != chat_mutes_.end()) return room::kCodeMuted;
  // Only custom messages are looked into; the other types pass with their attach unread.
  if (type != rc::kImTypeCustom) return im::kCodeOk;
  // Members may send only the custom types their clients send one another.
  const std::optional<Json::Value> parsed = ParseJson(attach);
  // A custom message whose attach is no JSON object can't be classed, so it is refused.
  if (!parsed || !parsed->isObject()) return room::kCodeBlacklisted;
  const Json::Value& envelope = *parsed;
  const Json::Value& data = envelope[rc::kCustomData];
  switch (CustomType(envelope)) {
    case rc::kCustomUserNotice:
    case rc::kCustomSeatEmoji:
      return im::kCodeOk;
    case rc::kCustomRoomTip:
      // The member's live type counts, so a change by OnSetAttribute takes effect with the next
      // message.
      return member.type == room::kMemberCreator || member.type == room::kMemberAdmin
                 ? im::kCodeOk
                 : room::kCodeBlacklisted;
    case rc::kCustomSoundLevel:
      // A member may report only its own sound level. isObject comes first because looking up a
      // key in another kind of value would fail.
      return data.isObject() && data[rc::kSoundLevelUserId].isString() &&
                     data[rc::kSoundLevelUserId].asString() == member.account
                 ? im::kCodeOk
                 : room::kCodeBlacklisted;
    default:
      // Whatever isn't listed is refused, so a new type that clients send one another needs its
      // own case here.
      return room::kCodeBlacklisted;
  }
}

// Goes by account alone, whichever link it is on; FindMember asks for the link as well.
bool ImRooms::IsMember(std::int64_t chat_room_id, const std::string& account) const {
  auto chat_room = rooms_.find(chat_room_id);
  return chat_room != rooms_.end() && chat_room->second.members.contains(account);
}

// Sends a notice with the same account as operator and target. The operator needn't be in the
// room: if he isn't, only his account is filled in.
void ImRooms::NotifyAll(std::int64_t chat_room_id, int id, const std::string& operator_account,
                        const std::string& ext) {
  auto chat_room = rooms_.find(chat_room_id);
  if (chat_room == rooms_.end()) return;
  Member op;
  op.account = operator_account;
  auto found = chat_room->second.members.find(operator_account);
  if (found != chat_room->second.members.end()) op = found->second;
  Json::Value notice(Json::objectValue);
  notice[room::kKeyRoomId] = Json::Int64(chat_room_id);
  notice[room::kKeyNotification] = Notification(id, op, op, ext);
  Broadcast(chat_room_id, im::BuildFrame(room::kTypeNotice, 0, std::nullopt, notice));
}

// Sends as a custom message with no avatar and no extension. Messages sent this way don't pass
// RelayCheck, which holds only for what clients send.
int ImRooms::SendCustomToAll(std::int64_t chat_room_id, const std::string& from,
                             const std::string& from_nick, const std::string& attach,
                             const std::string& except_account) {
  return SendToAll(chat_room_id, rc::kImTypeCustom, from, from_nick, "", attach, "", except_account);
}

// The text travels in the attach field, since SendToAll leaves the body empty for every type.
int ImRooms::SendTextToAll(std::int64_t chat_room_id, const std::string& from,
                           const std::string& from_nick, const std::string& from_avatar,
                           const std::string& text, const std::string& ext) {
  return SendToAll(chat_room_id, rc::kImTypeText, from, from_nick, from_avatar, text, ext);
}

// Builds a message in the shape OnSendMsg relays, from a sender who needn't be a member. Returns
// the size of the room, counting except_account if it is there, or 0 if nobody is in.
int ImRooms::SendToAll(std::int64_t chat_room_id, int type, const std::string& from,
                       const std::string& from_nick, const std::string& from_avatar,
                       const std::string& attach, const std::string& ext,
                       const std::string& except_account) {
  Json::Value msg(Json::objectValue);
  msg[room::kMsgRoomId] = Json::Int64(chat_room_id);
  msg[room::kMsgType] = type;
  msg[room::kMsgAttach] = attach;
  msg[room::kMsgBody] = "";
  // No client made this message, so the server makes up the id a client would have given.
  msg[room::kMsgClientId] = RandomHex(16);
  msg[room::kMsgExt] = ext;
  msg[room::kMsgFromId] = from;
  msg[room::kMsgFromNick] = from_nick;
  msg[room::kMsgFromAvatar] = from_avatar;
  msg[room::kMsgTime] = Json::Int64(NowMs());
  Json::Value data(Json::objectValue);
  data[room::kKeyRoomId] = Json::Int64(chat_room_id);
  data[room::kKeyMsg] = msg;
  Broadcast(chat_room_id, im::BuildFrame(room::kTypeSendMsg, 0, std::nullopt, data), except_account);
  auto chat_room = rooms_.find(chat_room_id);
  return chat_room == rooms_.end() ? 0 : static_cast<int>(chat_room->second.members.size());
}

// Wraps type and data in the envelope that CustomType reads from clients, then sends it on as raw
// text.
std::optional<int> ImRooms::SendCustomAs(const std::string& name, int type,
                                         const Json::Value& data, const std::string& sender,
                                         std::string* error) {
  Json::Value envelope(Json::objectValue);
  envelope[rc::kCustomType] = type;
  envelope[rc::kCustomData] = data;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  return SendRawCustomAs(name, Json::writeString(writer, envelope), sender, error);
}

// Sends attach as it stands, without parsing it, so malformed envelopes can be sent too. Returns
// the size of the room, or nullopt with error set if room or sender is unknown.
std::optional<int> ImRooms::SendRawCustomAs(const std::string& name, const std::string& attach,
                                            const std::string& sender, std::string* error) {
  const std::optional<std::int64_t> id = ChatRoomOf(name);
  if (!id) {
    *error = "no room " + name;
    return std::nullopt;
  }
  std::string from(rc::kServiceAccount);
  std::string nick(rc::kServiceNick);
  // A sender is looked up by mobile first and then by token; with none given, the service account
  // speaks.
  if (!sender.empty()) {
    auto user = context_.store.FindUserByMobile(sender);
    if (!user) user = context_.store.FindUserByToken(sender);
    if (!user) {
      *error = "no account " + sender;
      return std::nullopt;
    }
    from = user->token;
    nick = user->nickname;
  }
  return SendCustomToAll(*id, from, nick, attach);
}

std::optional<int> ImRooms::NotifyRawCommand(const std::string& name, const std::string& ext,
                                             std::string* error) {
  const std::optional<std::int64_t> id = ChatRoomOf(name);
  if (!id) {
    *error = "no room " + name;
    return std::nullopt;
  }
  auto chat_room = rooms_.find(*id);
  // Counted here because NotifyAll returns nothing. A room without members gives 0, which is no
  // error.
  const int reached = chat_room == rooms_.end() ? 0 : static_cast<int>(chat_room->second.members.size());
  NotifyAll(*id, room::kNotifyCommand, std::string(rc::kServiceAccount), ext);
  return reached;
}

// until is a point in time on the scale of context_.now(), not a duration; 0 or less lifts the
// mute. It is kept by room and account, apart from the member, so leaving and entering again
// doesn't end it.
void ImRooms::SetChatMute(std::int64_t chat_room_id, const std::string& account,
                          std::int64_t until) {
  if (until <= 0) {
    chat_mutes_.erase({chat_room_id, account});
  } else {
    chat_mutes_[{chat_room_id, account}] = until;
  }
}

// ---- Operator -------------------------------------------------------------------------------

std::optional<std::int64_t> ImRooms::ChatRoomOf(const std::string& name) {
  // The operator may give a room's name or its chat-room id; the name is tried first, so a name
  // made of digits wins over an equal id.
  if (auto record = context_.store.FindRoom(name)) return record->chat_room_id;
  try {
    std::size_t used = 0;
    const long long id = std::stoll(name, &used);
    // The whole text must be a number: "12ab" reads as 12 with 2 of 4 characters used and is
    // turned down. Text that is no number or too large throws, and also ends in nullopt.
    if (used == name.size() && context_.store.FindRoomByChatRoom(id)) return id;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// Unlike OnKick this checks no rights, so the caller must have done so. The operator needn't be in
// the room; the notice names him from the arguments.
bool ImRooms::KickOut(std::int64_t chat_room_id, const std::string& account,
                      const std::string& operator_account, const std::string& operator_nick) {
  auto chat_room = rooms_.find(chat_room_id);
  if (chat_room == rooms_.end() || !chat_room->second.members.contains(account)) return false;
  Member op;
  op.account = operator_account;
  op.nick = operator_nick;
  RemoveMember(chat_room_id, account, room::kNotifyKicked, &op, "", room::kExitKicked);
  return true;
}

// The member is told it was blacklisted, while the others see an ordinary leave. If OnKick comes
// later for the same account, it finds no target and answers kCodeNoRoom, so the member leaves
// once.
bool ImRooms::SendOutBlacklisted(std::int64_t chat_room_id, const std::string& account) {
  if (!IsMember(chat_room_id, account)) return false;
  RemoveMember(chat_room_id, account, room::kNotifyMemberOut, nullptr, "", room::kExitBlacklisted);
  return true;
}

// Returns false only if no room goes by that name; a room with nobody in it is closed as well.
bool ImRooms::CloseRoom(const std::string& name) {
  const std::optional<std::int64_t> id = ChatRoomOf(name);
  if (!id) return false;
  const auto record = context_.store.FindRoomByChatRoom(*id);
  // The status goes first, so from here on OnToken and OnEnter turn newcomers away.
  context_.store.SetRoomStatus(record->room_id, 0);
  auto chat_room = rooms_.find(*id);
  if (chat_room != rooms_.end()) {
    Json::Value out(Json::objectValue);
    out[room::kKeyRoomId] = Json::Int64(*id);
    out[room::kKeyReason] = room::kExitClosed;
    // Each member gets the exit frame, but there are no leave notices and leave_listener_ isn't
    // called; the close listeners below stand in for it.
    for (const auto& [account, member] : chat_room->second.members) {
      Notify(member.link_id, room::kTypeExited, out);
    }
    // Erased before the listeners run, so one that asks IsMember already finds the room empty.
    rooms_.erase(chat_room);
  }
  context_.log("im room closed " + record->room_id);
  // Listeners get the room_id from the record, not the chat-room id that leave_listener_ gets.
  for (const auto& listener : close_listeners_) listener(record->room_id);
  return true;
}

// The operator's list has all members on one page, oldest first, the reverse of OnMembers. An
// unknown room gives nullopt, a room without members an empty array.
std::optional<Json::Value> ImRooms::Members(const std::string& name) {
  const std::optional<std::int64_t> id = ChatRoomOf(name);
  if (!id) return std::nullopt;
  std::vector<const Member*> members;
  auto chat_room = rooms_.find(*id);
  if (chat_room != rooms_.end()) {
    for (const auto& [account, member] : chat_room->second.members) members.push_back(&member);
  }
  std::sort(members.begin(), members.end(),
            [](const Member* a, const Member* b) { return a->enter_time_ms < b->enter_time_ms; });
  Json::Value list(Json::arrayValue);
  for (const Member* member : members) list.append(MemberJson(*id, *member));
  return list;
}

// ---- Helpers --------------------------------------------------------------------------------

ImRooms::Member* ImRooms::FindMember(const Caller& caller, std::int64_t chat_room_id) {
  // Finds the caller as a member on the link it is calling from; null if the room isn't live or
  // the account isn't in it.
  auto chat_room = rooms_.find(chat_room_id);
  if (chat_room == rooms_.end()) return nullptr;
  auto member = chat_room->second.members.find(caller.account);
  // After an entry from another link, the old link no longer counts as a member, so its late
  // requests can't act for the new one.
  if (member == chat_room->second.members.end() || member->second.link_id != caller.link_id) {
    return nullptr;
  }
  return &member->second;
}

// Takes one member out and tells all concerned: the member if reason is 0 or more, then those who
// stay, then leave_listener_. Does nothing if the account isn't there. Callers must not keep an
// iterator to the room, as it may be gone afterwards.
void ImRooms::RemoveMember(std::int64_t chat_room_id, const std::string& account, int notify_id,
                           const Member* operator_member, const std::string& notify_ext,
                           int reason) {
  auto chat_room = rooms_.find(chat_room_id);
  if (chat_room == rooms_.end()) return;
  auto found = chat_room->second.members.find(account);
  if (found == chat_room->second.members.end()) return;
  // Moved out because the frames and the listener below need it after the erase. They use
  // member.account and not the parameter, which might refer to the erased entry.
  const Member member = std::move(found->second);
  chat_room->second.members.erase(found);
  // A reason of -1 is for those who need no exit frame: a member who asked to leave, a lost link
  // or a fake.
  if (reason >= 0) {
    Json::Value out(Json::objectValue);
    out[room::kKeyRoomId] = Json::Int64(chat_room_id);
    out[room::kKeyReason] = reason;
    Notify(member.link_id, room::kTypeExited, out);
  }
  Json::Value notice(Json::objectValue);
  notice[room::kKeyRoomId] = Json::Int64(chat_room_id);
  // Without an operator the member counts as its own, which is how leaving by oneself is told.
  notice[room::kKeyNotification] = Notification(
      notify_id, operator_member ? *operator_member : member, member, notify_ext);
  // The member is erased by now, so only those who stay get this.
  Broadcast(chat_room_id, im::BuildFrame(room::kTypeNotice, 0, std::nullopt, notice));
  if (chat_room->second.members.empty()) rooms_.erase(chat_room);
  // Called last, when the membership is already up to date; the room itself may be gone by then.
  if (leave_listener_) leave_listener_(chat_room_id, member.account);
}

void ImRooms::Broadcast(std::int64_t chat_room_id, const std::string& text,
                        const std::string& except_account) {
  auto chat_room = rooms_.find(chat_room_id);
  if (chat_room == rooms_.end()) return;
  // send_ runs inside this walk over the members, so it must not add or remove any in the same
  // call.
  for (const auto& [account, member] : chat_room->second.members) {
    if (account != except_account) send_(member.link_id, text);
  }
}

// Builds the notice's inner part. Targets and their nicks are arrays by format, though here each
// holds exactly one entry.
Json::Value ImRooms::Notification(int id, const Member& op, const Member& target,
                                  const std::string& ext) {
  Json::Value n(Json::objectValue);
  n[room::kNotifyId] = id;
  n[room::kNotifyExt] = ext;
  n[room::kNotifyOperator] = op.account;
  n[room::kNotifyOperatorNick] = op.nick;
  n[room::kNotifyTargets].append(target.account);
  n[room::kNotifyTargetNicks].append(target.nick);
  n[room::kNotifyTempMuted] = target.temp_mute;
  return n;
}

Json::Value ImRooms::MemberJson(std::int64_t chat_room_id, const Member& member) const {
  Json::Value m(Json::objectValue);
  m[room::kMemberRoomId] = Json::Int64(chat_room_id);
  m[room::kMemberAccount] = member.account;
  m[room::kMemberType] = member.type;
  m[room::kMemberNick] = member.nick;
  m[room::kMemberAvatar] = member.avatar;
  m[room::kMemberExt] = member.ext;
  m[room::kMemberOnlineState] = member.online ? 1 : 0;
  m[room::kMemberEnterTime] = Json::Int64(member.enter_time_ms);
  // Clients see one mute flag, set by either the member's own mute or one from SetChatMute.
  m[room::kMemberTempMute] = member.temp_mute || ChatMuted(chat_room_id, member.account);
  return m;
}

// Uses the same limit as RelayCheck, where a mute ending exactly now is over, but being const it
// leaves the expired entry in the map.
bool ImRooms::ChatMuted(std::int64_t chat_room_id, const std::string& account) const {
  auto mute = chat_mutes_.find({chat_room_id, account});
  return mute != chat_mutes_.end() && mute->second > context_.now();
}

// Builds members for the owner and admins who aren't in the room, from their accounts in the
// store. They are copies and never join rooms_.
std::vector<ImRooms::Member> ImRooms::AbsentFixedMembers(std::int64_t chat_room_id) {
  std::vector<Member> absent;
  const auto record = context_.store.FindRoomByChatRoom(chat_room_id);
  if (!record) return absent;
  // Both callers have found a member here first, so this lookup creates no empty room.
  const auto& members = rooms_[chat_room_id].members;
  std::vector<std::string> fixed{record->owner_token};
  fixed.insert(fixed.end(), record->admin_tokens.begin(), record->admin_tokens.end());
  for (const std::string& token : fixed) {
    // Skips unset tokens and those present, whom OnMembers takes from the live room; an account
    // the store no longer knows is skipped below.
    if (token.empty() || members.contains(token)) continue;
    const auto user = context_.store.FindUserByToken(token);
    if (!user) continue;
    Member member;
    member.account = user->token;
    member.uid = user->uid;
    member.nick = user->nickname;
    member.avatar = user->avatar;
    member.type = TypeFor(*record, user->token);
    member.online = false;
    absent.push_back(std::move(member));
  }
  return absent;
}

// Repeats the request's type and id and goes to the link it came from, so other links of the same
// account hear nothing.
void ImRooms::Answer(const Caller& caller, const im::Frame& request, int code,
                     const Json::Value& data) {
  send_(caller.link_id, im::BuildFrame(request.type, request.rid, code, data));
}

// For frames nobody asked for: request id 0 and no code. It takes a link and not a member, so it
// also works for one already erased.
void ImRooms::Notify(std::uint64_t link_id, const char* type, const Json::Value& data) {
  send_(link_id, im::BuildFrame(type, 0, std::nullopt, data));
}

// Takes the clock or the last value plus one, whichever is greater. If the clock stands at 1000
// and 1000 was just given, the result is 1001; if it then falls back to 900, the next is 1002. The
// counter is shared by all rooms.
std::int64_t ImRooms::NextEnterTime() {
  // Strictly increasing, so a page boundary never splits members of the same instant.
  last_enter_time_ms_ = std::max(NowMs(), last_enter_time_ms_ + 1);
  return last_enter_time_ms_;
}

// Makes the next count member-list requests of this user fail with kCodeTooFrequent; 0 or less
// clears what is left, and a new count replaces the old one.
void ImRooms::SetBusyAnswers(std::int64_t uid, int count) {
  if (count <= 0) {
    busy_answers_.erase(uid);
  } else {
    busy_answers_[uid] = count;
  }
}

// Uses up one planned busy answer. With a count of 2, two calls return true, the second also
// erasing the entry, and the third returns false.
bool ImRooms::TakeBusyAnswer(std::int64_t uid) {
  auto found = busy_answers_.find(uid);
  if (found == busy_answers_.end()) return false;
  if (--found->second <= 0) busy_answers_.erase(found);
  return true;
}

}  // namespace talvo::service
