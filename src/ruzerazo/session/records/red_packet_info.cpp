/*
 * Reads a red packet's two texts straight from the JSON object.
 */
#include "ruzerazo/session/records/red_packet_info.h"

#include "common/json/json_read.h"

RedPacketInfo::RedPacketInfo(const Json::Value& object)
    : packet_id(JsonString(object, "packet_id")), countdown(JsonString(object, "countdown")) {}
