/*
 * Reads both tokens from AppContext on each call; only the access token has a fallback when empty.
 */
#include "api/user_token.h"

#include "api/api_constants.h"
#include "login/context/app_context.h"

std::string GetUserToken() { return AppContext::GetInstance()->GetToken(); }

std::string GetAccessToken() {
  const std::string token = AppContext::GetInstance()->GetAccountInfo().accessToken;
  return token.empty() ? api_protocol::kNoAccessToken : token;
}
