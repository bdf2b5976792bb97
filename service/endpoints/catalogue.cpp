// The room catalogues: paid gifts, free gifts and room emoji.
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
      if (!SessionUser(context, call.params, "token", &refusal)) return refusal;
      Json::Value list(Json::arrayValue);
      for (const auto& gift : context.store.Gifts(free)) list.append(GiftJson(gift));
      return Reply::Ok(list);
    };
  };
  router.AddJson(p::kTradeHost, p::kPathRoomGifts, gifts(false));
  router.AddJson(p::kTradeHost, p::kPathFreeRoomGifts, gifts(true));

  // Sent without a token: the catalogue is the same for everybody.
  router.AddJson(p::kContentHost, p::kPathRoomEmojis, [&context](const ApiCall&) {
    Json::Value list(Json::arrayValue);
    for (const auto& emoji : context.store.Emojis()) list.append(EmojiJson(emoji));
    return Reply::Ok(list);
  });
}

}  // namespace talvo::service
