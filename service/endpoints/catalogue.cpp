// The room catalogues: paid gifts, free gifts, room emoji and each account's emoji allowance.
#include <string>

#include "service/endpoints/endpoints.h"
#include "service/endpoints/record_json.h"
#include "service/protocol.h"

namespace talvo::service {

void RegisterCatalogueEndpoints(Router& router, ServiceContext& context) {
  namespace p = protocol;
  auto gifts = [&context](bool free) {
    return [&context, free](const ApiCall& call) {
      Reply refusal;
      if (!SessionUser(context, call, "token", &refusal)) return refusal;
      Json::Value list(Json::arrayValue);
      for (const auto& gift : context.store.Gifts(free)) list.append(GiftJson(gift));
      return Reply::Ok(list);
    };
  };
  // The catalogues are pure reads of the store: they run on the request threads.
  router.AddJson(p::kTradeHost, p::kPathRoomGifts, gifts(false), Router::Runs::kAnyThread);
  router.AddJson(p::kTradeHost, p::kPathFreeRoomGifts, gifts(true), Router::Runs::kAnyThread);

  // Sent without a token: the catalogue is the same for everybody.
  router.AddJson(p::kContentHost, p::kPathRoomEmojis, [&context](const ApiCall&) {
    Json::Value list(Json::arrayValue);
    for (const auto& emoji : context.store.Emojis()) list.append(EmojiJson(emoji));
    return Reply::Ok(list);
  }, Router::Runs::kAnyThread);

  // The allowance: how many of the emojis to unlock are unlocked today and which were bought.
  router.AddJson(p::kContentHost, p::kPathEmojiAllowance, [&context](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    const EmojiAllowanceRecord allowance = context.store.TakeEmojiAllowance(user->uid);
    Json::Value result(Json::objectValue);
    result["getNewEmoji"] = allowance.newly_unlocked ? "1" : "0";
    result["emojiCount"] = std::to_string(allowance.emoji_count);
    result["buyEmojis"] = Json::Value(Json::arrayValue);
    for (const auto& id : allowance.bought_emoji_ids) {
      Json::Value bought(Json::objectValue);
      bought["emojiId"] = id;
      result["buyEmojis"].append(bought);
    }
    return Reply::Ok(result);
  });
}

}  // namespace talvo::service
