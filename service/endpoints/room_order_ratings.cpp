// Order bosses and their ratings. Whoever is put on the boss seat of a dispatch-order room while
// an order runs becomes a boss of that order, told to the room as 406 with the order's id (the
// id is how his client names the order when he rates it: only the host's start reply carries it
// otherwise). A boss rates his order once: 1 to 5 stars and a comment of at most 300 characters.
#include <string>

#include "service/endpoints/endpoints.h"
#include "service/envelope.h"
#include "service/im/im_rooms.h"
#include "service/json_params.h"
#include "service/protocol.h"
#include "service/room/room_command_codes.h"

namespace talvo::service {

namespace {

namespace p = protocol;
namespace rc = room_cmd;

constexpr int kBossSeatIndex = 0;
constexpr int kLowestScore = 1;
constexpr int kHighestScore = 5;

// "1" to "5" exactly, else nullopt.
std::optional<int> Score(const std::string& text) {
  if (text.size() != 1 || text[0] < '0' + kLowestScore || text[0] > '0' + kHighestScore) return std::nullopt;
  return text[0] - '0';
}

Reply ScoreOrder(ServiceContext& context, const ApiCall& call) {
  Reply refusal;
  auto user = SessionUser(context, call, "token", &refusal);
  if (!user) return refusal;
  auto order = context.store.FindDispatchOrder(TextParam(call.params, "orderId"));
  if (!order || order->room_id != TextParam(call.params, "roomId")) {
    return Reply::Fail(p::kCodeFailed, p::kMsgOrderNotFound);
  }
  if (!context.store.IsOrderBoss(order->id, user->uid)) return Reply::Fail(p::kCodeFailed, p::kMsgNotOrderBoss);
  const auto score = Score(TextParam(call.params, "score"));
  if (!score) return Reply::Fail(p::kCodeFailed, p::kMsgBadScore);
  const std::string advise = TextParam(call.params, "advise");
  if (CharacterCount(advise) > p::kMostAdviceChars) return Reply::Fail(p::kCodeFailed, p::kMsgAdviceTooLong);
  if (!context.store.SaveOrderRating(order->id, user->uid, order->room_id, *score, advise, context.now())) {
    return Reply::Fail(p::kCodeFailed, p::kMsgAlreadyRated);
  }
  context.log("order " + order->id + " rated " + std::to_string(*score) + " by " + user->mobile);
  return Reply::Ok();
}

}  // namespace

void TellOrderBoss(ServiceContext& context, ImRooms& rooms, const RoomRecord& room, const Json::Value& info) {
  if (room.templet != rc::kTemplateDispatch) return;
  const std::string cmd = info.get(rc::kInfoCmd, "").asString();
  if (cmd != rc::kSpeakAccept && cmd != rc::kSpeakByHost) return;
  if (info.get(rc::kInfoSeatIndex, "").asString() != std::to_string(kBossSeatIndex)) return;
  auto order = context.store.RunningDispatchOrder(room.room_id);
  if (!order) return;
  auto boss = context.store.FindUserByToken(info.get(rc::kInfoToken, "").asString());
  if (!boss) return;
  context.store.AddOrderBoss(order->id, boss->uid);
  Json::Value data(Json::objectValue);
  data[rc::kOrderBossToken] = boss->token;
  data[rc::kOrderBossNickname] = boss->nickname;
  data[rc::kOrderVipLevel] = boss->diamond_vip_level;
  data[rc::kOrderBirthday] = boss->birthday;
  data[rc::kOrderGender] = boss->gender;
  data[rc::kOrderMsg] = std::string(rc::kOrderBossSeated);
  data[rc::kOrderDispatchId] = order->id;
  Json::Value envelope(Json::objectValue);
  envelope[rc::kCustomType] = rc::kCustomOrder;
  envelope[rc::kCustomData] = data;
  rooms.SendCustomToAll(room.chat_room_id, std::string(rc::kServiceAccount), std::string(rc::kServiceNick),
                        WriteJson(envelope));
  context.log("order " + order->id + " boss " + boss->mobile);
}

void RegisterOrderRatingEndpoints(Router& router, ServiceContext& context) {
  router.AddJson(p::kContentHost, p::kPathScoreOrder, [&context](const ApiCall& call) { return ScoreOrder(context, call); });
}

}  // namespace talvo::service
