#include "lobby/own_room_status.h"

#include "common/json/json_read.h"

namespace {

// The answers of the own-room status query.
constexpr int kStatusFrozen = 0;
constexpr int kStatusOpen = 1;
constexpr int kStatusNone = 2;
constexpr int kStatusEnded = 3;
// A refusal that still means "make a room".
constexpr char kCodeNoRoom[] = "8010";

}  // namespace

OwnRoomAction OwnRoomActionFor(bool accepted, const Json::Value& result, const std::string& code) {
  if (!accepted) return code == kCodeNoRoom ? OwnRoomAction::kCreateEnded : OwnRoomAction::kNothing;
  switch (JsonValueInt(result)) {
    case kStatusFrozen:
      return OwnRoomAction::kFrozen;
    case kStatusOpen:
      return OwnRoomAction::kReopen;
    case kStatusNone:
      return OwnRoomAction::kCreate;
    case kStatusEnded:
      return OwnRoomAction::kCreateEnded;
    default:
      return OwnRoomAction::kNothing;
  }
}
