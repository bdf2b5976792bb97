// The room as the room service sees it at one moment: seats, wait lists and the blind-date
// section (the room-info reply of the room-command service).
#pragma once

#include <string>
#include <vector>

#include <json/value.h>

struct SeatInfo {
  SeatInfo() = default;
  explicit SeatInfo(const Json::Value& object);

  std::string isMute;
  std::string isOpen;
  std::string seatIndex;
  std::string token;  // empty for a free seat
  std::string charm;
  std::string isTop;
  std::string selectIndex;  // blind date: the chosen seat index
  std::string selectToken;  // blind date: the chosen user
  std::string published;
  int countDown = 0;
};

// One entry of the radio room's wait list.
struct RadioWaitInfo {
  RadioWaitInfo() = default;
  explicit RadioWaitInfo(const Json::Value& object);

  std::string token;
  std::string seatType;
};

struct RoomStateFields {
  int version = 0;
  std::string epoch;  // the service's start: versions of different epochs do not compare
  std::string roomId;
  std::string roomName;
  std::string tag;
  std::string template_;  // "template"; renamed because `template` is a keyword
  std::string section;      // BlindDateSection as decimal text
  std::string surplusTime;  // seconds left of the blind-date section
  SeatInfo masterSeat;      // the host seat
  std::vector<SeatInfo> seatList;
  std::vector<std::string> waitingList;  // user tokens
  std::vector<RadioWaitInfo> radioWaitInfoList;
};

// Building a room state from JSON and assigning one both mark the arrival of a room state
// (room_state_clock.h), which restarts the interval to the next fetch. Copy construction
// does not.
struct RoomState : RoomStateFields {
  RoomState() = default;
  explicit RoomState(const Json::Value& object);
  RoomState(const RoomState&) = default;
  RoomState(RoomState&&) = default;
  RoomState& operator=(const RoomState& other);
  RoomState& operator=(RoomState&& other);
};
