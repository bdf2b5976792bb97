// The account the program last logged in with (lower case), for calls that work inside its
// folder from any thread; "" before the first login.
#pragma once

#include <string>

namespace nim_sdk {

std::string CurrentAccount();
void SetCurrentAccount(const std::string& account);

}  // namespace nim_sdk
