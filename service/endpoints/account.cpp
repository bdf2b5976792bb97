// The logged-in user's profile and diamond balance.
#include <string>

#include "service/endpoints/endpoints.h"
#include "service/endpoints/record_json.h"
#include "service/json_params.h"
#include "service/protocol.h"

namespace talvo::service {

void RegisterAccountEndpoints(Router& router, ServiceContext& context) {
  namespace p = protocol;

  router.AddJson(p::kContentHost, p::kPathUserProfile, [&context](const ApiCall& call) {
    Reply refusal;
    auto asker = SessionUser(context, call, "fromToken", &refusal);
    if (!asker) return refusal;
    auto user = context.store.FindUserByToken(TextParam(call.params, "toToken"));
    if (!user) return Reply::Error(p::kErrNoSuchUser);
    return Reply::Ok(ProfileJson(*user, context.store.Follows(asker->uid, user->uid)));
  });

  router.AddJson(p::kTradeHost, p::kPathAccount, [&context](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    Json::Value result(Json::objectValue);
    result["token"] = user->token;
    result["diamond_amount"] = static_cast<Json::Int64>(user->balance);
    return Reply::Ok(result);
  });
}

}  // namespace talvo::service
