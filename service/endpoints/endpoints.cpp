/*
 * Checks which account a request acts for, answers API path prefixes with a "not available" reply,
 * and registers the basic endpoint groups in one call. The groups that take the rooms, the command
 * engine or the IM users are not among them.
 */
#include "service/endpoints/endpoints.h"

#include "service/auth.h"
#include "service/json_params.h"
#include "service/protocol.h"

namespace talvo::service {

std::optional<UserRecord> SessionUser(ServiceContext& context, const ApiCall& call,
                                      std::string_view own_token_key, Reply* refusal) {
  auto user = context.store.FindUserByAccessToken(call.access_token);
  // Session tokens are public (room lists, fan lists, room commands): one names the account
  // acted for only beside that account's own access token.
  if (!user || !EqualsIgnoreCase(TextParam(call.params, own_token_key), user->token)) {
    *refusal = Reply::Fail(protocol::kCodeTokenInvalid, protocol::kMsgTokenInvalid);
    return std::nullopt;
  }
  // Tested after the token match, so that only a request carrying both of the account's own tokens
  // is told that it is frozen.
  if (user->frozen) {
    *refusal = Reply::Error(protocol::kErrUserFrozen);
    return std::nullopt;
  }
  return user;
}

void RegisterPendingEndpoints(Router& router) {
  namespace p = protocol;
  // Captures nothing and reads no service state, so it can run on any request thread.
  const auto pending = [](const ApiCall&) {
    return Reply::Fail(p::kCodeNotAvailable, p::kMsgNotAvailable);
  };
  constexpr auto kAny = Router::Runs::kAnyThread;
  router.AddJsonPrefix(p::kPassportHost, p::kPassportApiPrefix, pending, kAny);
  for (std::string_view prefix : p::kContentApiPrefixes) {
    router.AddJsonPrefix(p::kContentHost, prefix, pending, kAny);
  }
  router.AddJsonPrefix(p::kRoomHost, p::kRoomApiPrefix, pending, kAny);
}

void RegisterAllEndpoints(Router& router, ServiceContext& context,
                          const std::filesystem::path& static_dir) {
  RegisterStaticFiles(router, static_dir);
  RegisterPassportEndpoints(router, context);
  RegisterAccountEndpoints(router, context);
  RegisterLobbyEndpoints(router, context);
  RegisterCatalogueEndpoints(router, context);
  RegisterPendingEndpoints(router);
}

}  // namespace talvo::service
