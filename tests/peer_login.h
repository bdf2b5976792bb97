// A test peer's passport login (room_peer, im_peer): the account's login and profile into the
// application context, as the login window keeps them; a refused login is the event
// "login_failed" with the server's code.
#pragma once

#include <functional>
#include <string>

namespace talvo_test {

// `then` gets the session token once the profile was asked for (on the HTTP transport's thread).
void PassportLogin(const std::string& mobile, std::function<void(const std::string& token)> then);

}  // namespace talvo_test
