#include "service/endpoints/endpoints.h"

#include "service/json_params.h"
#include "service/protocol.h"

namespace talvo::service {

std::optional<UserRecord> SessionUser(ServiceContext& context, const Json::Value& params,
                                      std::string_view key, Reply* refusal) {
  auto user = context.store.FindUserByToken(TextParam(params, key));
  if (!user) {
    *refusal = Reply::Fail(protocol::kCodeTokenInvalid, protocol::kMsgTokenInvalid);
  } else if (user->frozen) {
    *refusal = Reply::Error(protocol::kErrUserFrozen);
    user.reset();
  }
  return user;
}

void RegisterPendingEndpoints(Router& router) {
  namespace p = protocol;
  const auto pending = [](const ApiCall&) {
    return Reply::Fail(p::kCodeNotAvailable, p::kMsgNotAvailable);
  };
  router.AddJsonPrefix(p::kPassportHost, p::kPassportApiPrefix, pending);
  router.AddJson(p::kTradeHost, p::kPathMoreOrderCategory, pending);
  for (std::string_view prefix : p::kContentApiPrefixes) {
    router.AddJsonPrefix(p::kContentHost, prefix, pending);
  }
  router.AddJsonPrefix(p::kRoomHost, p::kRoomApiPrefix, pending);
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
