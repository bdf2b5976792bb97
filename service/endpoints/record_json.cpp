/*
 * Turns the service's records into the JSON that the client reads. Members that go out unchanged
 * are listed in tables of key and member pointer, which FieldsJson walks to build a tree and
 * WriteFields to write text; the builders then add what needs converting, such as counts as texts
 * and flags as "1" or "0". A full room exists in both forms, so a key added by hand to one builder
 * must be added to the other. The three room builders pass the password through ListedPassword.
 * Nothing here keeps state: results depend on the arguments alone.
 */
#include "service/endpoints/record_json.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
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
    // The visit calls the lambda with the member pointer's real type, so the branch inside is
    // chosen at compile time for each type a Field can hold.
    std::visit(
        [&](auto member) {
          const auto& value = record.*member;
          if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::int64_t>) {
            // The cast names the integer type Json::Value has a constructor for; where
            // std::int64_t is a different type of the same width, a plain assignment would be
            // ambiguous.
            object[field.name] = static_cast<Json::Int64>(value);
          } else {
            object[field.name] = value;
          }
        },
        field.member);
  }
  return object;
}

// FieldsJson's members written as text, in the table's order.
template <typename Record, std::size_t N>
void WriteFields(JsonText& out, const Record& record, const Field<Record> (&fields)[N]) {
  for (const auto& field : fields) {
    out.Key(field.name);
    std::visit(
        [&](auto member) {
          const auto& value = record.*member;
          using Type = std::decay_t<decltype(value)>;
          // Flags need their own branch, or true would go out as 1 and differ from FieldsJson.
          // Whatever is neither text nor flag goes to Int, so the remaining members in a table
          // must be integers.
          if constexpr (std::is_same_v<Type, std::string>) {
            out.String(value);
          } else if constexpr (std::is_same_v<Type, bool>) {
            out.Bool(value);
          } else {
            out.Int(value);
          }
        },
        field.member);
  }
}

Json::Value TextArray(const std::vector<std::string>& texts) {
  // Started as an array so that an empty list goes out as [] and not as null.
  Json::Value array(Json::arrayValue);
  for (const auto& text : texts) array.append(text);
  return array;
}

// An empty password stays empty in either view, which is how a list tells an open room from a
// locked one. With "1234" set, a list shows the mark and the enter reply shows "1234"; the mark's
// fixed length says nothing of the password's own.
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

// Shared by ProfileJson and RoomUserJson: a row added here also appears in room user lists and in
// the blacklist.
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
// Read by both RoomJson and WriteRoomJson, so a row added here reaches both forms. Don't list a
// key that those two add by hand: the tree would merely overwrite it, but the text writer would be
// given it twice. Row order matters to the text alone, as Json::Value sorts its keys.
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

// "token" and "avatar" are the owner's, while "host_nickname" is the host's. The full room puts
// the owner's values under "user_model" instead.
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

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;
// A flat 30 days, 2,592,000 seconds, whatever the calendar month; it is the age at which TimeHint
// turns to a date.
constexpr std::int64_t kMonth = 30 * kDay;

// The UTC date, not the local one. The division drops the time of day: 86,399 is still 1970-01-01
// and 86,400 is 1970-01-02.
year_month_day DateOf(std::int64_t seconds) {
  return year_month_day{sys_days{days{seconds / kDay}}};
}

}  // namespace

// Whole years from a "yyyy-MM-dd" birthday to now; 0 when it is no such date or lies ahead.
int AgeOf(const std::string& birthday, std::int64_t now) {
  // The fixed positions cut out below rely on this shape.
  if (birthday.size() != 10 || birthday[4] != '-' || birthday[7] != '-') return 0;
  const int year = std::atoi(birthday.substr(0, 4).c_str());
  const unsigned month = static_cast<unsigned>(std::atoi(birthday.substr(5, 2).c_str()));
  const unsigned day = static_cast<unsigned>(std::atoi(birthday.substr(8, 2).c_str()));
  const year_month_day born{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
  // Turns away days the calendar lacks, such as "2001-02-29", and a month or day without digits,
  // which atoi reads as 0.
  if (!born.ok()) return 0;
  const year_month_day today = DateOf(now);
  int age = static_cast<int>(today.year()) - year;
  // The difference of years is one too many until this year's birthday. Born 2000-06-15, on
  // 2024-06-14 the user gets 24 - 1 = 23, and a day later 24. Someone born on February 29 turns a
  // year older on March 1 in a common year.
  if (std::chrono::month_day{today.month(), today.day()} < std::chrono::month_day{born.month(), born.day()}) --age;
  return std::max(age, 0);
}

// How long ago the follow began, as the lists show it: "刚刚", "5分钟前", "3小时前", "2天前",
// then the date.
std::string TimeHint(std::int64_t since, std::int64_t now) {
  // A start ahead of `now` counts as no time at all and reads "刚刚".
  const std::int64_t ago = std::max<std::int64_t>(now - since, 0);
  if (ago < kMinute) return "刚刚";
  // Each limit is one of the next unit and the division rounds down, so 60 seconds give 1 minute,
  // 3,599 give 59, and 3,600 move on to 1 hour. The count is thus at least 1.
  if (ago < kHour) return std::to_string(ago / kMinute) + "分钟前";
  if (ago < kDay) return std::to_string(ago / kHour) + "小时前";
  if (ago < kMonth) return std::to_string(ago / kDay) + "天前";
  // The date shown is that of the follow itself, in UTC.
  const year_month_day date = DateOf(since);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}


Json::Value LoginResultJson(const UserRecord& user) { return FieldsJson(user, kLoginFields); }

Json::Value ProfileJson(const UserRecord& user, const std::vector<GodCategoryRecord>& categories,
                        bool followed) {
  Json::Value v = FieldsJson(user, kProfileFields);
  v["userId"] = user.user_id;
  // A number here, whereas BaseInfoJson gives the same fact as the text "1" or "0" under
  // "is_followed".
  v["isFollowed"] = followed ? 1 : 0;
  Json::Value cats(Json::arrayValue);
  for (const auto& c : categories) {
    Json::Value cat(Json::objectValue);
    cat["catId"] = c.cat_id;
    cat["catName"] = c.cat_name;
    cat["catLogo"] = c.cat_logo;
    cat["propertyValue"] = c.property_value;
    cat["unit"] = c.unit;
    cat["price"] = c.price;
    cat["originPrice"] = c.origin_price;
    cat["has_discount"] = c.has_discount;
    cat["discountRatio"] = c.discount_ratio;
    cats.append(cat);
  }
  v["godCatList"] = cats;
  return v;
}

// Overlaps with ProfileJson but under other keys and types, "cat_id" for "catId" and a price as
// text, so a change to one shape does not carry over to the other.
Json::Value BaseInfoJson(const UserRecord& user, const std::vector<GodCategoryRecord>& categories,
                         bool followed, const std::string& time_hint) {
  Json::Value v(Json::objectValue);
  v["token"] = user.token;
  v["nickname"] = user.nickname;
  v["avatar"] = user.avatar;
  v["sign"] = user.sign;
  v["time_hint"] = time_hint;
  v["gender"] = user.gender;
  v["birthday"] = user.birthday;
  v["wek_no"] = user.wek_no;
  v["is_followed"] = followed ? "1" : "0";
  v["hobbies"] = user.hobbies;
  v["position"] = user.position;
  v["god_icons"] = TextArray(user.god_cat_logos);
  Json::Value cats(Json::arrayValue);
  for (const auto& c : categories) {
    Json::Value cat(Json::objectValue);
    cat["cat_name"] = c.cat_name;
    cat["cat_id"] = c.cat_id;
    cat["price"] = std::to_string(c.price);
    cat["score"] = c.score;
    cat["memo"] = c.memo;
    cat["status"] = c.status;
    cat["unit"] = c.unit;
    cat["unit_count"] = std::to_string(c.unit_count);
    cat["cat_level"] = c.cat_level;
    cats.append(cat);
  }
  // The wrapper is made even for a user without categories: "god_model" then holds an empty
  // "cat_list".
  Json::Value model(Json::objectValue);
  model["cat_list"] = cats;
  v["god_model"] = model;
  return v;
}

// The profile table already gives "wekNo" and "isAuth"; the same values are repeated under
// "wek_no" and, as text, "is_auth". The blacklist adds its own "reason" to this object, so that
// key must stay free.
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
    // A "silver" seat gives gold "0", silver "1", bronze "0"; a level outside these three leaves
    // them all at "0".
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

// Writes one complete object, so the list page can call it for room after room inside its open
// array. The keys come in a different order from RoomJson's sorted ones; the two are equal as
// values, not as text.
void WriteRoomJson(JsonText& out, const RoomRecord& room, const RoomView& view) {
  out.BeginObject();
  WriteFields(out, room, kRoomFields);
  out.Key("password").String(ListedPassword(room, view));
  out.Key("admin_list").BeginArray();
  for (const auto& token : room.admin_tokens) out.String(token);
  out.EndArray();
  out.Key("user_model").BeginObject();
  WriteFields(out, room, kRoomOwnerFields);
  out.EndObject();
  // Numbers that RoomJson gives as texts must go through String here too: template 2 is "2", and
  // Int would change its type for the client.
  out.Key("templet").String(std::to_string(room.templet));
  out.Key("chat_room_id").String(std::to_string(room.chat_room_id));
  out.Key("online_user_count").String(std::to_string(room.online_count));
  out.Key("is_collect").String(view.collected ? "1" : "0");
  out.EndObject();
}

Json::Value RoomSummaryJson(const RoomRecord& room) {
  Json::Value v = FieldsJson(room, kRoomSummaryFields);
  v["online_user_count"] = std::to_string(room.online_count);
  // The default view does not reveal, so a search result shows the mark for a locked room, whoever
  // asks.
  v["password"] = ListedPassword(room, RoomView{});
  return v;
}

Json::Value RoomTabJson(const RoomTabRecord& tab) { return FieldsJson(tab, kRoomTabFields); }

// Like tabs and emojis, a gift goes out straight from its table with nothing converted, so another
// key needs just a row there.
Json::Value GiftJson(const GiftRecord& gift) { return FieldsJson(gift, kGiftFields); }

Json::Value EmojiJson(const EmojiRecord& emoji) { return FieldsJson(emoji, kEmojiFields); }

}  // namespace talvo::service
