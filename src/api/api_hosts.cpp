/*
 * Hands out the fixed host texts and the IM key as new std::string copies, so callers may keep or
 * change what they get.
 */
#include "api/api_hosts.h"

#include "api/api_constants.h"

std::string GetPassportHost() { return api_protocol::kPassportHost; }
std::string GetTradeHost() { return api_protocol::kTradeHost; }
std::string GetRoomHost() { return api_protocol::kRoomHost; }
std::string GetContentHost() { return api_protocol::kContentHost; }
std::string GetLegacyApiUrl() { return api_protocol::kLegacyApiUrl; }
std::string GetImAppKey() { return api_protocol::kImAppKey; }
