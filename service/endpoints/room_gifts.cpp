// Gifts in a room (api::Reward, both paths; api::RewardFree): the giver's diamonds are taken
// for every recipient at once, then every member of the chat room hears one 303 (309 for a free
// gift) per recipient from the service's account, and the gift's charm adds to the recipient's
// seat. A gift that makes someone else first of the room's charm or contribution ranking is
// followed by 402 or 403 naming him. Too few diamonds: the gift is refused and nothing is sent.
#include <json/writer.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "service/endpoints/endpoints.h"
#include "service/envelope.h"
#include "service/im/im_rooms.h"
#include "service/json_params.h"
#include "service/protocol.h"
#include "service/room/gift_combo.h"
#include "service/room/room_command_codes.h"

namespace talvo::service {

namespace {

namespace p = protocol;
namespace rc = room_cmd;

// More gifts in one event could take more diamonds than a balance can hold.
constexpr std::int64_t kMostGiftsPerEvent = 9999;

// A whole decimal number; 0 for anything else. One beyond the range stands at its end, so a
// huge amount is refused as too many rather than read as none.
std::int64_t Number(const std::string& text) {
  try {
    std::size_t used = 0;
    const long long value = std::stoll(text, &used);
    return used == text.size() ? value : 0;
  } catch (const std::out_of_range&) {
    return text.starts_with('-') ? std::numeric_limits<std::int64_t>::min()
                                 : std::numeric_limits<std::int64_t>::max();
  } catch (const std::exception&) {
    return 0;
  }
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

// A new first of a ranking (402 charm, 403 contribution), after the gift that made him first.
void TellNewTop(ImRooms& rooms, const RoomRecord& room, int type, const std::string& token) {
  if (token.empty()) return;
  Json::Value envelope(Json::objectValue);
  envelope[rc::kCustomType] = type;
  envelope[rc::kCustomData][rc::kTopNewTop] = token;
  envelope[rc::kCustomData][rc::kTopRoomId] = room.room_id;
  rooms.SendCustomToAll(room.chat_room_id, std::string(rc::kServiceAccount),
                        std::string(rc::kServiceNick), WriteJson(envelope));
}

struct GiftAsk {
  bool free = false;
  std::string gift_id;
  std::int64_t count = 1;
  std::vector<std::string> recipients;
};

Reply Give(ServiceContext& context, ImRooms& rooms, RoomCommandEngine& engine,
           GiftCombos& combos, const ApiCall& call, const GiftAsk& ask) {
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
  std::vector<UserRecord> receivers;
  for (const std::string& token : ask.recipients) {
    auto receiver = context.store.FindUserByToken(token);
    if (!receiver) return Reply::Fail(p::kCodeFailed, p::kMsgUserNotFound);
    receivers.push_back(*receiver);
  }
  if (receivers.empty()) return Reply::Fail(p::kCodeFailed, p::kMsgNoRecipient);
  const std::int64_t each = Number(gift->price) * ask.count;
  if (!context.store.TakeDiamonds(giver->uid, each * static_cast<std::int64_t>(receivers.size()))) {
    return Reply::Fail(p::kCodeFailed, p::kMsgNotEnoughDiamonds);
  }
  const bool giver_admin = std::find(room->admin_tokens.begin(), room->admin_tokens.end(),
                                     giver->token) != room->admin_tokens.end();
  for (const UserRecord& receiver : receivers) {
    const auto totals = engine.AddGift(room->room_id, giver->token, receiver.token, each);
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
    TellNewTop(rooms, *room, rc::kCustomCharmTop, totals.new_charm_top);
    TellNewTop(rooms, *room, rc::kCustomRicherTop, totals.new_richer_top);
  }
  context.log("room gift " + gift->id + " x" + std::to_string(ask.count) + " from " +
              giver->mobile + " to " + std::to_string(receivers.size()) + " in " + room->room_id);
  Json::Value result(Json::objectValue);
  result["diamond_amount"] = Json::Int64(context.store.FindUserByToken(giver->token)->balance);
  return Reply::Ok(result);
}

}  // namespace

void RegisterRoomGiftEndpoints(Router& router, ServiceContext& context, ImRooms& rooms,
                               RoomCommandEngine& engine, GiftCombos& combos) {
  auto reward = [&context, &rooms, &engine, &combos](const ApiCall& call) {
    const std::int64_t amount = Number(TextParam(call.params, "amount"));
    if (amount > kMostGiftsPerEvent) return Reply::Fail(p::kCodeFailed, p::kMsgTooManyGifts);
    GiftAsk ask{false, TextParam(call.params, "gift_id"), std::max<std::int64_t>(1, amount),
                Recipients(call.params)};
    return Give(context, rooms, engine, combos, call, ask);
  };
  router.AddJson(p::kContentHost, p::kPathRewardCharm, reward);
  router.AddJson(p::kContentHost, p::kPathRewardMoney, reward);
  router.AddJson(p::kContentHost, p::kPathRewardFree, [&context, &rooms, &engine, &combos](const ApiCall& call) {
    std::vector<std::string> recipients;
    if (const std::string to = TextParam(call.params, "to_user_token"); !to.empty()) {
      recipients.push_back(to);
    }
    return Give(context, rooms, engine, combos, call,
                GiftAsk{true, TextParam(call.params, "giftId"), 1, recipients});
  });
}

}  // namespace talvo::service
