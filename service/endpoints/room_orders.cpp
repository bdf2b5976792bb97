// Dispatch orders and radio guard seats. A dispatch order is pushed by the room's host to the
// players of the gender asked, 300 a page: a start ("page" 0, or no running order named) makes a
// new order, "page" N of the running order pushes the next 300; every push's keys are kept as
// they came; only its host stops it, and the reason is kept. The trade host lists the categories
// beyond the usual ones, in groups. Guard seats are bought with diamonds for 30 days for the host now on the radio
// room's host seat, told to the room (317) and listed in his ranking.
#include <chrono>
#include <string>

#include "service/endpoints/endpoints.h"
#include "service/envelope.h"
#include "service/im/im_rooms.h"
#include "service/json_params.h"
#include "service/protocol.h"
#include "service/room/room_command_codes.h"
#include "service/seed.h"

namespace talvo::service {

namespace {

namespace p = protocol;
namespace rc = room_cmd;

// The size of one page: Push multiplies it by the page number to find where that page starts among
// the order's players.
constexpr int kPushSize = 300;
// The keys of a push, in the order the client sends them ("token" apart).
constexpr const char* kPushKeys[] = {"catName", "playCategory", "ruzeRazoId", "godGender", "playCity",
                                     "memo",    "godType",      "dispatchPriceId", "page", "content",
                                     "dispatchId", "priceStart", "priceEnd"};
// Used by OrderCount to cut the current time down to the start of its day.
constexpr std::int64_t kDaySeconds = 24 * 60 * 60;

// Seconds since the Unix epoch by the system clock; Push stamps a new order with it and OrderCount
// measures its day from it.
std::int64_t UnixSecondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A whole decimal number of at most nine digits, else nullopt.
std::optional<int> SmallNumber(const std::string& text) {
  // Nine digits top out at 999999999, which fits a 32-bit int, so the stoi below cannot throw
  // out_of_range. Empty text is refused here too, since stoi would throw on it.
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text) {
    // A sign, space or decimal point is refused, so "-1" and "1.5" give nullopt, while leading
    // zeros pass: "007" is 7.
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::stoi(text);
}

// "1" counts the male players and "0" the female ones; every other text, the empty one included,
// means both and gives the sum. The result becomes the god_num of a new order, which later bounds
// its pages.
int PlayersOfGender(Store& store, const std::string& gender) {
  const int male = store.DispatchPlayers("1", kDispatchPlayersMale);
  const int female = store.DispatchPlayers("0", kDispatchPlayersFemale);
  if (gender == "1") return male;
  if (gender == "0") return female;
  return male + female;
}

// The push's keys that came, as texts, for the record.
std::string PushKeys(const Json::Value& params) {
  // A key that did not come is left out of the record, so it can be told from one that came with
  // an empty text. The isObject test comes first because JsonCpp's isMember may only be asked of
  // an object or null.
  Json::Value keys(Json::objectValue);
  for (const char* key : kPushKeys) {
    if (params.isObject() && params.isMember(key)) keys[key] = TextParam(params, key);
  }
  return WriteJson(keys);
}

// Builds the nested answer from the seed table: each group carries its parent's name and its own
// "cat_list". These categories have no prices, so "price" goes out as an empty array rather than
// being absent.
Json::Value MoreCategoryGroups() {
  Json::Value groups(Json::arrayValue);
  for (const MoreDispatchGroupSeed& seed : kMoreDispatchGroups) {
    Json::Value group(Json::objectValue);
    group["parent_cat_name"] = seed.parent_name;
    Json::Value list(Json::arrayValue);
    // The categories of a seed are walked by its own count, so that count must match the number of
    // entries it points to.
    for (int i = 0; i < seed.count; ++i) {
      Json::Value category(Json::objectValue);
      category["id"] = seed.categories[i].id;
      category["cat_name"] = seed.categories[i].name;
      category["is_dispatch"] = "1";
      category["status"] = "1";
      category["price"] = Json::Value(Json::arrayValue);
      list.append(category);
    }
    group["cat_list"] = list;
    groups.append(group);
  }
  return groups;
}

// Finds the offer by the number a client sends as seat_type. The pointer leads into the offer
// table itself, so the caller does not own it, and it is null for a level not on offer.
const GuardSeatOffer* OfferOfLevel(int level) {
  for (const GuardSeatOffer& offer : kGuardSeatOffers) {
    if (offer.level == level) return &offer;
  }
  return nullptr;
}

// Finds the offer by the level name, which is how a stored seat keeps its level; BuySeat writes
// that name and MySeatJson and HoldsGuardSeat turn it back into a number here. Renaming a level in
// the table would leave seats stored under the old name without an offer.
const GuardSeatOffer* OfferNamed(const std::string& level_name) {
  for (const GuardSeatOffer& offer : kGuardSeatOffers) {
    if (level_name == offer.level_name) return &offer;
  }
  return nullptr;
}

// The count is that of the whole order, sent as text, so every page of one order answers with the
// same god_num.
Json::Value OrderResult(const DispatchOrderRecord& order) {
  Json::Value result(Json::objectValue);
  result["dispatch_id"] = order.id;
  result["god_num"] = std::to_string(order.god_num);
  return result;
}

// Handles both the start of an order and its later pages. The caller must be on the host seat of
// an open room in either case; then page and dispatchId decide which of the two it is.
Reply Push(ServiceContext& context, const ApiCall& call) {
  Reply refusal;
  auto user = SessionUser(context, call, "token", &refusal);
  if (!user) return refusal;
  auto room = context.store.FindRoom(TextParam(call.params, "ruzeRazoId"));
  if (!room || room->status != 1) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
  // Compared with the host seat as it is now, so a host who has left the seat can push no further
  // pages of his own order.
  if (room->host_token != user->token) return Reply::Fail(p::kCodeFailed, p::kMsgNotHost);
  const auto page = SmallNumber(TextParam(call.params, "page"));
  if (!page) return Reply::Fail(p::kCodeFailed, p::kMsgBadPage);
  auto order = context.store.FindDispatchOrder(TextParam(call.params, "dispatchId"));
  // An order is continued only by the host who started it and in the room where it started. A new
  // host on the same seat therefore cannot carry on his predecessor's order, nor can a host take
  // his order along to another room.
  const bool continuing = *page > 0 && order && order->running && order->host_uid == user->uid &&
                          order->room_id == room->room_id;
  if (continuing) {
    // Page N pushes players 300 N on; each page once, in order.
    if (*page != order->pages) return Reply::Fail(p::kCodeFailed, p::kMsgBadPage);
    // With a god_num of 650, page 1 starts at 300 and page 2 at 600, so both pass, while page 3
    // would start at 900 and is refused. The product is taken in 64 bits because a nine-digit page
    // times 300 does not fit an int.
    if (std::int64_t{kPushSize} * *page >= order->god_num) return Reply::Fail(p::kCodeFailed, p::kMsgAllPushed);
    // Moves the expected page on by one, so sending the same page again fails the check above
    // instead of being pushed twice.
    context.store.SetDispatchPages(order->id, *page + 1);
    context.store.SaveDispatchPush(order->id, *page, PushKeys(call.params));
    context.log("dispatch " + order->id + " page " + std::to_string(*page) + " by " + user->mobile);
    return Reply::Ok(OrderResult(*order));
  }
  // A later page that could not be continued ends here: with the "ended" message if the named
  // order has stopped, otherwise as not found, which also covers a running order of another host
  // or room. Page 0 goes on to start a new order, whatever dispatchId says.
  if (*page != 0) return Reply::Fail(p::kCodeFailed, order && !order->running ? p::kMsgOrderEnded : p::kMsgOrderNotFound);
  const std::string cat_name = TextParam(call.params, "catName");
  if (cat_name.empty()) return Reply::Fail(p::kCodeFailed, p::kMsgNoCategory);
  const std::string gender = TextParam(call.params, "godGender");
  // The number of players is fixed at this moment and kept in the order; later pages are measured
  // against it and do not count again.
  const DispatchOrderRecord started = context.store.StartDispatchOrder(
      room->room_id, user->uid, cat_name, gender, PlayersOfGender(context.store, gender), UnixSecondsNow());
  // The first push is recorded as page 0, so the records of an order run on from 0 with its pages.
  context.store.SaveDispatchPush(started.id, 0, PushKeys(call.params));
  context.log("dispatch " + started.id + " started in " + room->room_id + " by " + user->mobile + " to " +
              std::to_string(started.god_num));
  return Reply::Ok(OrderResult(started));
}

// Ownership is checked against the uid stored in the order, not against the room's host seat, so
// the host who started an order can still stop it after leaving the seat.
Reply Stop(ServiceContext& context, const ApiCall& call) {
  Reply refusal;
  auto user = SessionUser(context, call, "token", &refusal);
  if (!user) return refusal;
  auto order = context.store.FindDispatchOrder(TextParam(call.params, "dispatch_id"));
  if (!order) return Reply::Fail(p::kCodeFailed, p::kMsgOrderNotFound);
  if (order->host_uid != user->uid) return Reply::Fail(p::kCodeFailed, p::kMsgNotHost);
  // A second stop is refused, which keeps the first reason from being overwritten.
  if (!order->running) return Reply::Fail(p::kCodeFailed, p::kMsgOrderEnded);
  const std::string reason = TextParam(call.params, "close_reason");
  context.store.StopDispatchOrder(order->id, reason);
  context.log("dispatch " + order->id + " stopped (" + reason + ") by " + user->mobile);
  return Reply::Ok();
}

// The caller only has to be logged in; the orders counted are those of the host named by
// hostToken, who may be someone else.
Reply OrderCount(ServiceContext& context, const ApiCall& call) {
  Reply refusal;
  if (!AccessTokenUser(context, call, &refusal)) return refusal;
  auto room = context.store.FindRoom(TextParam(call.params, "roomId"));
  if (!room) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
  auto host = context.store.FindUserByToken(TextParam(call.params, "hostToken"));
  if (!host) return Reply::Fail(p::kCodeFailed, p::kMsgUserNotFound);
  const std::int64_t now = UnixSecondsNow();
  Json::Value result(Json::objectValue);
  // Taking off the remainder leaves the last midnight in UTC: for now = 200000 the remainder is
  // 27200, so the count starts at 172800, exactly two days after the epoch.
  result["dispatchNo"] = context.store.CountDispatchOrders(room->room_id, host->uid, now - now % kDaySeconds);
  return Reply::Ok(result);
}

// Two users are involved: the caller, who must be the host who started the order, and the user
// named by userToken, for whom the record is kept.
Reply SaveAudition(ServiceContext& context, const ApiCall& call) {
  Reply refusal;
  auto caller = AccessTokenUser(context, call, &refusal);
  if (!caller) return refusal;
  auto order = context.store.FindDispatchOrder(TextParam(call.params, "dispatchId"));
  if (!order) return Reply::Fail(p::kCodeFailed, p::kMsgOrderNotFound);
  if (order->host_uid != caller->uid) return Reply::Fail(p::kCodeFailed, p::kMsgNotHost);
  auto user = context.store.FindUserByToken(TextParam(call.params, "userToken"));
  if (!user) return Reply::Fail(p::kCodeFailed, p::kMsgUserNotFound);
  const std::string type = TextParam(call.params, "type");
  // Only these two texts get through, which is why the choice between 2 and 3 below needs no third
  // case.
  if (type != "2" && type != "3") return Reply::Fail(p::kCodeFailed, p::kMsgBadAuditionType);
  context.store.SaveAuditionRecord(order->id, user->uid, type == "2" ? 2 : 3);
  return Reply::Ok();
}

// Shows a seat to its holder: the level as a number, 0 when its stored name matches no offer, and
// the days left with the Chinese word for days, so 12 days read "12天".
Json::Value MySeatJson(const GuardSeatRecord& seat) {
  Json::Value v(Json::objectValue);
  const GuardSeatOffer* offer = OfferNamed(seat.level);
  v["seat_type"] = offer ? offer->level : 0;
  v["time_diff"] = std::to_string(seat.days_left) + "天";
  return v;
}

// Every refusal comes before anything is granted, and taking the diamonds is the last of them, so
// a refused purchase costs the buyer nothing. The days, the room's income and the message to the
// room follow only once the price is paid.
Reply BuySeat(ServiceContext& context, ImRooms& rooms, const ApiCall& call) {
  Reply refusal;
  auto user = SessionUser(context, call, "token", &refusal);
  if (!user) return refusal;
  auto room = context.store.FindRoom(TextParam(call.params, "room_id"));
  if (!room || room->status != 1) return Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
  // A seat is bought for the host now on the radio room's host seat.
  const std::string host_token = TextParam(call.params, "host_token");
  // An empty host_token is refused by itself, because a room with nobody on the host seat has an
  // empty one too and the two would compare equal.
  if (room->templet != rc::kTemplateRadio || host_token.empty() || room->host_token != host_token) {
    return Reply::Fail(p::kCodeFailed, p::kMsgNotRadioHost);
  }
  auto host = context.store.FindUserByToken(host_token);
  if (!host) return Reply::Fail(p::kCodeFailed, p::kMsgUserNotFound);
  const auto level = SmallNumber(TextParam(call.params, "seat_type"));
  // Text that is not a number and a number without an offer both end as a null offer, and so in
  // the same refusal.
  const GuardSeatOffer* offer = level ? OfferOfLevel(*level) : nullptr;
  if (!offer) return Reply::Fail(p::kCodeFailed, p::kMsgBadGuardLevel);
  if (!context.store.TakeDiamonds(user->uid, offer->price)) return Reply::Fail(p::kCodeFailed, p::kMsgNotEnoughDiamonds);
  // The seat is kept between host and buyer by their uids, not with the room, so it is looked up
  // later without naming a room.
  context.store.AddGuardSeatDays(host->uid, user->uid, offer->level_name, offer->days);
  const std::int64_t income = context.store.AddRoomIncome(room->room_id, offer->price);
  Json::Value data(Json::objectValue);
  data["diamond_vip_level_v2"] = user->diamond_vip_level;
  data["total_income"] = std::to_string(income);
  data["seat_type"] = std::to_string(offer->level);
  data["user_nickname"] = user->nickname;
  data["boss_token"] = host->token;
  data["user_token"] = user->token;
  data["seat_name"] = offer->name;
  // Tells whether the buyer, not the host, is an admin of this room.
  data["is_admin"] = std::find(room->admin_tokens.begin(), room->admin_tokens.end(), user->token) !=
                             room->admin_tokens.end()
                         ? "1"
                         : "0";
  data["boss_nickname"] = host->nickname;
  Json::Value envelope(Json::objectValue);
  envelope[rc::kCustomType] = rc::kCustomGuardOpened;
  envelope[rc::kCustomData] = data;
  // Addressed by the chat room's id, which is a different field from the room_id used with the
  // store.
  rooms.SendCustomToAll(room->chat_room_id, std::string(rc::kServiceAccount), std::string(rc::kServiceNick),
                        WriteJson(envelope));
  context.log("guard seat " + std::string(offer->level_name) + " of " + host->mobile + " bought by " + user->mobile);
  return Reply::Ok();
}

}  // namespace

// Usable outside this file. Both tokens are turned into users first, since seats are kept by uid;
// an unknown user, a missing seat or a level name without an offer all give false. The level must
// match exactly, so a holder of another level, even a higher one, does not pass.
bool HoldsGuardSeat(ServiceContext& context, const std::string& host_token, const std::string& token, int level) {
  auto host = context.store.FindUserByToken(host_token);
  auto user = context.store.FindUserByToken(token);
  if (!host || !user) return false;
  auto seat = context.store.GuardSeatOf(host->uid, user->uid);
  const GuardSeatOffer* offer = seat ? OfferNamed(seat->level) : nullptr;
  return offer && offer->level == level;
}

// The handlers keep references to context and rooms, so both must outlive the router they are
// registered with.
void RegisterRoomOrderEndpoints(Router& router, ServiceContext& context, ImRooms& rooms) {
  // Answers without a login, from the seed table alone.
  router.AddJson(p::kContentHost, p::kPathDispatchCategory, [](const ApiCall&) {
    Json::Value list(Json::arrayValue);
    for (const DispatchCategorySeed& seed : kDispatchCategories) {
      Json::Value category(Json::objectValue);
      category["id"] = seed.id;
      category["cat_name"] = seed.name;
      category["is_dispatch"] = "1";
      category["status"] = "1";
      int step = 0;
      for (const char* content : seed.prices) {
        Json::Value price(Json::objectValue);
        // Prices have no ids of their own, so one is made from the category's id and the price's
        // place, counted from 1: category "7" would give "7-1", "7-2" and so on. Reordering the
        // prices in the seed changes what an id stands for.
        price["id"] = std::string(seed.id) + "-" + std::to_string(++step);
        price["content"] = content;
        category["price"].append(price);
      }
      list.append(category);
    }
    return Reply::Ok(list);
  });
  router.AddJson(p::kTradeHost, p::kPathMoreOrderCategory, [&context](const ApiCall& call) {
    Reply refusal;
    // Unlike the usual categories, these are given only to a logged-in user, though the answer is
    // the same for each.
    if (!SessionUser(context, call, "token", &refusal)) return refusal;
    return Reply::Ok(MoreCategoryGroups());
  });
  router.AddJson(p::kContentHost, p::kPathDispatchPush, [&context](const ApiCall& call) { return Push(context, call); });
  router.AddJson(p::kContentHost, p::kPathDispatchStop, [&context](const ApiCall& call) { return Stop(context, call); });
  router.AddJson(p::kContentHost, p::kPathDispatchCount,
                 [&context](const ApiCall& call) { return OrderCount(context, call); });
  router.AddJson(p::kContentHost, p::kPathAuditionRecord,
                 [&context](const ApiCall& call) { return SaveAudition(context, call); });

  // The price list behind BuySeat: the level sent here as "seatType" is the number BuySeat expects
  // back in "seat_type". Numbers go out as text.
  router.AddJson(p::kContentHost, p::kPathSeatConfig, [](const ApiCall&) {
    Json::Value list(Json::arrayValue);
    for (const GuardSeatOffer& offer : kGuardSeatOffers) {
      Json::Value v(Json::objectValue);
      v["id"] = std::to_string(offer.level);
      v["name"] = offer.name;
      v["seatPrice"] = std::to_string(offer.price);
      v["seatType"] = std::to_string(offer.level);
      v["timeSpan"] = std::to_string(offer.days);
      list.append(v);
    }
    return Reply::Ok(list);
  });
  router.AddJson(p::kContentHost, p::kPathMyGuardSeats, [&context](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    auto host = context.store.FindUserByToken(TextParam(call.params, "host_token"));
    if (!host) return Reply::Fail(p::kCodeFailed, p::kMsgUserNotFound);
    Json::Value list(Json::arrayValue);
    // A user has at most one seat listed per host, so the list holds one entry or is empty; having
    // no seat is not an error.
    if (auto seat = context.store.GuardSeatOf(host->uid, user->uid)) list.append(MySeatJson(*seat));
    return Reply::Ok(list);
  });
  router.AddJson(p::kContentHost, p::kPathBuyGuardSeat,
                 [&context, &rooms](const ApiCall& call) { return BuySeat(context, rooms, call); });
}

}  // namespace talvo::service
