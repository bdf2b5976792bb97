#include "service/endpoints/record_json.h"

namespace talvo::service {
namespace {

constexpr const char* kPasswordMark = "******";

std::string ListedPassword(const RoomRecord& room, const RoomView& view) {
  if (view.reveal_password || room.password.empty()) return room.password;
  return kPasswordMark;
}

}  // namespace

Json::Value LoginResultJson(const UserRecord& user) {
  Json::Value v(Json::objectValue);
  v["uid"] = static_cast<Json::Int64>(user.uid);
  v["userId"] = user.user_id;
  v["mobile"] = user.mobile;
  v["nationCode"] = user.nation_code;
  v["accessToken"] = user.access_token;
  v["userInfoAbsence"] = user.info_absent;
  v["passwordAbsence"] = user.password_absent;
  v["token"] = user.token;
  return v;
}

Json::Value ProfileJson(const UserRecord& user, bool followed) {
  Json::Value v(Json::objectValue);
  v["token"] = user.token;
  v["wekNo"] = user.wek_no;
  v["sign"] = user.sign;
  v["avatar"] = user.avatar;
  v["nickname"] = user.nickname;
  v["gender"] = user.gender;
  v["birthday"] = user.birthday;
  v["isAuth"] = user.is_auth;
  v["diamondVipLevel"] = user.diamond_vip_level;
  v["isGod"] = user.is_god;
  v["godId"] = user.god_id;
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

Json::Value RoomJson(const RoomRecord& room, const RoomView& view) {
  Json::Value v(Json::objectValue);
  v["room_id"] = room.room_id;
  v["room_title"] = room.title;
  v["room_tag"] = room.tag;
  v["tag_color"] = room.tag_color;
  v["theme_border"] = room.theme_border;
  v["city_name"] = room.city_name;
  v["create_time"] = room.create_time;
  v["vNum"] = room.v_num;
  v["password"] = ListedPassword(room, view);
  v["top_color"] = room.top_color;
  v["top_title"] = room.top_title;
  v["host_token"] = room.host_token;
  v["host_nickname"] = room.host_nickname;
  v["superManager"] = room.super_manager;
  Json::Value admins(Json::arrayValue);
  for (const auto& token : room.admin_tokens) admins.append(token);
  v["admin_list"] = admins;
  v["seatFrameUrl"] = room.seat_frame_url;
  v["backgroundUrl"] = room.background_url;
  v["mixed"] = room.mixed;
  v["total_income"] = room.total_income;
  Json::Value owner(Json::objectValue);
  owner["user_token"] = room.owner_token;
  owner["wek_no"] = room.owner_wek_no;
  owner["avatar"] = room.owner_avatar;
  owner["nickname"] = room.owner_nickname;
  owner["gender"] = room.owner_gender;
  v["user_model"] = owner;
  v["room_no"] = room.room_no;
  v["templet"] = std::to_string(room.templet);
  // A text: the id is above the range some JSON readers keep exactly.
  v["chat_room_id"] = std::to_string(room.chat_room_id);
  v["status"] = room.status;
  v["people_limit"] = room.people_limit;
  v["online_user_count"] = std::to_string(room.online_count);
  v["is_top"] = room.is_top;
  v["is_collect"] = view.collected ? "1" : "0";
  v["hostIsManager"] = room.host_is_manager;
  return v;
}

Json::Value RoomSummaryJson(const RoomRecord& room) {
  Json::Value v(Json::objectValue);
  v["room_id"] = room.room_id;
  v["token"] = room.owner_token;
  v["room_title"] = room.title;
  v["room_tag"] = room.tag;
  v["room_no"] = room.room_no;
  v["avatar"] = room.owner_avatar;
  v["host_nickname"] = room.host_nickname;
  v["online_user_count"] = std::to_string(room.online_count);
  v["tag_color"] = room.tag_color;
  v["password"] = ListedPassword(room, RoomView{});
  return v;
}

Json::Value RoomTabJson(const RoomTabRecord& tab) {
  Json::Value v(Json::objectValue);
  v["id"] = tab.id;
  v["templateId"] = tab.template_id;
  v["templateName"] = tab.template_name;
  v["orderNo"] = tab.order_no;
  return v;
}

Json::Value GiftJson(const GiftRecord& gift) {
  Json::Value v(Json::objectValue);
  v["createTime"] = gift.create_time;
  v["doublehitTime"] = gift.doublehit_time;
  v["doublethreTime"] = gift.doublethre_time;
  v["gifImg"] = gift.gif_img;
  v["giftImg"] = gift.gift_img;
  v["giftPrice"] = gift.price;
  v["giftSort"] = gift.sort;
  v["giftTitle"] = gift.title;
  v["id"] = gift.id;
  v["isDoublehit"] = gift.is_doublehit;
  v["status"] = gift.status;
  v["type"] = gift.type;
  v["animationType"] = gift.animation_type;
  v["animationUrl"] = gift.animation_url;
  v["isFullscreen"] = gift.is_fullscreen;
  v["isAvailable"] = gift.is_available;
  return v;
}

Json::Value EmojiJson(const EmojiRecord& emoji) {
  Json::Value v(Json::objectValue);
  v["id"] = emoji.id;
  v["name"] = emoji.name;
  v["need_unlock"] = emoji.need_unlock;
  v["gif_url"] = emoji.gif_url;
  v["jpg_url"] = emoji.jpg_url;
  v["emotion_type"] = emoji.emotion_type;
  v["emojiPrice"] = emoji.price;
  v["timeSpan"] = emoji.time_span;
  return v;
}

}  // namespace talvo::service
