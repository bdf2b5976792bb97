// Users' profiles (the simple one and the homepage's) and the logged-in user's diamond balance.
#include <string>

#include "service/endpoints/endpoints.h"
#include "service/endpoints/record_json.h"
#include "service/json_params.h"
#include "service/protocol.h"

namespace talvo::service {

// Pure reads of the store: they run on the request threads.
void RegisterAccountEndpoints(Router& router, ServiceContext& context) {
  namespace p = protocol;
  constexpr auto kAny = Router::Runs::kAnyThread;

  router.AddJson(p::kContentHost, p::kPathUserProfile, [&context](const ApiCall& call) {
    Reply refusal;
    auto asker = SessionUser(context, call, "fromToken", &refusal);
    if (!asker) return refusal;
    auto user = context.store.FindUserByToken(TextParam(call.params, "toToken"));
    if (!user) return Reply::Error(p::kErrNoSuchUser);
    return Reply::Ok(ProfileJson(*user, context.store.GodCategories(user->uid),
                                 context.store.Follows(asker->uid, user->uid)));
  }, kAny);

  // A homepage: the profile, hobbies and job, and the categories offered with price and orders.
  router.AddJson(p::kContentHost, p::kPathUserBaseInfo, [&context](const ApiCall& call) {
    Reply refusal;
    auto asker = SessionUser(context, call, "token", &refusal);
    if (!asker) return refusal;
    auto user = context.store.FindUserByToken(TextParam(call.params, "user_token"));
    if (!user) return Reply::Error(p::kErrNoSuchUser);
    const auto since = context.store.FollowSince(asker->uid, user->uid);
    return Reply::Ok(BaseInfoJson(*user, context.store.GodCategories(user->uid), since.has_value(),
                                  since ? TimeHint(*since, context.now()) : std::string()));
  }, kAny);

  router.AddJson(p::kTradeHost, p::kPathAccount, [&context](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    Json::Value result(Json::objectValue);
    result["token"] = user->token;
    result["diamond_amount"] = static_cast<Json::Int64>(user->balance);
    return Reply::Ok(result);
  }, kAny);
}

}  // namespace talvo::service
