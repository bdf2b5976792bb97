// The base URLs of the service's hosts ("https://" and the host, no trailing slash) and the
// IM application key. Fixed values; nothing changes them.
#pragma once

#include <string>

std::string GetPassportHost();
std::string GetTradeHost();
std::string GetRoomHost();
std::string GetContentHost();
// The full URL of the legacy form API.
std::string GetLegacyApiUrl();
std::string GetImAppKey();
