/*
 * Keeps one replaceable set of SDK calls, filled with nim::Client's on first use. ImClient returns
 * a reference to that set, so a reference kept by a caller sees a later replacement.
 */
#include "login/im_client.h"

namespace login {
namespace {

ImClientCalls SdkCalls() {
  ImClientCalls calls;
  calls.login = [](const std::string& app_key, const std::string& account,
                   const std::string& password, const nim::Client::LoginCallback& callback) {
    return nim::Client::Login(app_key, account, password, callback);
  };
  calls.relogin = [] { nim::Client::Relogin(); };
  calls.logout = [](int logout_type, const nim::Client::LogoutCallback& callback) {
    nim::Client::Logout(logout_type, callback);
  };
  return calls;
}

ImClientCalls& Calls() {
  static ImClientCalls calls = SdkCalls();
  return calls;
}

}  // namespace

const ImClientCalls& ImClient() { return Calls(); }

void SetImClientCalls(ImClientCalls calls) {
  // The `login` member alone decides: without it the whole set is dropped for the SDK's, even when
  // the other two are filled.
  Calls() = calls.login ? std::move(calls) : SdkCalls();
}

}  // namespace login
