// What the client session reports: login results and the notices, before they become the JSON
// texts of the C interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nim_sdk {

struct ClientInfo {
  std::string account;
  int client_type = 0;
  std::string os;
  std::string device_id;
  std::string mac_address;
  std::int64_t login_time = 0;

  bool operator==(const ClientInfo&) const = default;
};

struct LoginResult {
  int code = 0;
  bool relogin = false;
  int step = 0;
  std::vector<ClientInfo> other_clients;
  bool retrying = false;

  bool operator==(const LoginResult&) const = default;
};

struct MultispotNotice {
  int notify_type = 0;
  std::vector<ClientInfo> clients;
};

struct KickoutNotice {
  int client_type = 0;
  int reason = 0;
};

struct KickOtherNotice {
  int code = 0;
  std::vector<std::string> device_ids;
};

}  // namespace nim_sdk
