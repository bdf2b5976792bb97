/*
 * Builds the room state, with its seats and wait lists, from JSON, and stamps the shared clock of
 * room_state_clock.h whenever a state is parsed or assigned. The constructor fills the inherited
 * fields and stamps last; both assignment operators let RoomStateFields copy or move the data and
 * then stamp.
 */
#include "ruzerazo/session/records/room_state.h"

#include <utility>

#include "common/json/json_fields.h"
#include "ruzerazo/session/records/room_state_clock.h"

SeatInfo::SeatInfo(const Json::Value& object) {
  static const JsonTextField<SeatInfo> kFields[] = {
      {"isMute", &SeatInfo::isMute},
      {"isOpen", &SeatInfo::isOpen},
      {"seatIndex", &SeatInfo::seatIndex},
      {"token", &SeatInfo::token},
      {"charm", &SeatInfo::charm},
      {"isTop", &SeatInfo::isTop},
      {"selectIndex", &SeatInfo::selectIndex},
      {"selectToken", &SeatInfo::selectToken},
      {"published", &SeatInfo::published},
  };
  ReadJsonTextFields(object, kFields, *this);
  countDown = JsonInt(object, "countDown");
}

RadioWaitInfo::RadioWaitInfo(const Json::Value& object)
    : token(JsonString(object, "token")), seatType(JsonString(object, "seatType")) {}

RoomState::RoomState(const Json::Value& object) {
  version = JsonInt(object, "version");
  epoch = JsonString(object, "epoch");
  roomId = JsonString(object, "roomId");
  roomName = JsonString(object, "roomName");
  tag = JsonString(object, "tag");
  template_ = JsonString(object, "template");
  section = JsonString(object, "section");
  surplusTime = JsonString(object, "surplusTime");
  masterSeat = SeatInfo(JsonMember(object, "masterSeat"));
  seatList = ReadJsonRecordList<SeatInfo>(JsonMember(object, "seatList"));
  waitingList = JsonStringList(object, "waitingList");
  radioWaitInfoList = ReadJsonRecordList<RadioWaitInfo>(JsonMember(object, "radioWaitInfoList"));
  // Last, so a read that throws leaves the earlier arrival time in place.
  MarkRoomStateArrived();
}

// A defaulted assignment would copy the fields without marking the arrival. As the fields live in
// RoomStateFields, a new one is copied here without a change.
RoomState& RoomState::operator=(const RoomState& other) {
  RoomStateFields::operator=(other);
  MarkRoomStateArrived();
  return *this;
}

// Assigning a freshly parsed state marks twice, in its constructor and here; the second mark only
// renews the time.
RoomState& RoomState::operator=(RoomState&& other) {
  RoomStateFields::operator=(std::move(other));
  MarkRoomStateArrived();
  return *this;
}
