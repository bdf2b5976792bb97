// The JSON shapes in which the service describes its records to the client.
#pragma once

#include <string>

#include <json/value.h>

#include "service/records.h"

namespace talvo::service {

// "result" of a passport login.
Json::Value LoginResultJson(const UserRecord& user);
// "result" of the simple profile.
Json::Value ProfileJson(const UserRecord& user, bool followed);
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
// One room of the legacy search result.
Json::Value RoomSummaryJson(const RoomRecord& room);
Json::Value RoomTabJson(const RoomTabRecord& tab);
Json::Value GiftJson(const GiftRecord& gift);
Json::Value EmojiJson(const EmojiRecord& emoji);

}  // namespace talvo::service
