// libnim: users' name cards, the account's mute and black lists, robots and teams. Callbacks run
// on the SDK's thread, once each, in order; texts are valid during the call only.
#pragma once

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

// A name card (JSON object): "accid", "name", "icon", "sign", "gender", "birth".
// A list record: "accid", "is_black", "is_mute". A robot: "accid", "name", "icon", "intro".
// A team: "tid", "name", "icon", "creator", "member_count", "type".

// What a relationship change is ("type" of the notice).
enum NIMUserSpecialRelationshipChangeType {
  kNIMUserSpecialRelationshipChangeTypeMarkBlack = 1,  // result: {"accid", "black"}
  kNIMUserSpecialRelationshipChangeTypeMarkMute = 2,   // result: {"accid", "mute"}
  kNIMUserSpecialRelationshipChangeTypeSyncMuteAndBlackList = 3,  // result: array of records
};
enum NIMRobotInfoChangeType { kNIMRobotChangeTypeSync = 1 };
// A friend change ("type" of the notice) and its result:
// 1 added: {"accid", "type": 1 (added directly)}; 2 deleted: {"accid"};
// 3 profile updated: {"info": profile}; 5 the login's list: {"list": [profiles]}.
// A friend profile: "accid", "flag" (1 friend), "alias".
enum NIMFriendChangeType {
  kNIMFriendChangeTypeRequest = 1,
  kNIMFriendChangeTypeDel = 2,
  kNIMFriendChangeTypeUpdate = 3,
  kNIMFriendChangeTypeSyncList = 5,
};
enum NIMVerifyType { kNIMVerifyTypeAdd = 1, kNIMVerifyTypeAgree = 3 };

// result: array of cards (those the service knows; an empty array without a link).
typedef void (*nim_user_get_user_name_card_cb_func)(const char* result, const char* json_extension,
                                                    const void* user_data);
// result: array of cards that changed.
typedef void (*nim_user_name_card_changed_cb_func)(const char* result, const char* json_extension,
                                                   const void* user_data);
// res_code 200 (415 without a link); result: array of list records.
typedef void (*nim_user_sync_muteandblacklist_cb_func)(int res_code, const char* result,
                                                       const char* json_extension,
                                                       const void* user_data);
typedef void (*nim_user_special_relationship_change_cb_func)(int type, const char* result,
                                                             const char* json_extension,
                                                             const void* user_data);
// The full robot list after each login.
typedef void (*nim_robot_change_cb_func)(int rescode, int type, const char* result,
                                         const char* json_extension, const void* user_data);
// team_count and result: the teams (array); 0 and "[]" without a link.
typedef void (*nim_team_query_all_my_teams_info_cb_func)(int team_count, const char* result,
                                                         const char* json_extension,
                                                         const void* user_data);

typedef void (*nim_friend_change_cb_func)(int type, const char* result, const char* json_extension,
                                          const void* user_data);
// profile: the friend's profile (JSON object), "" when the account is no friend.
typedef void (*nim_friend_get_profile_cb_func)(const char* accid, const char* profile,
                                               const char* json_extension, const void* user_data);

// accids: a JSON array of accounts (at most 150 are asked at once; more in several requests).
typedef void (*nim_user_get_user_name_card_online_func)(const char* accids,
                                                        const char* json_extension,
                                                        nim_user_get_user_name_card_cb_func cb,
                                                        const void* user_data);
typedef void (*nim_user_reg_user_name_card_changed_cb_func)(const char* json_extension,
                                                            nim_user_name_card_changed_cb_func cb,
                                                            const void* user_data);
typedef void (*nim_user_get_mute_blacklist_func)(const char* json_extension,
                                                 nim_user_sync_muteandblacklist_cb_func cb,
                                                 const void* user_data);
typedef void (*nim_user_reg_special_relationship_changed_cb_func)(
    const char* json_extension, nim_user_special_relationship_change_cb_func cb,
    const void* user_data);
typedef void (*nim_robot_reg_changed_callback_func)(const char* json_extension,
                                                    nim_robot_change_cb_func cb,
                                                    const void* user_data);
typedef void (*nim_team_query_all_my_teams_info_async_func)(
    const char* json_extension, nim_team_query_all_my_teams_info_cb_func cb,
    const void* user_data);

// Online state (entry points of this SDK's own): an event is {"accid", "online"}.
// res_code 200 (415 without a link, 414 for a malformed list); result: array of the current
// events of the accounts subscribed (empty when unsubscribing).
typedef void (*nim_subscribe_online_cb_func)(int res_code, const char* result,
                                             const void* user_data);
typedef void (*nim_online_event_cb_func)(const char* event, const void* user_data);
// accids: a JSON array of accounts (at most 150); subscribe false ends the subscriptions.
typedef void (*nim_subscribe_online_async_func)(const char* accids, bool subscribe,
                                                const char* json_extension,
                                                nim_subscribe_online_cb_func cb,
                                                const void* user_data);
typedef void (*nim_subscribe_reg_online_event_cb_func)(const char* json_extension,
                                                       nim_online_event_cb_func cb,
                                                       const void* user_data);

typedef void (*nim_friend_reg_changed_cb_func)(const char* json_extension,
                                               nim_friend_change_cb_func cb, const void* user_data);
typedef void (*nim_friend_get_profile_func)(const char* accid, const char* json_extension,
                                            nim_friend_get_profile_cb_func cb,
                                            const void* user_data);

#ifdef __cplusplus
}
#endif
