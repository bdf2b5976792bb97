// The logged-in account's tokens as requests carry them.
#pragma once

#include <string>

// The session token, sent as "token", "fromToken", "fromUser" or "operateUserToken".
std::string GetUserToken();
// The access token of the "X-AccessToken" header, or "null" before login.
std::string GetAccessToken();
