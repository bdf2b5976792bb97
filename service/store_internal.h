// What the store's files share: the column tables that read a row into its record, and small
// helpers. Internal to the store's files.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "service/field_table.h"
#include "service/records.h"
#include "service/sqlite_db.h"

namespace talvo::service::store_detail {

inline constexpr std::int64_t kSecondsPerDay = 86400;

// Whole seconds of wall-clock time since the Unix epoch, with the fraction cut off. The value
// follows the system clock, so a later call can return a smaller number after the clock is set
// back.
inline std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Reads the row's columns, in table order from the first, into the record's fields.
template <typename Record, std::size_t N>
Record ReadRow(const SqliteStatement& s, const Field<Record> (&columns)[N]) {
  // Members that have no entry in the table keep their defaults here. The lists held in other
  // tables, such as a room's admin_tokens or a user's god_cat_logos, are filled by the callers
  // afterwards.
  Record record;
  // Columns are matched by position alone, not by name. This works because the SELECT is built by
  // ColumnList from the same table; a caller's extra columns must come after these, as
  // ListRoomPage does.
  int index = 0;
  for (const auto& column : columns) {
    // Each entry holds a variant of member pointers, so the visit picks the branch for that
    // field's type at compile time. A record field of a new type needs an alternative in the
    // variant and a branch that can read it.
    std::visit(
        [&](auto member) {
          auto& field = record.*member;
          using Type = std::decay_t<decltype(field)>;
          if constexpr (std::is_same_v<Type, std::string>) {
            field = s.Text(index);
          } else if constexpr (std::is_same_v<Type, bool>) {
            // SQLite has no boolean type: 0 reads as false and any other integer as true.
            field = s.Int(index) != 0;
          } else {
            // The cast narrows the 64-bit value that SQLite gives to the field's own type, so the
            // stored number must fit that type.
            field = static_cast<Type>(s.Int(index));
          }
        },
        column.member);
    ++index;
  }
  return record;
}

// "a, b, c": the table's columns for a SELECT.
template <typename Record, std::size_t N>
std::string ColumnList(const Field<Record> (&columns)[N]) {
  std::string list;
  for (const auto& column : columns) {
    // The separator goes before each name but the first, so an empty list never starts or ends
    // with a comma.
    if (!list.empty()) list += ", ";
    list += column.name;
  }
  return list;
}

// One entry drives both the SELECT and the read, so a column is added or moved in this one place.
// The name must exist in the users table, and its member's type decides how the value is read.
inline const Field<UserRecord> kUserColumns[] = {
    {"uid", &UserRecord::uid},
    {"user_id", &UserRecord::user_id},
    {"mobile", &UserRecord::mobile},
    {"nation_code", &UserRecord::nation_code},
    {"password_md5", &UserRecord::password_md5},
    {"token", &UserRecord::token},
    {"access_token", &UserRecord::access_token},
    {"nickname", &UserRecord::nickname},
    {"avatar", &UserRecord::avatar},
    {"gender", &UserRecord::gender},
    {"birthday", &UserRecord::birthday},
    {"sign", &UserRecord::sign},
    {"wek_no", &UserRecord::wek_no},
    {"diamond_vip_level", &UserRecord::diamond_vip_level},
    {"god_id", &UserRecord::god_id},
    {"is_auth", &UserRecord::is_auth},
    {"is_god", &UserRecord::is_god},
    {"balance", &UserRecord::balance},
    {"need_sms", &UserRecord::need_sms},
    {"info_absent", &UserRecord::info_absent},
    {"password_absent", &UserRecord::password_absent},
    {"frozen", &UserRecord::frozen},
    {"hobbies", &UserRecord::hobbies},
    {"position", &UserRecord::position},
};

// The room (r) joined with its owner (o) and its host (h), who may be missing.
inline const Field<RoomRecord> kRoomColumns[] = {
    {"r.room_id", &RoomRecord::room_id},
    {"r.room_no", &RoomRecord::room_no},
    {"r.chat_room_id", &RoomRecord::chat_room_id},
    {"r.title", &RoomRecord::title},
    {"r.tag", &RoomRecord::tag},
    {"r.tag_color", &RoomRecord::tag_color},
    {"r.theme_border", &RoomRecord::theme_border},
    {"r.city_name", &RoomRecord::city_name},
    {"r.create_time", &RoomRecord::create_time},
    {"r.v_num", &RoomRecord::v_num},
    {"r.password", &RoomRecord::password},
    {"r.top_color", &RoomRecord::top_color},
    {"r.top_title", &RoomRecord::top_title},
    {"r.super_manager", &RoomRecord::super_manager},
    {"r.seat_frame_url", &RoomRecord::seat_frame_url},
    {"r.background_url", &RoomRecord::background_url},
    {"r.mixed", &RoomRecord::mixed},
    {"r.total_income", &RoomRecord::total_income},
    {"r.templet", &RoomRecord::templet},
    {"r.status", &RoomRecord::status},
    {"r.people_limit", &RoomRecord::people_limit},
    {"r.online_count", &RoomRecord::online_count},
    {"r.is_top", &RoomRecord::is_top},
    {"r.host_is_manager", &RoomRecord::host_is_manager},
    {"o.token", &RoomRecord::owner_token},
    {"o.wek_no", &RoomRecord::owner_wek_no},
    {"o.avatar", &RoomRecord::owner_avatar},
    {"o.nickname", &RoomRecord::owner_nickname},
    {"o.gender", &RoomRecord::owner_gender},
    {"IFNULL(h.token, '')", &RoomRecord::host_token},
    {"IFNULL(h.nickname, '')", &RoomRecord::host_nickname},
};
// The inner join drops a room whose owner has no users row, while the left join keeps a room
// without a host; the IFNULLs in kRoomColumns turn that host's NULLs into empty text. The spaces
// at both ends let callers put a column list before it and a WHERE or JOIN right after it.
inline constexpr std::string_view kRoomJoin =
    " FROM rooms r JOIN users o ON o.uid = r.owner_uid LEFT JOIN users h ON h.uid = r.host_uid ";

// Names without a table prefix: these columns are read from room_tabs alone, so a query that joins
// another table with an id column would make them ambiguous.
inline const Field<RoomTabRecord> kRoomTabColumns[] = {
    {"id", &RoomTabRecord::id},
    {"template_id", &RoomTabRecord::template_id},
    {"template_name", &RoomTabRecord::template_name},
    {"order_no", &RoomTabRecord::order_no},
};

// Filled for Store::Gifts, which also filters on free and sorts on sort and id from this table.
inline const Field<GiftRecord> kGiftColumns[] = {
    {"id", &GiftRecord::id},
    {"title", &GiftRecord::title},
    {"price", &GiftRecord::price},
    {"sort", &GiftRecord::sort},
    {"gif_img", &GiftRecord::gif_img},
    {"gift_img", &GiftRecord::gift_img},
    {"create_time", &GiftRecord::create_time},
    {"doublehit_time", &GiftRecord::doublehit_time},
    {"doublethre_time", &GiftRecord::doublethre_time},
    {"is_doublehit", &GiftRecord::is_doublehit},
    {"status", &GiftRecord::status},
    {"type", &GiftRecord::type},
    {"animation_type", &GiftRecord::animation_type},
    {"animation_url", &GiftRecord::animation_url},
    {"is_fullscreen", &GiftRecord::is_fullscreen},
    {"is_available", &GiftRecord::is_available},
    {"free", &GiftRecord::free},
};

inline const Field<EmojiRecord> kEmojiColumns[] = {
    {"id", &EmojiRecord::id},
    {"name", &EmojiRecord::name},
    {"need_unlock", &EmojiRecord::need_unlock},
    {"gif_url", &EmojiRecord::gif_url},
    {"jpg_url", &EmojiRecord::jpg_url},
    {"emotion_type", &EmojiRecord::emotion_type},
    {"price", &EmojiRecord::price},
    {"time_span", &EmojiRecord::time_span},
};

// Escapes the LIKE wildcards so a search text matches literally.
inline std::string LikePattern(std::string_view text) {
  // The percent signs at both ends make the match a substring one. An empty text would give "%%",
  // which matches any non-NULL value, so the searches return early on empty text.
  std::string pattern = "%";
  for (char c : text) {
    // The backslash must be escaped too, or one typed by the user would swallow the character
    // after it. For example 5%_a becomes %5\%\_a%. The query has to name the backslash in its
    // ESCAPE clause, since LIKE has no escape character by default.
    if (c == '%' || c == '_' || c == '\\') pattern.push_back('\\');
    pattern.push_back(c);
  }
  pattern.push_back('%');
  return pattern;
}

}  // namespace talvo::service::store_detail
