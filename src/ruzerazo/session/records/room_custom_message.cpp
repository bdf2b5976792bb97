/*
 * Wraps message data in the type-and-data envelope and returns it as compact JSON text.
 */
#include "ruzerazo/session/records/room_custom_message.h"

#include "common/json/json_write.h"

std::string BuildRoomCustomMessage(int type, const Json::Value& data) {
  Json::Value envelope(Json::objectValue);
  envelope[kRoomCustomMsgTypeKey] = type;
  // Null or other non-object data goes out as {}, so "data" is always a JSON object.
  envelope[kRoomCustomMsgDataKey] = data.isObject() ? data : Json::Value(Json::objectValue);
  return WriteCompactJson(envelope);
}
