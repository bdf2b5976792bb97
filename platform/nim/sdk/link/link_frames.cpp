#include "platform/nim/sdk/link/link_frames.h"

#include <json/json.h>

#include <climits>
#include <memory>

#include "platform/nim/common/json_text.h"
#include "platform/nim/protocol/im_link_protocol.h"

namespace nim_sdk {

namespace {

bool FitsInt(const Json::Value& value) {
  return value.isIntegral() && value.asInt64() >= INT_MIN && value.asInt64() <= INT_MAX;
}

}  // namespace

std::string BuildFrame(const std::string& type, std::int64_t rid, const Json::Value& data) {
  Json::Value frame(Json::objectValue);
  frame[im_link::kKeyType] = type;
  if (rid > 0) frame[im_link::kKeyRequestId] = Json::Int64(rid);
  if (data.isObject() && !data.empty()) frame[im_link::kKeyData] = data;
  return nim_common::CompactJson(frame);
}

std::optional<LinkFrame> ParseFrame(const std::string& text, std::string* error) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
    *error = "not JSON";
    return std::nullopt;
  }
  if (!root.isObject()) {
    *error = "not a JSON object";
    return std::nullopt;
  }
  LinkFrame frame;
  const Json::Value& type = root[im_link::kKeyType];
  if (!type.isString() || type.asString().empty()) {
    *error = "no frame type";
    return std::nullopt;
  }
  frame.type = type.asString();
  if (root.isMember(im_link::kKeyRequestId)) {
    const Json::Value& rid = root[im_link::kKeyRequestId];
    if (!rid.isIntegral() || rid.asInt64() < 0) {
      *error = "request id is not a whole number";
      return std::nullopt;
    }
    frame.rid = rid.asInt64();
  }
  if (root.isMember(im_link::kKeyCode)) {
    const Json::Value& code = root[im_link::kKeyCode];
    if (!FitsInt(code)) {
      *error = "code is not a whole number";
      return std::nullopt;
    }
    frame.code = code.asInt();
  }
  if (root.isMember(im_link::kKeyData)) {
    const Json::Value& data = root[im_link::kKeyData];
    if (!data.isObject()) {
      *error = "data is not an object";
      return std::nullopt;
    }
    frame.data = data;
  }
  return frame;
}

std::optional<int> IntMember(const Json::Value& object, const char* key, int fallback) {
  if (!object.isMember(key)) return fallback;
  const Json::Value& value = object[key];
  if (!FitsInt(value)) return std::nullopt;
  return value.asInt();
}

std::optional<std::string> TextMember(const Json::Value& object, const char* key) {
  if (!object.isMember(key)) return std::string();
  const Json::Value& value = object[key];
  if (!value.isString()) return std::nullopt;
  return value.asString();
}

std::optional<std::vector<ClientInfo>> ParseClients(const Json::Value& value) {
  std::vector<ClientInfo> clients;
  if (value.isNull()) return clients;
  if (!value.isArray()) return std::nullopt;
  for (const Json::Value& item : value) {
    if (!item.isObject()) return std::nullopt;
    ClientInfo client;
    auto account = TextMember(item, im_link::kKeyClientAccount);
    auto type = IntMember(item, im_link::kKeyClientType, 0);
    auto os = TextMember(item, im_link::kKeyClientOs);
    auto device = TextMember(item, im_link::kKeyDeviceId);
    auto mac = TextMember(item, im_link::kKeyMacAddress);
    const Json::Value& time = item[im_link::kKeyLoginTime];
    if (!account || !type || !os || !device || !mac || !(time.isNull() || time.isIntegral())) {
      return std::nullopt;
    }
    client.account = *account;
    client.client_type = *type;
    client.os = *os;
    client.device_id = *device;
    client.mac_address = *mac;
    client.login_time = time.isNull() ? 0 : time.asInt64();
    clients.push_back(std::move(client));
  }
  return clients;
}

}  // namespace nim_sdk
