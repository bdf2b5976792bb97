// The JSON shapes in which the service describes its records to the client.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

#include "service/json_text.h"
#include "service/records.h"

namespace talvo::service {

// Whole years from a "yyyy-MM-dd" birthday to `now` (seconds since 1970); 0 when it is no such
// date or lies ahead.
int AgeOf(const std::string& birthday, std::int64_t now);
// How long ago a follow began, as the lists show it: "刚刚", "5分钟前", "3小时前", "2天前", then
// the date.
std::string TimeHint(std::int64_t since, std::int64_t now);

// "result" of a passport login.
Json::Value LoginResultJson(const UserRecord& user);
// "result" of the simple profile: the profile, the categories the user offers and whether the
// asker follows him.
Json::Value ProfileJson(const UserRecord& user, const std::vector<GodCategoryRecord>& categories,
                        bool followed);
// "result" of the homepage's base information: every value a text, the categories under
// "god_model" "cat_list"; the time hint tells since when the asker follows him ("" when he does
// not).
Json::Value BaseInfoJson(const UserRecord& user, const std::vector<GodCategoryRecord>& categories,
                         bool followed, const std::string& time_hint);
// One user of a room's admin or host list.
Json::Value RoomUserJson(const UserRecord& user);
// One entry of a radio host's guard ranking; "seat_type" marks the level held with "1".
Json::Value GuardJson(const GuardSeatRecord& guard);

struct RoomView {
  bool collected = false;
  // Lists only say that a room has a password; the enter reply carries it for the client's
  // check.
  bool reveal_password = false;
};
Json::Value RoomJson(const RoomRecord& room, const RoomView& view);
// The same room written straight as JSON text (list pages): equal to RoomJson's value.
void WriteRoomJson(JsonText& out, const RoomRecord& room, const RoomView& view);
// One room of the legacy search result.
Json::Value RoomSummaryJson(const RoomRecord& room);
Json::Value RoomTabJson(const RoomTabRecord& tab);
Json::Value GiftJson(const GiftRecord& gift);
Json::Value EmojiJson(const EmojiRecord& emoji);

}  // namespace talvo::service
