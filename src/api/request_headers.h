// The signed header set of the main JSON API and the room-command API.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/nim/wrapper/nim_http.h"

// A header's name and value.
using HeaderField = std::pair<std::string, std::string>;

// The 15 headers in their fixed order, "X-AppKey" (the signing key) included and
// "X-Authorization" its MD5 digest over the 13 before it.
std::vector<HeaderField> BuildRequestHeaders(const std::string& udid,
                                             const std::string& client_time,
                                             const std::string& access_token);

// The text the digest is taken of: {"name":"value",...} over the given headers, unescaped.
std::string BuildDigestText(const std::vector<HeaderField>& headers);

// Whole seconds since 1970-01-01 UTC, times 1000, in decimal (ends in "000").
std::string ClientTimeText(int64_t unix_seconds);
std::string CurrentClientTime();

// The device id: AppContext's, else the global setting "UDID", else a new UUID (kept in
// AppContext for the rest of the run).
std::string GetDeviceId();

// Builds the header set for now and adds every header but "X-AppKey" to the request.
void AddRequestHeaders(nim_http::HttpRequestHandle request);
