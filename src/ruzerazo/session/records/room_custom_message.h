// The chat-room custom-message envelope that the client writes: {"data":{...},"type":N} with
// N a JSON integer, as compact JSON text (sent as IM chat-room message type 100).
#pragma once

#include <string>

#include <json/value.h>

// Custom-message types that the records here write.
constexpr int kRoomCustomMsgUserNotice = 301;
constexpr int kRoomCustomMsgSeatEmotion = 316;

constexpr char kRoomCustomMsgTypeKey[] = "type";
constexpr char kRoomCustomMsgDataKey[] = "data";

std::string BuildRoomCustomMessage(int type, const Json::Value& data);
