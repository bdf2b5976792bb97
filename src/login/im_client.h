// The IM SDK client calls the login layer makes, gathered in one place: the program's are
// nim::Client's. The login layer's tests put recorders in their place.
#pragma once

#include <functional>
#include <string>

#include "platform/nim/wrapper/nim_client.h"

namespace login {

struct ImClientCalls {
  // Starts a login; false when it cannot start (then no result comes).
  std::function<bool(const std::string& app_key, const std::string& account,
                     const std::string& password, const nim::Client::LoginCallback& callback)>
      login;
  std::function<void()> relogin;
  std::function<void(int logout_type, const nim::Client::LogoutCallback& callback)> logout;
};

// The calls in use (nim::Client's unless replaced).
const ImClientCalls& ImClient();
// Replaces the calls; an empty ImClientCalls restores nim::Client's. UI thread only.
void SetImClientCalls(ImClientCalls calls);

}  // namespace login
