// The IM chat rooms (frames in platform/nim/protocol/im_room_protocol.h): entry tokens, members,
// their notifications, kicks, attributes and the relay of members' messages. A chat room is the
// chat room of a room of the store; it is closed (404) while that room is closed.
//
// An entry token is bound to one account and one chat room, is used once and is valid for the
// token lifetime (60 s). Entering makes the account a member (owner and admins fixed, others
// temporary) until it exits, is kicked, its link closes or the room closes; one link per member.
//
// Runs on the listener's thread, called by the IM gateway for logged-in links.
#pragma once

#include <json/value.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/nim/protocol/im_link_frame.h"
#include "service/service_context.h"

namespace talvo::service {

class ImRooms {
 public:
  // Sends a text on the link with this id (nothing when it is gone).
  using Sender = std::function<void(std::uint64_t link_id, const std::string& text)>;
  using Logger = std::function<void(const std::string&)>;

  // Who sent a frame: a logged-in link.
  struct Caller {
    std::uint64_t link_id = 0;
    std::int64_t uid = 0;
    std::string account;  // the session token, lower case
    std::string mobile;
  };

  static constexpr std::chrono::milliseconds kTokenLifetime{60000};

  ImRooms(ServiceContext& context, Sender send, Logger diagnostics);

  static bool IsRoomFrame(const std::string& type);
  // A room frame of a logged-in link. False when it does not hold together (the gateway drops it).
  bool Handle(const Caller& caller, const im_link::Frame& frame, std::string* error);
  // The link is gone: its memberships end at once (302 to the others).
  void OnLinkGone(std::uint64_t link_id);

  // ---- Operator ------------------------------------------------------------------------------
  // Closes the room (by room id or chat-room id): every member exits with reason 1 and the room
  // is closed in the store. False when there is no such room.
  bool CloseRoom(const std::string& room);
  // The members online in the room (by room id or chat-room id), by enter time; nullopt when
  // there is no such room.
  std::optional<Json::Value> Members(const std::string& room);
  // The service's own kick (its HTTP kick-out): the member leaves with reason 2 and the others
  // hear 313 with the operator's account and nick. False when the account is not a member.
  bool KickOut(std::int64_t chat_room_id, const std::string& account,
               const std::string& operator_account, const std::string& operator_nick);
  // The account was put on the room's blacklist: when a member, it leaves with reason 5 and
  // the others hear 302. False when it was no member.
  bool SendOutBlacklisted(std::int64_t chat_room_id, const std::string& account);
  // Members on no link (the operator's fakes): `count` temporary members with varied VIP
  // levels, god icons and enter times, each announced with 301; or the `count` newest of them
  // taken out (302). The room's member count then; nullopt with *error for an unknown room.
  std::optional<int> AddFakeMembers(const std::string& room, int count, std::string* error);
  std::optional<int> RemoveFakeMembers(const std::string& room, int count, std::string* error);
  // A custom message {"type": type, "data": data} to every member of the room (room id or
  // chat-room id) from `sender` (a mobile number or session token; empty: the service's own
  // account). The number of members it reached; nullopt with *error when room or sender is
  // unknown.
  std::optional<int> SendCustomAs(const std::string& room, int type, const Json::Value& data,
                                  const std::string& sender, std::string* error);
  // The operator's faulty input, as it is: `attach` as the attachment of a custom message from
  // `sender` (as SendCustomAs), and `ext` as the extension of a room command (312) from the
  // service's account. How many members it reached; nullopt with *error as above.
  std::optional<int> SendRawCustomAs(const std::string& room, const std::string& attach,
                                     const std::string& sender, std::string* error);
  std::optional<int> NotifyRawCommand(const std::string& room, const std::string& ext,
                                      std::string* error);
  // The account's next `count` member queries (of any room) answer 416, as a chat room asked
  // too often does; 0 ends it. There is no limit of its own: paging must pass.
  void SetBusyAnswers(std::int64_t uid, int count);
  void SetTokenLifetime(std::chrono::milliseconds lifetime) { token_lifetime_ = lifetime; }
  // Hears of every room closed (by its room id), after its members were sent out.
  void AddCloseListener(std::function<void(const std::string& room_id)> listener) {
    close_listeners_.push_back(std::move(listener));
  }
  // Hears of every member who left a chat room (exit, kick, lost link), after the others heard.
  using LeaveListener =
      std::function<void(std::int64_t chat_room_id, const std::string& account)>;
  void SetLeaveListener(LeaveListener listener) { leave_listener_ = std::move(listener); }

  // ---- The room protocol ----------------------------------------------------------------------
  bool IsMember(std::int64_t chat_room_id, const std::string& account) const;
  // A notification (312) with `ext` to every member, the operator included.
  void NotifyAll(std::int64_t chat_room_id, int id, const std::string& operator_account,
                 const std::string& ext);
  // A custom message (IM type 100) from the account `from` to every member.
  // Returns how many members it reached.
  // With `except_account`, every member but him.
  int SendCustomToAll(std::int64_t chat_room_id, const std::string& from,
                      const std::string& from_nick, const std::string& attach,
                      const std::string& except_account = "");
  // A text message (IM type 0) from the account `from` with its extension `ext`, to every member.
  // Returns how many members it reached.
  int SendTextToAll(std::int64_t chat_room_id, const std::string& from,
                    const std::string& from_nick, const std::string& from_avatar,
                    const std::string& text, const std::string& ext);
  // Chat mute of an account in the chat room until `until` (seconds since 1970); 0 lifts it.
  void SetChatMute(std::int64_t chat_room_id, const std::string& account, std::int64_t until);

 private:
  struct Member {
    std::string account;
    std::int64_t uid = 0;
    std::string nick;
    std::string avatar;
    std::string ext;
    int type = 0;
    std::int64_t enter_time_ms = 0;
    bool temp_mute = false;
    std::uint64_t link_id = 0;  // 0: a member of the operator's making, on no link
    bool online = true;         // false: a fixed member listed while away
  };
  struct Room {
    std::string room_id;  // the store's room
    std::map<std::string, Member> members;  // by account
  };
  struct EntryToken {
    std::string account;
    std::int64_t chat_room_id = 0;
    std::chrono::steady_clock::time_point expires;
  };

  void OnToken(const Caller& caller, const im_link::Frame& frame, std::int64_t chat_room_id);
  bool OnEnter(const Caller& caller, const im_link::Frame& frame, std::int64_t chat_room_id);
  void OnExit(const Caller& caller, const im_link::Frame& frame, std::int64_t chat_room_id);
  bool OnSendMsg(const Caller& caller, const im_link::Frame& frame, std::int64_t chat_room_id);
  bool OnMembers(const Caller& caller, const im_link::Frame& frame, std::int64_t chat_room_id);
  bool OnMembersByIds(const Caller& caller, const im_link::Frame& frame,
                      std::int64_t chat_room_id);
  bool OnSetAttribute(const Caller& caller, const im_link::Frame& frame,
                      std::int64_t chat_room_id);
  bool OnKick(const Caller& caller, const im_link::Frame& frame, std::int64_t chat_room_id);

  // The caller's membership of an open chat room, or null.
  Member* FindMember(const Caller& caller, std::int64_t chat_room_id);
  // Takes the member out; `notify_id` (302 or 313) goes to the others with `operator_member`
  // as its operator, and the member hears `reason` unless it is negative.
  void RemoveMember(std::int64_t chat_room_id, const std::string& account, int notify_id,
                    const Member* operator_member, const std::string& notify_ext, int reason);
  void Broadcast(std::int64_t chat_room_id, const std::string& text,
                 const std::string& except_account = "");
  // A message of the service's making (not relayed from a link) to every member but
  // `except_account`.
  int SendToAll(std::int64_t chat_room_id, int type, const std::string& from,
                const std::string& from_nick, const std::string& from_avatar,
                const std::string& attach, const std::string& ext,
                const std::string& except_account = "");
  static Json::Value Notification(int id, const Member& op, const Member& target,
                                  const std::string& ext);
  Json::Value MemberJson(std::int64_t chat_room_id, const Member& member) const;
  // Muted by a room command ("16") and not lifted or run out.
  bool ChatMuted(std::int64_t chat_room_id, const std::string& account) const;
  // The room's owner and admins who are not members now, as offline fixed members.
  std::vector<Member> AbsentFixedMembers(std::int64_t chat_room_id);
  void Answer(const Caller& caller, const im_link::Frame& request, int code,
              const Json::Value& data = {});
  void Notify(std::uint64_t link_id, const char* type, const Json::Value& data);
  std::int64_t NextEnterTime();
  std::optional<std::int64_t> ChatRoomOf(const std::string& room);

  ServiceContext& context_;
  Sender send_;
  Logger diagnostics_;
  std::map<std::int64_t, Room> rooms_;  // by chat-room id; a room with members only
  std::map<std::string, EntryToken> tokens_;
  std::chrono::milliseconds token_lifetime_ = kTokenLifetime;
  std::int64_t last_enter_time_ms_ = 0;
  int fake_serial_ = 0;
  std::vector<std::function<void(const std::string& room_id)>> close_listeners_;
  LeaveListener leave_listener_;
  std::map<std::pair<std::int64_t, std::string>, std::int64_t> chat_mutes_;  // until, seconds
  std::map<std::int64_t, int> busy_answers_;  // by uid: member queries left to refuse
  // True (and one fewer left) when the account's member query is to be refused as too often.
  bool TakeBusyAnswer(std::int64_t uid);
  // Whether a member may send this message: 200, or the refusal's code.
  int RelayCheck(const Member& member, std::int64_t chat_room_id, int type,
                 const std::string& attach);
};

}  // namespace talvo::service
