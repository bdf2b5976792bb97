// The chat-room custom-message envelope that the client writes: {"data":{...},"type":N} with
// N a JSON integer, as compact JSON text (sent as IM chat-room message type 100).
#pragma once

#include <string>

#include <json/value.h>

// Custom-message types (RoomCustomMsgType). Members send 301, 316, 319 and 412 to one another;
// every other type comes only from the service's own account.
constexpr int kRoomCustomMsgUserNotice = 301;
constexpr int kRoomCustomMsgLeaveNotice = 302;
constexpr int kRoomCustomMsgGift = 303;
constexpr int kRoomCustomMsgForceClosed = 306;
constexpr int kRoomCustomMsgFreeGift = 309;
constexpr int kRoomCustomMsgSeatEmotion = 316;
constexpr int kRoomCustomMsgGuardOpened = 317;
constexpr int kRoomCustomMsgSoundLevel = 319;
constexpr int kRoomCustomMsgCharmTop = 402;
constexpr int kRoomCustomMsgRicherTop = 403;
constexpr int kRoomCustomMsgOrder = 406;
constexpr int kRoomCustomMsgOrderToo = 407;
constexpr int kRoomCustomMsgRedPacket = 409;
constexpr int kRoomCustomMsgRoomTip = 412;
constexpr int kRoomCustomMsgAdminSet = 501;
constexpr int kRoomCustomMsgAdminRemoved = 502;
constexpr int kRoomCustomMsgPassword = 503;

// The account the service's own custom messages come from; no user has it.
constexpr char kRoomServiceAccount[] = "talvo_room_service";

constexpr char kRoomCustomMsgTypeKey[] = "type";
constexpr char kRoomCustomMsgDataKey[] = "data";

std::string BuildRoomCustomMessage(int type, const Json::Value& data);
