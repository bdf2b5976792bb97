/*
 * The login's reply starts the profile request, and that request's reply hands the token to the
 * caller.
 */
#include "peer_login.h"

#include <json/value.h>

#include <utility>

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "login/context/app_context.h"
#include "peer_events.h"

namespace talvo_test {

void PassportLogin(const std::string& mobile, std::function<void(const std::string& token)> then) {
  api::Login(mobile, "talvo123", [then = std::move(then)](bool ok, int, const std::string& reply) {
    Json::Value result;
    std::string code, msg;
    if (!ParseReply(ok, reply, result, false, code, msg)) {
      // A refused login ends here without calling `then`, so callers must watch for the event too.
      Json::Value fields;
      fields["code"] = code;
      return Emit("login_failed", fields);
    }
    AccountInfo account(result);
    AppContext::GetInstance()->SetAccountInfo(account);
    api::GetUserSimpleProfile(account.token, [token = account.token, then](bool ok, int, const std::string& reply) {
      Json::Value profile;
      std::string code, msg;
      // A failed profile reply only leaves the profile unset; `then` still runs with the token.
      if (ParseReply(ok, reply, profile, false, code, msg)) AppContext::GetInstance()->SetUserProfile(profile);
      then(token);
    });
  });
}

}  // namespace talvo_test
