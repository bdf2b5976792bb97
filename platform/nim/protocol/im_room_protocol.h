// The chat rooms' frames on the IM link (envelope in im_link_protocol.h), shared by
// libnim_ruzerazo and talvo-service. Every request needs a logged-in link and names its chat
// room by kKeyRoomId; the service answers with the same type and rid.
#pragma once

namespace im_room {

// ---- Frame types: client requests (answered) ---------------------------------------------------
inline constexpr char kTypeToken[] = "room_token";    // room_id; answer: token
inline constexpr char kTypeEnter[] = "room_enter";    // room_id, token, nick, avatar, ext,
                                                      // notify_ext; answer: room, member (200) or
                                                      // reason (refused)
inline constexpr char kTypeExit[] = "room_exit";      // room_id
inline constexpr char kTypeSendMsg[] = "room_msg";    // room_id, msg; answer: msg as relayed;
                                                      // also the service's notice to the others
inline constexpr char kTypeMembers[] = "room_members";  // room_id, member_kind, offset,
                                                        // limit; answer: members
inline constexpr char kTypeMembersByIds[] = "room_members_by_ids";  // room_id, ids; answer: members
inline constexpr char kTypeSetAttribute[] = "room_member_attr";  // room_id, account, attribute,
                                                                 // opt; answer: member
inline constexpr char kTypeKick[] = "room_kick";  // room_id, account, notify_ext
// ---- Frame types: service notices ----------------------------------------------------------------
inline constexpr char kTypeExited[] = "room_exited";   // room_id, reason: the member is out
inline constexpr char kTypeNotice[] = "room_notice";   // room_id, notification

// ---- Request and answer keys ---------------------------------------------------------------------
inline constexpr char kKeyRoomId[] = "room_id";  // the chat room's id, a whole number
inline constexpr char kKeyToken[] = "token";
inline constexpr char kKeyNick[] = "nick";
inline constexpr char kKeyAvatar[] = "avatar";
inline constexpr char kKeyExt[] = "ext";
inline constexpr char kKeyNotifyExt[] = "notify_ext";
inline constexpr char kKeyRoom[] = "room";
inline constexpr char kKeyMember[] = "member";
inline constexpr char kKeyMembers[] = "members";
inline constexpr char kKeyMsg[] = "msg";
inline constexpr char kKeyMemberKind[] = "member_kind";  // kKindFixed or kKindTemporary
inline constexpr char kKeyOffset[] = "offset";  // ms; members who entered before it (0: now)
inline constexpr char kKeyLimit[] = "limit";
inline constexpr char kKeyIds[] = "ids";
inline constexpr char kKeyAccount[] = "account";
inline constexpr char kKeyAttribute[] = "attribute";
inline constexpr char kKeyOpt[] = "opt";
inline constexpr char kKeyReason[] = "reason";
inline constexpr char kKeyNotification[] = "notification";

// ---- The room record -----------------------------------------------------------------------------
inline constexpr char kRoomId[] = "id";
inline constexpr char kRoomName[] = "name";
inline constexpr char kRoomCreator[] = "creator";
inline constexpr char kRoomOnlineCount[] = "online_count";

// ---- The member record ---------------------------------------------------------------------------
inline constexpr char kMemberRoomId[] = "room_id";
inline constexpr char kMemberAccount[] = "account_id";
inline constexpr char kMemberType[] = "type";
inline constexpr char kMemberNick[] = "nick";
inline constexpr char kMemberAvatar[] = "avatar";
inline constexpr char kMemberExt[] = "ext";
inline constexpr char kMemberOnlineState[] = "online_state";  // 1 online
inline constexpr char kMemberEnterTime[] = "enter_timetag";   // ms since 1970
inline constexpr char kMemberTempMute[] = "temp_mute";        // bool

// ---- The message record --------------------------------------------------------------------------
inline constexpr char kMsgRoomId[] = "room_id";
inline constexpr char kMsgType[] = "msg_type";
inline constexpr char kMsgAttach[] = "msg_attach";
inline constexpr char kMsgBody[] = "msg_body";
inline constexpr char kMsgClientId[] = "client_msg_id";
inline constexpr char kMsgExt[] = "ext";
inline constexpr char kMsgFromId[] = "from_id";
inline constexpr char kMsgFromNick[] = "from_nick";
inline constexpr char kMsgFromAvatar[] = "from_avatar";
inline constexpr char kMsgTime[] = "time";  // ms, set by the service

// ---- The notification record ---------------------------------------------------------------------
inline constexpr char kNotifyId[] = "id";
inline constexpr char kNotifyExt[] = "ext";
inline constexpr char kNotifyOperator[] = "operator";
inline constexpr char kNotifyOperatorNick[] = "operator_nick";
inline constexpr char kNotifyTargets[] = "target";         // array of accounts
inline constexpr char kNotifyTargetNicks[] = "target_nick";  // array of nicks
inline constexpr char kNotifyTempMuted[] = "tempMuted";    // bool

// ---- Values --------------------------------------------------------------------------------------
// Member types.
inline constexpr int kMemberNormal = 0;     // fixed
inline constexpr int kMemberCreator = 1;    // fixed: the room's owner
inline constexpr int kMemberAdmin = 2;      // fixed
inline constexpr int kMemberTemporary = 3;  // a member only while online
// Member query kinds.
inline constexpr int kKindFixed = 0;
inline constexpr int kKindTemporary = 1;
// Attributes a member can be given (opt true) or lose (opt false).
inline constexpr int kAttributeAdmin = 1;   // on: admin; off: normal
inline constexpr int kAttributeNormal = 2;  // on: normal (fixed); off: temporary
// Notification ids.
inline constexpr int kNotifyMemberIn = 301;
inline constexpr int kNotifyMemberOut = 302;
inline constexpr int kNotifyCommand = 312;
inline constexpr int kNotifyKicked = 313;
// Exit reasons.
inline constexpr int kExitSelf = 0;
inline constexpr int kExitClosed = 1;
inline constexpr int kExitKicked = 2;
inline constexpr int kExitMultispot = 3;
inline constexpr int kExitIllegalState = 4;
inline constexpr int kExitBlacklisted = 5;
// Codes beside the link's.
inline constexpr int kCodeBlacklisted = 403;  // also: not allowed
inline constexpr int kCodeNoRoom = 404;       // no such room, or it is closed; also no member
inline constexpr int kCodeTooFrequent = 416;
inline constexpr int kCodeUnchanged = 417;    // the attribute is set already
inline constexpr int kCodeMuted = 13004;
// The page size of a member query when it names none, and its cap.
inline constexpr int kDefaultMemberLimit = 100;
inline constexpr int kMaxMemberLimit = 500;

}  // namespace im_room
