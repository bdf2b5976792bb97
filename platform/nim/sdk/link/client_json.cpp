/*
 * Turns the session's records into the compact JSON texts for the C callbacks. Each public
 * function fills a new object under the shared keys and prints it through CompactJson; the login
 * and multi-device texts share one helper for their client lists. Nothing is kept between calls.
 */
#include "platform/nim/sdk/link/client_json.h"

#include <json/json.h>

#include "platform/nim/c_api/nim_client_keys.h"
#include "platform/nim/common/json_text.h"

namespace nim_sdk {

namespace {

namespace keys = nim_client_keys;

Json::Value ClientsJson(const std::vector<ClientInfo>& clients) {
  // Created as an array, so that no clients print as [] and not as null.
  Json::Value array(Json::arrayValue);
  for (const ClientInfo& client : clients) {
    Json::Value item(Json::objectValue);
    item[keys::kAppAccount] = client.account;
    item[keys::kClientType] = client.client_type;
    item[keys::kClientOs] = client.os;
    item[keys::kDeviceId] = client.device_id;
    item[keys::kMacAddress] = client.mac_address;
    // The cast names JsonCpp's own 64-bit type, so the right Value constructor is chosen whichever
    // type std::int64_t is here.
    item[keys::kLoginTime] = Json::Int64(client.login_time);
    array.append(item);
  }
  return array;
}

}  // namespace

// All five keys are written for each result, so a reader finds them at intermediate steps and on
// failure too, with an empty array when there are no other clients.
std::string LoginResultJson(const LoginResult& result) {
  Json::Value root(Json::objectValue);
  root[keys::kErrCode] = result.code;
  root[keys::kRelogin] = result.relogin;
  root[keys::kLoginStep] = result.step;
  root[keys::kOtherClients] = ClientsJson(result.other_clients);
  root[keys::kRetrying] = result.retrying;
  return nim_common::CompactJson(root);
}

std::string LogoutResultJson(int code) {
  Json::Value root(Json::objectValue);
  root[keys::kErrCode] = code;
  return nim_common::CompactJson(root);
}

std::string MultispotJson(const MultispotNotice& notice) {
  Json::Value root(Json::objectValue);
  root[keys::kNotifyType] = notice.notify_type;
  root[keys::kOtherClients] = ClientsJson(notice.clients);
  return nim_common::CompactJson(root);
}

std::string KickoutJson(const KickoutNotice& notice) {
  Json::Value root(Json::objectValue);
  root[keys::kClientType] = notice.client_type;
  root[keys::kKickReason] = notice.reason;
  return nim_common::CompactJson(root);
}

std::string KickOtherJson(const KickOtherNotice& notice) {
  Json::Value root(Json::objectValue);
  root[keys::kErrCode] = notice.code;
  // As with the client lists, an empty list of ids stays an array.
  Json::Value ids(Json::arrayValue);
  for (const std::string& id : notice.device_ids) ids.append(id);
  root[keys::kDeviceIds] = ids;
  return nim_common::CompactJson(root);
}

}  // namespace nim_sdk
