// libnim's user, robot and team calls, on the SDK's thread in call order.
#include <string>
#include <type_traits>

#include "platform/nim/c_api/nim_export.h"
#include "platform/nim/c_api/nim_user_def.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/sdk/client/client_core.h"
#include "platform/nim/sdk/talk/talk_notices.h"

namespace {

// A null text is read as an empty one. The callers run this in their capture lists, so the parsing
// is done before the C call returns and the task holds no pointer into the caller's buffer.
Json::Value ParseArray(const char* text) { return nim_common::ParseJsonArray(text ? text : ""); }

// Takes the task by value and moves it on, so whatever the task captured lives as long as the task
// does.
void OnUsers(std::function<void(nim_sdk::UserCore&)> task) {
  nim_sdk::ClientCore::Instance().WithUsers(std::move(task));
}

}  // namespace

NIM_SDK_EXPORT void nim_user_get_user_name_card_online(const char* accids,
                                                       const char* /*json_extension*/,
                                                       nim_user_get_user_name_card_cb_func cb,
                                                       const void* user_data) {
  OnUsers([accounts = ParseArray(accids), cb, user_data](nim_sdk::UserCore& users) {
    // There are two steps: the task starts the query, and the inner function gets the cards,
    // possibly after the task is gone. That is why cb and user_data are captured by value a second
    // time.
    users.QueryCards(accounts, [cb, user_data](const Json::Value& cards) {
      // This callback has no result code, so the receiver sees only the cards that QueryCards
      // hands over. The last text is passed empty, not null.
      if (cb) cb(nim_common::CompactJson(cards).c_str(), "", user_data);
    });
  });
}

NIM_SDK_EXPORT void nim_user_reg_user_name_card_changed_cb(const char* /*json_extension*/,
                                                           nim_user_name_card_changed_cb_func cb,
                                                           const void* user_data) {
  // One receiver at a time: registering again overwrites both the function and its data.
  nim_sdk::TalkNotices::Update([&](nim_sdk::TalkNoticeSlots& slots) {
    slots.cards = cb;
    slots.cards_data = user_data;
  });
}

NIM_SDK_EXPORT void nim_user_get_mute_blacklist(const char* /*json_extension*/,
                                                nim_user_sync_muteandblacklist_cb_func cb,
                                                const void* user_data) {
  OnUsers([cb, user_data](nim_sdk::UserCore& users) {
    users.MuteBlackList([cb, user_data](int code, const Json::Value& list) {
      // Here the code of the request is passed on along with the list, so the receiver can tell a
      // failure from an empty list.
      if (cb) cb(code, nim_common::CompactJson(list).c_str(), "", user_data);
    });
  });
}

NIM_SDK_EXPORT void nim_user_reg_special_relationship_changed_cb(
    const char* /*json_extension*/, nim_user_special_relationship_change_cb_func cb,
    const void* user_data) {
  // The data pointer is stored next to the function and handed back untouched, so its owner has to
  // keep it valid as long as the registration stands.
  nim_sdk::TalkNotices::Update([&](nim_sdk::TalkNoticeSlots& slots) {
    slots.relation = cb;
    slots.relation_data = user_data;
  });
}

NIM_SDK_EXPORT void nim_robot_reg_changed_callback(const char* /*json_extension*/,
                                                   nim_robot_change_cb_func cb,
                                                   const void* user_data) {
  // This only fills the slot; no task is queued for the SDK's thread.
  nim_sdk::TalkNotices::Update([&](nim_sdk::TalkNoticeSlots& slots) {
    slots.robots = cb;
    slots.robots_data = user_data;
  });
}

NIM_SDK_EXPORT void nim_team_query_all_my_teams_info_async(
    const char* /*json_extension*/, nim_team_query_all_my_teams_info_cb_func cb,
    const void* user_data) {
  OnUsers([cb, user_data](nim_sdk::UserCore& users) {
    users.Teams([cb, user_data](const Json::Value& teams) {
      // The count comes from the same value that is written out as text, so the two agree: three
      // teams give 3 and a list of three. The cast is needed because the JSON size is unsigned and
      // the callback takes an int.
      if (cb) cb(static_cast<int>(teams.size()), nim_common::CompactJson(teams).c_str(), "", user_data);
    });
  });
}

NIM_SDK_EXPORT void nim_friend_reg_changed_cb(const char* /*json_extension*/,
                                              nim_friend_change_cb_func cb, const void* user_data) {
  // The pair is replaced as a whole; setting only one of the two would call the new function with
  // the old data.
  nim_sdk::TalkNotices::Update([&](nim_sdk::TalkNoticeSlots& slots) {
    slots.friends = cb;
    slots.friends_data = user_data;
  });
}

NIM_SDK_EXPORT void nim_friend_get_profile(const char* accid, const char* /*json_extension*/,
                                           nim_friend_get_profile_cb_func cb,
                                           const void* user_data) {
  OnUsers([account = std::string(accid ? accid : ""), cb, user_data](nim_sdk::UserCore& users) {
    // The account is captured again for the answer, because the callback names the account it was
    // asked about and the caller's text is gone by then.
    users.FriendProfile(account, [account, cb, user_data](const Json::Value& profile) {
      // A profile that is not an object becomes an empty text, so the receiver recognizes a
      // missing profile without parsing JSON.
      const std::string text = profile.isObject() ? nim_common::CompactJson(profile) : "";
      if (cb) cb(account.c_str(), text.c_str(), "", user_data);
    });
  });
}

NIM_SDK_EXPORT void nim_subscribe_online_async(const char* accids, bool subscribe,
                                               const char* /*json_extension*/,
                                               nim_subscribe_online_cb_func cb,
                                               const void* user_data) {
  // One call serves both directions: subscribe is handed on as it is, and the answer has the same
  // form for starting and for ending a subscription.
  OnUsers([accounts = ParseArray(accids), subscribe, cb, user_data](nim_sdk::UserCore& users) {
    users.Subscribe(accounts, subscribe, [cb, user_data](int code, const Json::Value& events) {
      if (cb) cb(code, nim_common::CompactJson(events).c_str(), user_data);
    });
  });
}

NIM_SDK_EXPORT void nim_subscribe_reg_online_event_cb(const char* /*json_extension*/,
                                                      nim_online_event_cb_func cb,
                                                      const void* user_data) {
  // Online events that come later go to this slot, while the answer to a subscription goes to the
  // callback given with that call.
  nim_sdk::TalkNotices::Update([&](nim_sdk::TalkNoticeSlots& slots) {
    slots.online = cb;
    slots.online_data = user_data;
  });
}

// The signatures are compared exactly, const and return type included, so a changed export cannot
// drift from its declared type unnoticed.
static_assert(std::is_same_v<decltype(&nim_subscribe_online_async), nim_subscribe_online_async_func>);
static_assert(std::is_same_v<decltype(&nim_subscribe_reg_online_event_cb),
                             nim_subscribe_reg_online_event_cb_func>);
static_assert(std::is_same_v<decltype(&nim_friend_reg_changed_cb), nim_friend_reg_changed_cb_func>);
static_assert(std::is_same_v<decltype(&nim_friend_get_profile), nim_friend_get_profile_func>);
static_assert(std::is_same_v<decltype(&nim_user_get_user_name_card_online),
                             nim_user_get_user_name_card_online_func>);
static_assert(std::is_same_v<decltype(&nim_user_reg_user_name_card_changed_cb),
                             nim_user_reg_user_name_card_changed_cb_func>);
static_assert(std::is_same_v<decltype(&nim_user_get_mute_blacklist), nim_user_get_mute_blacklist_func>);
static_assert(std::is_same_v<decltype(&nim_user_reg_special_relationship_changed_cb),
                             nim_user_reg_special_relationship_changed_cb_func>);
static_assert(std::is_same_v<decltype(&nim_robot_reg_changed_callback),
                             nim_robot_reg_changed_callback_func>);
static_assert(std::is_same_v<decltype(&nim_team_query_all_my_teams_info_async),
                             nim_team_query_all_my_teams_info_async_func>);
