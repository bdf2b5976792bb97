// The IM link's users: name cards, the black and mute flags one account keeps on others,
// robots and teams. Shared by the SDK (libnim) and talvo-service; envelope as im_link_protocol.h.
//
// | type            | from    | data                                | answer data        |
// |-----------------|---------|-------------------------------------|--------------------|
// | user_cards      | client  | accounts (array of texts, <= 150)   | cards              |
// | user_card       | service | cards: cards that changed           |                    |
// | user_relations  | client  |                                     | relations          |
// | user_relation   | service | type (1 black, 2 mute), accid, on   |                    |
// | robots          | client  |                                     | robots             |
// | event_subscribe | client  | accounts, on (subscribe or not)     | events (current)   |
// | event           | service | accid, online: a subscribed account |                    |
// |                 |         | came online (its first client) or   |                    |
// |                 |         | went offline (its last)             |                    |
// | teams           | client  |                                     | teams              |
// | friends         | client  |                                     | friends            |
// | friend          | service | type (1 added, 2 deleted, 3 alias), |                    |
// |                 |         | accid, profile (1 and 3)            |                    |
//
// A card never carries the mobile number. After each login, before its messages, the client
// asks user_relations, friends and robots (im_talk_protocol.h has the rest of the order).
// Friends are two accounts that follow each other.
#pragma once

namespace im_user {

inline constexpr char kTypeCards[] = "user_cards";
inline constexpr char kTypeCardChanged[] = "user_card";
inline constexpr char kTypeRelations[] = "user_relations";
inline constexpr char kTypeRelationChanged[] = "user_relation";
inline constexpr char kTypeRobots[] = "robots";
inline constexpr char kTypeTeams[] = "teams";
inline constexpr char kTypeFriends[] = "friends";
inline constexpr char kTypeSubscribe[] = "event_subscribe";
inline constexpr char kTypeOnlineEvent[] = "event";
inline constexpr char kTypeFriendChanged[] = "friend";

inline constexpr char kKeyAccounts[] = "accounts";
inline constexpr char kKeyCards[] = "cards";
inline constexpr char kKeyRelations[] = "relations";
inline constexpr char kKeyRobots[] = "robots";
inline constexpr char kKeyTeams[] = "teams";
inline constexpr char kKeyFriends[] = "friends";
inline constexpr char kKeyProfile[] = "profile";
inline constexpr char kKeyEvents[] = "events";
// An online event.
inline constexpr char kEventAccid[] = "accid";
inline constexpr char kEventOnline[] = "online";
inline constexpr char kKeyType[] = "type";
inline constexpr char kKeyOn[] = "on";

// A name card (the SDK's keys).
inline constexpr char kCardAccid[] = "accid";
inline constexpr char kCardName[] = "name";
inline constexpr char kCardIcon[] = "icon";
inline constexpr char kCardSign[] = "sign";
inline constexpr char kCardGender[] = "gender";  // 0 unknown, 1 male, 2 female
inline constexpr char kCardBirth[] = "birth";
// A relation: accid and the two flags.
inline constexpr char kRelationAccid[] = "accid";
inline constexpr char kRelationBlack[] = "is_black";
inline constexpr char kRelationMute[] = "is_mute";
// A robot.
inline constexpr char kRobotAccid[] = "accid";
inline constexpr char kRobotName[] = "name";
inline constexpr char kRobotIcon[] = "icon";
inline constexpr char kRobotIntro[] = "intro";
// A team.
inline constexpr char kTeamId[] = "tid";
inline constexpr char kTeamName[] = "name";
inline constexpr char kTeamIcon[] = "icon";
inline constexpr char kTeamOwner[] = "creator";
inline constexpr char kTeamMemberCount[] = "member_count";
inline constexpr char kTeamType[] = "type";  // 0 normal

// A friend profile.
inline constexpr char kFriendAccid[] = "accid";
inline constexpr char kFriendFlag[] = "flag";  // 1 friend
inline constexpr char kFriendAlias[] = "alias";
inline constexpr int kFriendAdded = 1;
inline constexpr int kFriendDeleted = 2;
inline constexpr int kFriendUpdated = 3;

inline constexpr int kRelationBlackChanged = 1;
inline constexpr int kRelationMuteChanged = 2;
inline constexpr int kMaxCardsAsked = 150;

}  // namespace im_user
