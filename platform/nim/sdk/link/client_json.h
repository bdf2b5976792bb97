// The JSON texts the client's C calls hand to their callbacks (keys in nim_client_keys.h).
#pragma once

#include <string>

#include "platform/nim/sdk/link/client_records.h"

namespace nim_sdk {

std::string LoginResultJson(const LoginResult& result);
std::string LogoutResultJson(int code);
std::string MultispotJson(const MultispotNotice& notice);
std::string KickoutJson(const KickoutNotice& notice);
std::string KickOtherJson(const KickOtherNotice& notice);
inline constexpr char kDisconnectJson[] = "{}";

}  // namespace nim_sdk
