// Priced and game room emoji. A priced emoji is bought for diamonds and then held for its
// "timeSpan" in days ("永久": for ever); using one held tells the room (316 from the user), one
// not held or run out is refused with 8056. A game emoji's outcome is drawn here and told to the
// room with its result pictures, so no client picks its own dice.
#include <openssl/rand.h>

#include <algorithm>
#include <cstdint>
#include <optional>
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

// A whole price or day count of the catalogue; nullopt for anything else.
std::optional<std::int64_t> WholeNumber(const std::string& text) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// One of `count` outcomes, evenly.
int Draw(int count) {
  unsigned char raw[4];
  if (RAND_bytes(raw, sizeof raw) != 1) return 0;
  const std::uint32_t value = (std::uint32_t{raw[0]} << 24 | std::uint32_t{raw[1]} << 16 |
                               std::uint32_t{raw[2]} << 8 | raw[3]);
  return static_cast<int>(value % static_cast<std::uint32_t>(count));
}

// The data of a seat emoji (316) as a member's client writes it, from the user himself.
Json::Value EmotionData(const UserRecord& user, const RoomRecord& room, const EmojiRecord& emoji,
                        const std::string& is_host) {
  Json::Value data(Json::objectValue);
  data["token"] = user.token;
  if (!user.avatar.empty()) data["avatar"] = user.avatar;
  data["nickname"] = user.nickname;
  data["gender"] = user.gender;
  data["birthday"] = user.birthday;
  data["diamond_vip_level_v2"] = user.diamond_vip_level;
  data["is_host"] = is_host == "1" ? "1" : "0";
  const bool admin = std::find(room.admin_tokens.begin(), room.admin_tokens.end(), user.token) !=
                     room.admin_tokens.end();
  data["is_admin"] = admin ? "1" : "0";
  data["emotion_id"] = emoji.id;
  data["emotion_url"] = emoji.gif_url;
  data["emotion_type"] = emoji.emotion_type.empty() ? "0" : emoji.emotion_type;
  return data;
}

void TellRoom(ImRooms& rooms, const RoomRecord& room, const UserRecord& user, Json::Value data) {
  Json::Value envelope(Json::objectValue);
  envelope[rc::kCustomType] = rc::kCustomSeatEmoji;
  envelope[rc::kCustomData] = std::move(data);
  rooms.SendCustomToAll(room.chat_room_id, user.token, user.nickname, WriteJson(envelope));
}

// The room of `key`, open, with the user in its chat room; else the refusal.
std::optional<RoomRecord> MemberRoom(ServiceContext& context, ImRooms& rooms, const ApiCall& call,
                                     std::string_view key, const UserRecord& user,
                                     Reply* refusal) {
  auto room = context.store.FindRoom(TextParam(call.params, key));
  if (!room || room->status != 1) {
    *refusal = Reply::Fail(p::kCodeFailed, p::kMsgRoomNotFound);
    return std::nullopt;
  }
  if (!rooms.IsMember(room->chat_room_id, user.token)) {
    *refusal = Reply::Fail(p::kCodeFailed, rc::kMsgNotMember);
    return std::nullopt;
  }
  return room;
}

}  // namespace

void RegisterRoomEmojiEndpoints(Router& router, ServiceContext& context, ImRooms& rooms) {
  router.AddJson(p::kContentHost, p::kPathBuyEmoji, [&context](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    auto emoji = context.store.FindEmoji(TextParam(call.params, "emojiId"));
    if (!emoji) return Reply::Fail(p::kCodeFailed, p::kMsgEmojiNotFound);
    const auto price = WholeNumber(emoji->price);
    if (!price) return Reply::Fail(p::kCodeFailed, p::kMsgEmojiNotForSale);
    int days = 0;  // for ever
    if (emoji->time_span != p::kEmojiForEver) {
      const auto span = WholeNumber(emoji->time_span);
      if (!span || *span < 1 || *span > p::kMostEmojiDays) {
        return Reply::Fail(p::kCodeFailed, p::kMsgEmojiNotForSale);
      }
      days = static_cast<int>(*span);
    }
    if (!context.store.BuyEmoji(user->uid, emoji->id, *price, days)) {
      return Reply::Fail(p::kCodeFailed, p::kMsgNotEnoughDiamonds);
    }
    context.log("emoji " + emoji->id + " bought by " + user->mobile);
    Json::Value result(Json::objectValue);
    result["diamond_amount"] = Json::Int64(context.store.FindUserByToken(user->token)->balance);
    return Reply::Ok(result);
  });

  router.AddJson(p::kContentHost, p::kPathUseEmoji, [&context, &rooms](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    auto room = MemberRoom(context, rooms, call, "roomId", *user, &refusal);
    if (!room) return refusal;
    auto emoji = context.store.FindEmoji(TextParam(call.params, "emojiId"));
    if (!emoji) return Reply::Fail(p::kCodeFailed, p::kMsgEmojiNotFound);
    if (!WholeNumber(emoji->price) || !context.store.HoldsEmoji(user->uid, emoji->id)) {
      return Reply::Fail(p::kCodeEmojiNotHeld, p::kMsgEmojiNotHeld);
    }
    TellRoom(rooms, *room, *user, EmotionData(*user, *room, *emoji, TextParam(call.params, "isHost")));
    return Reply::Ok();
  });

  router.AddLegacyMethod(p::kLegacyHost, p::kMethodEmojiGameResult, [&context, &rooms](const ApiCall& call) {
    Reply refusal;
    auto user = SessionUser(context, call, "token", &refusal);
    if (!user) return refusal;
    auto room = MemberRoom(context, rooms, call, "room_id", *user, &refusal);
    if (!room) return refusal;
    auto emoji = context.store.FindEmoji(TextParam(call.params, "emoji_id"));
    if (!emoji) return Reply::Fail(p::kCodeFailed, p::kMsgEmojiNotFound);
    const int outcomes = EmojiGameOutcomes(emoji->id);
    if (emoji->emotion_type != "1" || outcomes == 0) {
      return Reply::Fail(p::kCodeFailed, p::kMsgEmojiNotGame);
    }
    const int outcome = Draw(outcomes);
    Json::Value data = EmotionData(*user, *room, *emoji, TextParam(call.params, "is_host"));
    data["result_array"] = Json::Value(Json::arrayValue);
    data["result_array"].append(StaticPictureUrl(EmojiResultPicturePath(emoji->id, outcome)));
    TellRoom(rooms, *room, *user, std::move(data));
    context.log("emoji game " + emoji->id + " drew " + std::to_string(outcome + 1) + " for " +
                user->mobile);
    return Reply::Ok();
  });
}

}  // namespace talvo::service
