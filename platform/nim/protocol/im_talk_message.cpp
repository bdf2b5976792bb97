/*
 * Checks one-to-one messages and rebuilds them key by key into a new object, so a key not listed
 * here is dropped rather than passed on. ReadDelivered first runs ReadOutgoing, then adds the
 * service's fields to its result. Both stop at the first fault and return a refusal without a
 * message. The size limit is applied to the rebuilt copy through ContentBytes, so dropped keys do
 * not count.
 */
#include "platform/nim/protocol/im_talk_message.h"

#include <json/writer.h>

#include <climits>

#include "platform/nim/protocol/im_talk_protocol.h"

namespace im_talk {

namespace {

// Used for both copying and measuring: a key added here is also counted against kMaxMessageBytes.
constexpr const char* kTextKeys[] = {kMsgBody, kMsgAttach, kMsgServerExt};
constexpr const char* kFlagKeys[] = {kMsgResendFlag, kMsgCloudHistory, kMsgRoam,
                                     kMsgSync,       kMsgPushEnable,   kMsgPushNeedBadge,
                                     kMsgRoutable,   kMsgOffline};
// In bytes, not characters. It bounds the ids, which ContentBytes leaves out.
constexpr std::size_t kMaxIdBytes = 128;

MessageCheck Refuse(int code, std::string error) { return {std::nullopt, code, std::move(error)}; }

// isInt, not isIntegral: the library throws when asked for a whole number out of its range.
bool IsInt(const Json::Value& value) { return value.isInt(); }

// A text member that must be there and not be empty.
bool Id(const Json::Value& msg, const char* key) {
  const Json::Value& value = msg[key];
  return value.isString() && !value.asString().empty() && value.asString().size() <= kMaxIdBytes;
}

}  // namespace

std::size_t ContentBytes(const Json::Value& msg) {
  // Measured by the writer the link's frames are made with, so that what is counted is what
  // the frame carries (a CJK character is 3 bytes of UTF-8 but 6 escaped).
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  std::size_t bytes = 0;
  for (const char* key : kTextKeys) {
    if (!msg[key].isString()) continue;
    // The written text has its quotes: an empty text is 2 bytes and counts 0, a single line feed
    // is written as \n and counts 2.
    const std::size_t quoted = Json::writeString(builder, msg[key]).size();
    bytes += quoted >= 2 ? quoted - 2 : 0;
  }
  return bytes;
}

MessageCheck ReadOutgoing(const Json::Value& msg) {
  if (!msg.isObject()) return Refuse(kCodeBadMessage, "the message is not an object");
  Json::Value kept(Json::objectValue);
  // A missing "to_type" passes and is filled in as kSessionP2p below; one that is there must
  // match.
  if (msg.isMember(kMsgToType) && !(IsInt(msg[kMsgToType]) && msg[kMsgToType].asInt() == kSessionP2p))
    return Refuse(kCodeBadMessage, "not a one-to-one message");
  kept[kMsgToType] = kSessionP2p;
  if (!Id(msg, kMsgToAccid)) return Refuse(kCodeBadMessage, "no receiver");
  kept[kMsgToAccid] = msg[kMsgToAccid];
  if (!Id(msg, kMsgClientId)) return Refuse(kCodeBadMessage, "no client message id");
  kept[kMsgClientId] = msg[kMsgClientId];
  const Json::Value& type = msg[kMsgType];
  // A missing key reads as null here, which is no int, so it is refused as well.
  if (!IsInt(type)) return Refuse(kCodeBadMessage, "no message type");
  if (type.asInt() != kMsgTypeText && type.asInt() != kMsgTypeTip &&
      type.asInt() != kMsgTypeCustom)
    return Refuse(kCodeBadMessage, "message type " + std::to_string(type.asInt()));
  kept[kMsgType] = type.asInt();
  for (const char* key : kTextKeys) {
    if (!msg.isMember(key)) continue;
    if (!msg[key].isString()) return Refuse(kCodeBadMessage, std::string(key) + " is not a text");
    kept[key] = msg[key];
  }
  for (const char* key : kFlagKeys) {
    if (!msg.isMember(key)) continue;
    if (!msg[key].isBool()) return Refuse(kCodeBadMessage, std::string(key) + " is not a flag");
    kept[key] = msg[key];
  }
  // Exactly kMaxMessageBytes still passes: 61440 bytes are taken, 61441 refused.
  if (ContentBytes(kept) > kMaxMessageBytes) return Refuse(kCodeTooLarge, "the message is too large");
  return {std::move(kept), 0, {}};
}

MessageCheck ReadDelivered(const Json::Value& msg) {
  MessageCheck check = ReadOutgoing(msg);
  if (!check.msg) return check;
  // A reference into check, so what is added below is in the message returned.
  Json::Value& kept = *check.msg;
  if (!Id(msg, kMsgFromId)) return Refuse(kCodeBadMessage, "no sender");
  kept[kMsgFromId] = msg[kMsgFromId];
  const Json::Value& time = msg[kMsgTime];
  // The range is tested before asInt64, which throws on a number that does not fit.
  if (!time.isInt64() || time.asInt64() <= 0) return Refuse(kCodeBadMessage, "no time");
  kept[kMsgTime] = Json::Int64(time.asInt64());
  if (!IsInt(msg[kMsgFeature])) return Refuse(kCodeBadMessage, "no feature");
  kept[kMsgFeature] = msg[kMsgFeature].asInt();
  if (msg.isMember(kMsgFromClientType)) {
    if (!IsInt(msg[kMsgFromClientType])) return Refuse(kCodeBadMessage, "client type is not a number");
    kept[kMsgFromClientType] = msg[kMsgFromClientType].asInt();
  }
  return check;
}

}  // namespace im_talk
