// Gifts in a room (api::Reward, both paths; api::RewardFree): the giver's diamonds are taken
// for every recipient at once, then every member of the chat room hears one 303 (309 for a free
// gift) per recipient from the service's account, and the gift's charm adds to the recipient's
// seat. A gift that makes someone else first of the room's charm or contribution ranking is
// followed by 402 or 403 naming him. What is charged is the catalogue's price times the amount
// (1 to 99999) for each recipient, never the request's "diamond"; recipients are members of the
// room other than the giver; a free gift once per wait for each giver and gift. Too few
// diamonds or any refusal: nothing is taken and nothing is sent.
#include <json/writer.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/endpoints/endpoints.h"
#include "service/envelope.h"
#include "service/im/im_rooms.h"
#include "service/json_params.h"
#include "service/protocol.h"
#include "service/room/free_gift_wait.h"
#include "service/room/gift_combo.h"
#include "service/room/room_command_codes.h"

namespace talvo::service {

namespace {

namespace p = protocol;
namespace rc = room_cmd;

// The gift panel's count box holds five digits.
constexpr std::int64_t kMostGiftsPerEvent = 99999;

// The price of one gift in the catalogue: a whole number, or with only zeros after its point
// ("1314.00"). Anything else is no price the service charges.
std::optional<std::int64_t> CataloguePrice(const std::string& price) {
  const std::size_t point = price.find('.');
  if (point != std::string::npos &&
      (point + 1 == price.size() || price.find_first_not_of('0', point + 1) != std::string::npos)) {
    return std::nullopt;
  }
  return DigitsNumber(price.substr(0, point));
}

// The recipients: "to_token", or else the texts of "to_token_array".
std::vector<std::string> Recipients(const Json::Value& params) {
  const std::string one = TextParam(params, "to_token");
  if (!one.empty()) return {one};
  std::vector<std::string> many;
  const Json::Value& list = params["to_token_array"];
  if (!list.isArray()) return many;
  for (const Json::Value& token : list) {
    if (token.isString() && !token.asString().empty()) many.push_back(token.asString());
  }
  return many;
}

// The 27 fields of a gift event.
Json::Value GiftEvent(const UserRecord& giver, const UserRecord& receiver, const GiftRecord& gift,
                      std::int64_t combo, std::int64_t count, std::int64_t charm, bool giver_admin,
                      const RoomCommandEngine::GiftTotals& totals, std::int64_t room_income) {
  Json::Value d(Json::objectValue);
  d["boss_token"] = giver.token;
  d["boss_nickname"] = giver.nickname;
  d["boss_avatar"] = giver.avatar;
  d["money"] = std::to_string(charm);
  d["user_avatar"] = receiver.avatar;
  d["user_nickname"] = receiver.nickname;
  d["user_gender"] = receiver.gender;
  d["user_token"] = receiver.token;
  d["is_redonline"] = "0";
  // "count" is the event's place in its run (the banner's combo), "amount" its gifts.
  d["count"] = std::to_string(combo);
  d["amount"] = std::to_string(count);
  d["gift_id"] = gift.id;
  d["round_total_charm"] = std::to_string(totals.seat_charm);
  // Both income fields carry the room's running total, which the room window shows as its
  // popularity; the receiver's own total goes in "totalCharm".
  d["room_total_income"] = std::to_string(room_income);
  d["total_income"] = std::to_string(room_income);
  d["total_money"] = std::to_string(totals.given);
  d["gender"] = giver.gender;
  d["birthday"] = giver.birthday;
  d["diamond_vip_level_v2"] = receiver.diamond_vip_level;
  d["user_vip_status"] = "0";
  d["is_admin"] = giver_admin ? "1" : "0";
  d["diamond"] = std::to_string(charm);
  d["gift_img"] = gift.gift_img;
  d["gift_name"] = gift.title;
  d["animation_url"] = gift.animation_url;
  d["charm"] = std::to_string(charm);
  d["totalCharm"] = std::to_string(totals.received);
  return d;
}

struct GiftAsk {
  bool free = false;
  std::string gift_id;
  std::int64_t count = 1;
  std::vector<std::string> recipients;
};

struct GiftRules {
  RoomCommandEngine& engine;
  GiftCombos& combos;
  FreeGiftWaits& free_waits;
};

Reply Give(ServiceContext& context, ImRooms& rooms, GiftRules& rules, const ApiCall& call,
           const GiftAsk& ask) {
  RoomCommandEngine& engine = rules.engine;
  GiftCombos& combos = rules.combos;
  Reply refusal;
  auto giver = SessionUser(context, call, "token", &refusal);
  if (!giver) return refusal;
  auto room = context.store.FindRoom(TextParam(call.params, "room_id"));
  if (!room || room->status != 1) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
  if (!rooms.IsMember(room->chat_room_id, giver->token)) {
    return Reply::Fail(p::kCodeFailed, rc::kMsgNotMember);
  }
  std::optional<GiftRecord> gift;
  for (const GiftRecord& known : context.store.Gifts(ask.free)) {
    if (known.id == ask.gift_id) gift = known;
  }
  if (!gift) return Reply::Fail(p::kCodeFailed, p::kMsgGiftNotFound);
  const std::optional<std::int64_t> price = CataloguePrice(gift->price);
  if (!price) {
    context.log("room gift " + gift->id + " has no price to charge: " + gift->price);
    return Reply::Fail(p::kCodeFailed, p::kMsgGiftNotFound);
  }
  std::vector<UserRecord> receivers;
  for (const std::string& token : ask.recipients) {
    if (token == giver->token) return Reply::Fail(p::kCodeFailed, p::kMsgGiftToSelf);
    auto receiver = context.store.FindUserByToken(token);
    if (!receiver) return Reply::Fail(p::kCodeFailed, p::kMsgUserNotFound);
    if (!rooms.IsMember(room->chat_room_id, receiver->token)) {
      return Reply::Fail(p::kCodeFailed, p::kMsgRecipientNotInRoom);
    }
    if (std::none_of(receivers.begin(), receivers.end(),
                     [&](const UserRecord& known) { return known.uid == receiver->uid; })) {
      receivers.push_back(*receiver);
    }
  }
  if (receivers.empty()) return Reply::Fail(p::kCodeFailed, p::kMsgNoRecipient);
  std::int64_t each = 0;
  std::int64_t total = 0;
  if (__builtin_mul_overflow(*price, ask.count, &each) ||
      __builtin_mul_overflow(each, static_cast<std::int64_t>(receivers.size()), &total)) {
    return Reply::Fail(p::kCodeFailed, p::kMsgNotEnoughDiamonds);
  }
  if (ask.free && !rules.free_waits.TryTake(giver->token, gift->id, FreeGiftWaits::Clock::now())) {
    return Reply::Fail(p::kCodeFailed, p::kMsgFreeGiftWaiting);
  }
  if (!context.store.TakeDiamonds(giver->uid, total)) {
    return Reply::Fail(p::kCodeFailed, p::kMsgNotEnoughDiamonds);
  }
  const bool giver_admin = std::find(room->admin_tokens.begin(), room->admin_tokens.end(),
                                     giver->token) != room->admin_tokens.end();
  for (const UserRecord& receiver : receivers) {
    const auto totals = engine.AddGift(room->room_id, giver->token, receiver.token, each);
    if (room->templet == rc::kTemplateBlindDate) engine.AddRoundCharm(room->room_id, receiver.token, each);
    const std::int64_t room_income = context.store.AddRoomIncome(room->room_id, each);
    const std::int64_t combo = combos.Next(room->room_id, giver->token, receiver.token, gift->id,
                                           GiftCombos::Clock::now());
    Json::Value envelope(Json::objectValue);
    envelope[rc::kCustomType] = ask.free ? rc::kCustomFreeGift : rc::kCustomGift;
    envelope[rc::kCustomData] =
        GiftEvent(*giver, receiver, *gift, combo, ask.count, each, giver_admin, totals,
                  room_income);
    rooms.SendCustomToAll(room->chat_room_id, std::string(rc::kServiceAccount),
                          std::string(rc::kServiceNick), WriteJson(envelope));
    TellRankingTop(rooms, *room, rc::kCustomCharmTop, totals.new_charm_top);
    TellRankingTop(rooms, *room, rc::kCustomRicherTop, totals.new_richer_top);
  }
  context.log("room gift " + gift->id + " x" + std::to_string(ask.count) + " from " +
              giver->mobile + " to " + std::to_string(receivers.size()) + " in " + room->room_id);
  Json::Value result(Json::objectValue);
  const std::int64_t balance = context.store.FindUserByToken(giver->token)->balance;
  result["diamond_amount"] = Json::Int64(balance);
  // The gift panel reads the new balance as "balance", a text.
  result["balance"] = std::to_string(balance);
  return Reply::Ok(result);
}

}  // namespace

// A new first of a ranking (402 charm, 403 contribution), after the gift that made him first.
void TellRankingTop(ImRooms& rooms, const RoomRecord& room, int type, const std::string& token) {
  if (token.empty()) return;
  Json::Value envelope(Json::objectValue);
  envelope[rc::kCustomType] = type;
  envelope[rc::kCustomData][rc::kTopNewTop] = token;
  envelope[rc::kCustomData][rc::kTopRoomId] = room.room_id;
  rooms.SendCustomToAll(room.chat_room_id, std::string(rc::kServiceAccount),
                        std::string(rc::kServiceNick), WriteJson(envelope));
}

void RegisterRoomGiftEndpoints(Router& router, ServiceContext& context, ImRooms& rooms,
                               RoomCommandEngine& engine, GiftCombos& combos,
                               FreeGiftWaits& free_waits) {
  auto rules = std::make_shared<GiftRules>(GiftRules{engine, combos, free_waits});
  auto reward = [&context, &rooms, rules](const ApiCall& call) {
    const std::optional<std::int64_t> amount = DigitsNumber(TextParam(call.params, "amount"));
    if (!amount || *amount < 1 || *amount > kMostGiftsPerEvent) {
      return Reply::Fail(p::kCodeFailed, p::kMsgBadGiftAmount);
    }
    GiftAsk ask{false, TextParam(call.params, "gift_id"), *amount, Recipients(call.params)};
    return Give(context, rooms, *rules, call, ask);
  };
  router.AddJson(p::kContentHost, p::kPathRewardCharm, reward);
  router.AddJson(p::kContentHost, p::kPathRewardMoney, reward);
  router.AddJson(p::kContentHost, p::kPathRewardFree, [&context, &rooms, rules](const ApiCall& call) {
    std::vector<std::string> recipients;
    if (const std::string to = TextParam(call.params, "to_user_token"); !to.empty()) {
      recipients.push_back(to);
    }
    return Give(context, rooms, *rules, call,
                GiftAsk{true, TextParam(call.params, "giftId"), 1, recipients});
  });
}

}  // namespace talvo::service
