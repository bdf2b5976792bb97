#include "service/endpoints/record_json.h"

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "service/field_table.h"

namespace talvo::service {
namespace {

constexpr const char* kPasswordMark = "******";

// Each field under its key, as the JSON type of its member (texts as strings, numbers as
// numbers, flags as booleans): the types the client's reading rules expect.
template <typename Record, std::size_t N>
Json::Value FieldsJson(const Record& record, const Field<Record> (&fields)[N]) {
  Json::Value object(Json::objectValue);
  for (const auto& field : fields) {
    std::visit(
        [&](auto member) {
          const auto& value = record.*member;
          if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::int64_t>) {
            object[field.name] = static_cast<Json::Int64>(value);
          } else {
            object[field.name] = value;
          }
        },
        field.member);
  }
  return object;
}

Json::Value TextArray(const std::vector<std::string>& texts) {
  Json::Value array(Json::arrayValue);
  for (const auto& text : texts) array.append(text);
  return array;
}

std::string ListedPassword(const RoomRecord& room, const RoomView& view) {
  if (view.reveal_password || room.password.empty()) return room.password;
  return kPasswordMark;
}

using U = UserRecord;
const Field<U> kLoginFields[] = {
    {"uid", &U::uid},
    {"userId", &U::user_id},
    {"mobile", &U::mobile},
    {"nationCode", &U::nation_code},
    {"accessToken", &U::access_token},
    {"userInfoAbsence", &U::info_absent},
    {"passwordAbsence", &U::password_absent},
    {"token", &U::token},
};

const Field<U> kProfileFields[] = {
    {"token", &U::token},
    {"wekNo", &U::wek_no},
    {"sign", &U::sign},
    {"avatar", &U::avatar},
    {"nickname", &U::nickname},
    {"gender", &U::gender},
    {"birthday", &U::birthday},
    {"isAuth", &U::is_auth},
    {"diamondVipLevel", &U::diamond_vip_level},
    {"isGod", &U::is_god},
    {"godId", &U::god_id},
};

using R = RoomRecord;
const Field<R> kRoomFields[] = {
    {"room_id", &R::room_id},
    {"room_title", &R::title},
    {"room_tag", &R::tag},
    {"tag_color", &R::tag_color},
    {"theme_border", &R::theme_border},
    {"city_name", &R::city_name},
    {"create_time", &R::create_time},
    {"vNum", &R::v_num},
    {"top_color", &R::top_color},
    {"top_title", &R::top_title},
    {"host_token", &R::host_token},
    {"host_nickname", &R::host_nickname},
    {"superManager", &R::super_manager},
    {"seatFrameUrl", &R::seat_frame_url},
    {"backgroundUrl", &R::background_url},
    {"mixed", &R::mixed},
    {"total_income", &R::total_income},
    {"room_no", &R::room_no},
    {"status", &R::status},
    {"people_limit", &R::people_limit},
    {"is_top", &R::is_top},
    {"hostIsManager", &R::host_is_manager},
};

const Field<R> kRoomOwnerFields[] = {
    {"user_token", &R::owner_token},
    {"wek_no", &R::owner_wek_no},
    {"avatar", &R::owner_avatar},
    {"nickname", &R::owner_nickname},
    {"gender", &R::owner_gender},
};

const Field<R> kRoomSummaryFields[] = {
    {"room_id", &R::room_id},
    {"token", &R::owner_token},
    {"room_title", &R::title},
    {"room_tag", &R::tag},
    {"room_no", &R::room_no},
    {"avatar", &R::owner_avatar},
    {"host_nickname", &R::host_nickname},
    {"tag_color", &R::tag_color},
};

const Field<RoomTabRecord> kRoomTabFields[] = {
    {"id", &RoomTabRecord::id},
    {"templateId", &RoomTabRecord::template_id},
    {"templateName", &RoomTabRecord::template_name},
    {"orderNo", &RoomTabRecord::order_no},
};

using G = GiftRecord;
const Field<G> kGiftFields[] = {
    {"createTime", &G::create_time},
    {"doublehitTime", &G::doublehit_time},
    {"doublethreTime", &G::doublethre_time},
    {"gifImg", &G::gif_img},
    {"giftImg", &G::gift_img},
    {"giftPrice", &G::price},
    {"giftSort", &G::sort},
    {"giftTitle", &G::title},
    {"id", &G::id},
    {"isDoublehit", &G::is_doublehit},
    {"status", &G::status},
    {"type", &G::type},
    {"animationType", &G::animation_type},
    {"animationUrl", &G::animation_url},
    {"isFullscreen", &G::is_fullscreen},
    {"isAvailable", &G::is_available},
};

using E = EmojiRecord;
const Field<E> kEmojiFields[] = {
    {"id", &E::id},
    {"name", &E::name},
    {"need_unlock", &E::need_unlock},
    {"gif_url", &E::gif_url},
    {"jpg_url", &E::jpg_url},
    {"emotion_type", &E::emotion_type},
    {"emojiPrice", &E::price},
    {"timeSpan", &E::time_span},
};

}  // namespace

Json::Value LoginResultJson(const UserRecord& user) { return FieldsJson(user, kLoginFields); }

Json::Value ProfileJson(const UserRecord& user, bool followed) {
  Json::Value v = FieldsJson(user, kProfileFields);
  v["isFollowed"] = followed ? 1 : 0;
  Json::Value cats(Json::arrayValue);
  for (const auto& logo : user.god_cat_logos) {
    Json::Value cat(Json::objectValue);
    cat["catLogo"] = logo;
    cats.append(cat);
  }
  v["godCatList"] = cats;
  return v;
}

Json::Value RoomUserJson(const UserRecord& user) {
  Json::Value v = FieldsJson(user, kProfileFields);
  v["wek_no"] = user.wek_no;
  v["is_auth"] = std::to_string(user.is_auth);
  v["catIcons"] = TextArray(user.god_cat_logos);
  return v;
}

Json::Value GuardJson(const GuardSeatRecord& guard) {
  Json::Value v(Json::objectValue);
  v["user_token"] = guard.token;
  v["nickname"] = guard.nickname;
  v["avatar"] = guard.avatar;
  v["time_diff"] = std::to_string(guard.days_left);
  Json::Value levels(Json::objectValue);
  for (const char* level : {"gold", "silver", "bronze"}) {
    levels[level] = guard.level == level ? "1" : "0";
  }
  v["seat_type"] = levels;
  return v;
}

Json::Value RoomJson(const RoomRecord& room, const RoomView& view) {
  Json::Value v = FieldsJson(room, kRoomFields);
  v["password"] = ListedPassword(room, view);
  v["admin_list"] = TextArray(room.admin_tokens);
  v["user_model"] = FieldsJson(room, kRoomOwnerFields);
  v["templet"] = std::to_string(room.templet);
  // A text: the id is above the range some JSON readers keep exactly.
  v["chat_room_id"] = std::to_string(room.chat_room_id);
  v["online_user_count"] = std::to_string(room.online_count);
  v["is_collect"] = view.collected ? "1" : "0";
  return v;
}

Json::Value RoomSummaryJson(const RoomRecord& room) {
  Json::Value v = FieldsJson(room, kRoomSummaryFields);
  v["online_user_count"] = std::to_string(room.online_count);
  v["password"] = ListedPassword(room, RoomView{});
  return v;
}

Json::Value RoomTabJson(const RoomTabRecord& tab) { return FieldsJson(tab, kRoomTabFields); }

Json::Value GiftJson(const GiftRecord& gift) { return FieldsJson(gift, kGiftFields); }

Json::Value EmojiJson(const EmojiRecord& emoji) { return FieldsJson(emoji, kEmojiFields); }

}  // namespace talvo::service
