/*
 * Turns the service's JSON list of an account's clients into ClientInfo records, all or nothing:
 * one bad entry rejects the whole list.
 */
#include "platform/nim/sdk/link/link_frames.h"

#include "platform/nim/protocol/im_link_protocol.h"

namespace nim_sdk {

std::optional<std::vector<ClientInfo>> ParseClients(const Json::Value& value) {
  std::vector<ClientInfo> clients;
  if (value.isNull()) return clients;
  if (!value.isArray()) return std::nullopt;
  for (const Json::Value& item : value) {
    if (!item.isObject()) return std::nullopt;
    auto account = im_link::TextMember(item, im_link::kKeyClientAccount);
    auto type = im_link::IntMember(item, im_link::kKeyClientType, 0);
    auto os = im_link::TextMember(item, im_link::kKeyClientOs);
    auto device = im_link::TextMember(item, im_link::kKeyDeviceId);
    auto mac = im_link::TextMember(item, im_link::kKeyMacAddress);
    // operator[] on a const value gives null for a missing member, so an absent login time passes
    // here and becomes 0 below, while a text such as "12" fails the list.
    const Json::Value& time = item[im_link::kKeyLoginTime];
    if (!account || !type || !os || !device || !mac || !(time.isNull() || time.isInt64())) {
      return std::nullopt;
    }
    clients.push_back({*account, *type, *os, *device, *mac, time.isNull() ? 0 : time.asInt64()});
  }
  return clients;
}

}  // namespace nim_sdk
