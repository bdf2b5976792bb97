/*
 * Keeps the chat rooms the program is in and turns its calls into requests on the IM link, and
 * answers and notices into callbacks. A room goes from entering to entered; a lost link makes it
 * relinking, and the next login fetches a new token and enters it again. The room table has no
 * lock: the code touches it in posted tasks, request answers and link events. The mutex guards
 * just the registered callbacks, which are copied before use. Each enter gets a generation number,
 * by which a late answer is told from one for the present stay.
 */
#include "platform/nim/sdk/ruzerazo/room_core.h"

#include <json/json.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/base/json_reader.h"
#include "platform/nim/c_api/nim_ruzerazo_keys.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/protocol/im_room_protocol.h"
#include "platform/nim/sdk/link/sdk_log.h"

namespace nim_sdk {

namespace {

namespace room = im_room;
namespace keys = nim_ruzerazo_keys;
using nim_common::CompactJson;
using nim_common::ParseJsonObject;

// The steps are not measured: Enter reports 1, 2, 3 and 4 in a row with code 200 before the
// request is sent, and the real outcome follows as kEnterStepResult.
constexpr int kConnectingSteps = 4;  // steps 1 to 4 before the result

Json::Value RoomData(std::int64_t room_id) {
  Json::Value data(Json::objectValue);
  data[room::kKeyRoomId] = Json::Int64(room_id);
  return data;
}

}  // namespace

// Made on first use and never deleted, so tasks that hold `this` stay valid while the process
// exits.
RoomCore& RoomCore::Instance() {
  static RoomCore* core = new RoomCore();  // the link thread may outlive static objects
  return *core;
}

void RoomCore::Start() {
  // Queued ahead of listening, so rooms left from an earlier run are not taken for rooms of this
  // one.
  LinkPort::Post([this] { rooms_.clear(); });
  LinkPort::Listen([this](LinkPort::Event event, const std::string& type,
                          const std::string& data) { OnLinkEvent(event, type, data); });
}

void RoomCore::Stop() {
  // Listening ends first, so that no new link event starts work on rooms about to be forgotten.
  LinkPort::Listen({});
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Reports made after this find null functions and do nothing, so the program's user data is no
    // longer handed out from here.
    callbacks_ = {};
  }
  // Without the client's thread nothing more is reported for the rooms; Start forgets them.
  LinkPort::PostIfRunning([this] { rooms_.clear(); });
}

// Runs `change` with the mutex held. It must not call Register or Snapshot itself, as a std::mutex
// can't be locked twice by one thread.
void RoomCore::Register(const std::function<void(Callbacks&)>& change) {
  std::lock_guard<std::mutex> lock(mutex_);
  change(callbacks_);
}

// Hands out a copy so that callbacks run without the lock; a callback may then register another
// one without deadlock.
RoomCore::Callbacks RoomCore::Snapshot() {
  std::lock_guard<std::mutex> lock(mutex_);
  return callbacks_;
}

// ---- Enter and exit -----------------------------------------------------------------------------

bool RoomCore::Enter(std::int64_t room_id, const std::string& token,
                     const std::string& info_json) {
  // An empty text counts as no details, while a text that is not a JSON object refuses the enter.
  const std::optional<Json::Value> info = nbase::ReadJson(info_json.empty() ? "{}" : info_json);
  if (room_id <= 0 || token.empty() || !info || !info->isObject()) return false;
  // The details are kept for entering again after a lost link. Each of the four keys is present,
  // "" when it was missing or no string. The token is left out, as Reenter asks for a new one.
  Json::Value kept(Json::objectValue);
  for (const char* key : {room::kKeyNick, room::kKeyAvatar, room::kKeyExt, room::kKeyNotifyExt}) {
    const Json::Value& value = (*info)[key];
    kept[key] = value.isString() ? value.asString() : "";
  }
  LinkPort::Post([this, room_id, token, kept] {
    // A new number for every enter: if a room is entered as 5, left, and entered again as 6, the
    // answer to the first still carries 5 and no longer matches. Entering a room that is already
    // in the table replaces its entry without an exit report.
    const std::uint64_t generation = next_generation_++;
    rooms_[room_id] = Room{kept, State::kEntering, generation};
    for (int step = 1; step <= kConnectingSteps; ++step) EmitEnter(room_id, step, 200, "");
    SendEnter(room_id, token, generation, false);
  });
  return true;
}

// Serves the first enter and, with `again` set, the return after a lost link. The flag decides
// what the program hears: enter steps for the first, link conditions or an exit for the second.
void RoomCore::SendEnter(std::int64_t room_id, const std::string& token,
                         std::uint64_t generation, bool again) {
  Room* entering = Current(room_id, generation);
  if (!entering) return;
  Json::Value data = entering->info;
  data[room::kKeyRoomId] = Json::Int64(room_id);
  data[room::kKeyToken] = token;
  LinkPort::Request(
      room::kTypeEnter, CompactJson(data),
      [this, room_id, generation, again](int code, const std::string& reply) {
        // Looked up anew by id and generation: a Room pointer kept from the request could dangle,
        // since the entry may have been erased meanwhile.
        Room* current = Current(room_id, generation);
        if (!current) {
          // Left while the enter was on its way: out again at once.
          if (code == im_link::kCodeOk) {
            LinkPort::Request(room::kTypeExit, CompactJson(RoomData(room_id)), nullptr);
          }
          return;
        }
        const Json::Value answer = ParseJsonObject(reply);
        if (code == im_link::kCodeOk) {
          current->state = State::kEntered;
          // To the program it never left the room, so it hears that the link is good again and
          // gets no second enter result.
          if (again) return EmitLink(room_id, keys::kLinkOk);
          Json::Value result(Json::objectValue);
          // A part missing from the answer is passed on as null.
          result[keys::kRoomInfo] = answer[room::kKeyRoom];
          result[keys::kMemberInfo] = answer[room::kKeyMember];
          return EmitEnter(room_id, keys::kEnterStepResult, code, CompactJson(result));
        }
        if (again && code == im_link::kCodeLinkFailed) return;  // down again: wait for the link
        // Erased before the report, so the room is already gone when the program hears of it. A
        // first enter ends here on any failure, a lost link included.
        rooms_.erase(room_id);
        if (!again) return EmitEnter(room_id, keys::kEnterStepResult, code, "");
        const Json::Value& reason = answer[room::kKeyReason];
        // The service's own reason is used when it gives one as an integer.
        EmitExit(room_id, code, reason.isInt() ? reason.asInt() : room::kExitIllegalState);
      });
}

// Two requests in a row: a new token, then the enter with it. The room must be in the table, since
// at() throws otherwise; the caller takes the ids from the table just before.
void RoomCore::Reenter(std::int64_t room_id) {
  const std::uint64_t generation = rooms_.at(room_id).generation;
  LinkPort::Request(room::kTypeToken, CompactJson(RoomData(room_id)),
                    [this, room_id, generation](int code, const std::string& reply) {
                      // Left, or entered anew, while the token was on its way: that stay is over
                      // and nothing is reported.
                      if (!Current(room_id, generation)) return;
                      const Json::Value token = ParseJsonObject(reply)[room::kKeyToken];
                      if (code == im_link::kCodeOk && token.isString()) {
                        return SendEnter(room_id, token.asString(), generation, true);
                      }
                      // The link went down again. The room stays relinking, so the next login
                      // tries once more.
                      if (code == im_link::kCodeLinkFailed) return;
                      rooms_.erase(room_id);
                      // The two refusals with a known cause get their own exit reason. Everything
                      // else, including a good answer without a token text, counts as an illegal
                      // state.
                      EmitExit(room_id, code,
                               code == room::kCodeBlacklisted ? room::kExitBlacklisted
                               : code == room::kCodeNoRoom    ? room::kExitClosed
                                                              : room::kExitIllegalState);
                    });
}

void RoomCore::Exit(std::int64_t room_id) {
  LinkPort::Post([this, room_id] {
    auto found = rooms_.find(room_id);
    if (found == rooms_.end()) return;
    // Relinking counts as entered here, so an exit is requested for such a room too.
    const bool was_entered = found->second.state != State::kEntering;
    rooms_.erase(found);
    // An enter still on its way is exited when its answer comes.
    if (was_entered) {
      LinkPort::Request(room::kTypeExit, CompactJson(RoomData(room_id)), nullptr);
    }
    // Reported at once, without waiting for the service's answer: leaving succeeds for the program
    // even when the request fails.
    EmitExit(room_id, im_link::kCodeOk, room::kExitSelf);
  });
}

// Null when the room has gone or belongs to a later enter. The pointer is good only until the
// entry is erased, so don't keep it across a request.
RoomCore::Room* RoomCore::Current(std::int64_t room_id, std::uint64_t generation) {
  auto found = rooms_.find(room_id);
  return found != rooms_.end() && found->second.generation == generation ? &found->second
                                                                         : nullptr;
}

// ---- The link ---------------------------------------------------------------------------------

void RoomCore::OnLinkEvent(LinkPort::Event event, const std::string& type,
                           const std::string& data) {
  switch (event) {
    case LinkPort::Event::kNotice: {
      const std::optional<Json::Value> parsed = nbase::ReadJson(data);
      if (!parsed || !parsed->isObject()) return SdkLog("dropped a malformed " + type);
      return OnNotice(type, *parsed);
    }
    case LinkPort::Event::kLost:
      for (auto& [id, r] : rooms_) {
        // A room still entering is left alone, as the answer to its own request settles it. One
        // already relinking has had its report, so a second loss is not told twice.
        if (r.state != State::kEntered) continue;
        r.state = State::kRelinking;
        EmitLink(id, keys::kLinkDown);
      }
      return;
    case LinkPort::Event::kLoggedIn: {
      // The ids are collected first, so that a change to rooms_ during Reenter can't invalidate
      // the iterator of the loop.
      std::vector<std::int64_t> relinking;
      for (const auto& [id, r] : rooms_) {
        if (r.state == State::kRelinking) relinking.push_back(id);
      }
      for (std::int64_t id : relinking) Reenter(id);
      return;
    }
    case LinkPort::Event::kEnded: {
      // The table is emptied before the program is told, so answers still to come match no room.
      // The clear() matters because a moved-from map is not guaranteed to be empty.
      std::map<std::int64_t, Room> rooms = std::move(rooms_);
      rooms_.clear();
      for (const auto& [id, r] : rooms) EmitLink(id, keys::kLinkDead);
      return;
    }
  }
}

void RoomCore::OnNotice(const std::string& type, const Json::Value& data) {
  const Json::Value& id = data[room::kKeyRoomId];
  // A missing id reads as null and fails this test too.
  if (!id.isInt64()) return SdkLog("dropped a " + type + " without a chat-room id");
  const std::int64_t room_id = id.asInt64();
  // Covers notices that arrive after the room was left. A room that is still entering is in the
  // table already, so its notices pass.
  if (!rooms_.count(room_id)) return SdkLog("dropped a " + type + " of a room not entered");
  const Callbacks cb = Snapshot();
  if (type == room::kTypeExited) {
    const Json::Value& reason = data[room::kKeyReason];
    if (!reason.isInt()) return SdkLog("dropped an exit notice without a reason");
    // The service has ended the stay, so no exit request is sent. Further notices for this room
    // are dropped by the check above.
    rooms_.erase(room_id);
    EmitExit(room_id, im_link::kCodeOk, reason.asInt());
  } else if (type == room::kTypeNotice) {
    const Json::Value& notification = data[room::kKeyNotification];
    if (!notification.isObject() || !notification[room::kNotifyId].isInt()) {
      return SdkLog("dropped a malformed room notification");
    }
    if (cb.notification) {
      // The text is a temporary that lives until the call returns; a callback that needs it longer
      // has to copy it.
      cb.notification(room_id, CompactJson(notification).c_str(), "", cb.notification_data);
    }
  } else if (type == room::kTypeSendMsg) {
    const Json::Value& msg = data[room::kKeyMsg];
    if (!msg.isObject()) return SdkLog("dropped a malformed room message");
    if (cb.receive_msg) cb.receive_msg(room_id, CompactJson(msg).c_str(), "", cb.receive_msg_data);
  } else {
    SdkLog("dropped a frame of unknown type: " + type);
  }
}

// ---- Messages and members ---------------------------------------------------------------------

void RoomCore::SendMsg(std::int64_t room_id, const std::string& msg_json) {
  // The room table is not consulted: a message for a room not entered is sent as well, and the
  // answer's code tells the outcome.
  Json::Value data = RoomData(room_id);
  data[room::kKeyMsg] = ParseJsonObject(msg_json);
  LinkPort::Request(room::kTypeSendMsg, CompactJson(data),
                    [this, room_id, sent = data[room::kKeyMsg]](int code, const std::string& reply) {
                      const Json::Value relayed = ParseJsonObject(reply)[room::kKeyMsg];
                      // On success the program gets the message as the service relayed it. On
                      // failure, or without a usable one in the answer, it gets its own message
                      // back, so it can still tell which one the code is for.
                      const std::string msg = CompactJson(
                          code == im_link::kCodeOk && relayed.isObject() ? relayed : sent);
                      const Callbacks cb = Snapshot();
                      if (cb.send_ack) cb.send_ack(room_id, code, msg.c_str(), cb.send_ack_data);
                    });
}

void RoomCore::GetMembers(std::int64_t room_id, const std::string& query_json,
                          nim_ruzerazo_get_members_cb_func cb, const void* user_data) {
  const Json::Value query = ParseJsonObject(query_json);
  Json::Value data = RoomData(room_id);
  // Members of the wrong type are left out instead of sent: a limit of 20 goes through, the text
  // "20" does not.
  if (query[keys::kQueryType].isInt()) data[room::kKeyMemberKind] = query[keys::kQueryType];
  // isIntegral also takes offsets beyond the 32-bit range, such as 3000000000, which isInt
  // refuses.
  if (query[keys::kQueryOffset].isIntegral()) data[room::kKeyOffset] = query[keys::kQueryOffset];
  if (query[keys::kQueryLimit].isInt()) data[room::kKeyLimit] = query[keys::kQueryLimit];
  LinkPort::Request(room::kTypeMembers, CompactJson(data),
                    [room_id, cb, user_data](int code, const std::string& reply) {
                      const Json::Value members = ParseJsonObject(reply)[room::kKeyMembers];
                      // A failed request still hands over an array, an empty one, so the callback
                      // can parse the list without looking at the code first.
                      const std::string list =
                          CompactJson(members.isArray() ? members : Json::Value(Json::arrayValue));
                      if (cb) cb(room_id, code, list.c_str(), "", user_data);
                    });
}

void RoomCore::GetMembersByIds(std::int64_t room_id, const std::string& ids_json,
                               nim_ruzerazo_get_members_cb_func cb, const void* user_data) {
  Json::Value data = RoomData(room_id);
  const std::optional<Json::Value> ids = nbase::ReadJson(ids_json);
  // Unreadable ids don't stop the request; an empty list is sent and cb gets the answer.
  data[room::kKeyIds] = ids && ids->isArray() ? *ids : Json::Value(Json::arrayValue);
  LinkPort::Request(room::kTypeMembersByIds, CompactJson(data),
                    [room_id, cb, user_data](int code, const std::string& reply) {
                      const Json::Value members = ParseJsonObject(reply)[room::kKeyMembers];
                      const std::string list =
                          CompactJson(members.isArray() ? members : Json::Value(Json::arrayValue));
                      if (cb) cb(room_id, code, list.c_str(), "", user_data);
                    });
}

void RoomCore::SetAttribute(std::int64_t room_id, const std::string& info_json,
                            nim_ruzerazo_set_member_attribute_cb_func cb, const void* user_data) {
  const Json::Value info = ParseJsonObject(info_json);
  Json::Value data = RoomData(room_id);
  // Account and attribute go on as given, null when missing; judging them is left to the service.
  data[room::kKeyAccount] = info[keys::kAttrAccount];
  data[room::kKeyAttribute] = info[keys::kAttrAttribute];
  // True unless the caller gives a boolean: a missing value or a number such as 0 also counts as
  // true.
  data[room::kKeyOpt] = info[keys::kAttrOpt].isBool() ? info[keys::kAttrOpt].asBool() : true;
  LinkPort::Request(room::kTypeSetAttribute, CompactJson(data),
                    [room_id, cb, user_data](int code, const std::string& reply) {
                      const Json::Value member = ParseJsonObject(reply)[room::kKeyMember];
                      // Empty text, not an empty object, when the answer holds no member.
                      const std::string text = member.isObject() ? CompactJson(member) : "";
                      if (cb) cb(room_id, code, text.c_str(), "", user_data);
                    });
}

void RoomCore::Kick(std::int64_t room_id, const std::string& account,
                    const std::string& notify_ext, nim_ruzerazo_kick_member_cb_func cb,
                    const void* user_data) {
  Json::Value data = RoomData(room_id);
  data[room::kKeyAccount] = account;
  data[room::kKeyNotifyExt] = notify_ext;
  LinkPort::Request(room::kTypeKick, CompactJson(data),
                    [room_id, cb, user_data](int code, const std::string&) {
                      // The answer's body is not used; the code alone tells whether the kick
                      // worked.
                      if (cb) cb(room_id, code, "", user_data);
                    });
}

// ---- Callbacks ----------------------------------------------------------------------------------

void RoomCore::EmitEnter(std::int64_t room_id, int step, int code, const std::string& result) {
  // Shared by the connecting steps and the result. `result` is empty except after a successful
  // first enter.
  const Callbacks cb = Snapshot();
  if (cb.enter) cb.enter(room_id, step, code, result.c_str(), "", cb.enter_data);
}

void RoomCore::EmitExit(std::int64_t room_id, int code, int reason) {
  const Callbacks cb = Snapshot();
  if (cb.exit) cb.exit(room_id, code, reason, "", cb.exit_data);
}

void RoomCore::EmitLink(std::int64_t room_id, int condition) {
  const Callbacks cb = Snapshot();
  if (cb.link_condition) cb.link_condition(room_id, condition, "", cb.link_condition_data);
}

}  // namespace nim_sdk
