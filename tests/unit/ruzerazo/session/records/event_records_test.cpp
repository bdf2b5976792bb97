// The many-text records: each field must come from the key of its own name. The fixtures
// give every key its own name as value, so a field read from a wrong key shows at once.
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "ruzerazo/session/records/boss_seat_info.h"
#include "ruzerazo/session/records/da_shang_info.h"
#include "ruzerazo/session/records/da_shang_member_item.h"
#include "ruzerazo/session/records/guard_seat_record.h"
#include "ruzerazo/session/records/red_packet_info.h"
#include "ruzerazo/session/records/room_command_info.h"
#include "json_test_util.h"

namespace {

// Maps every listed key to a string equal to the key, for example {"money": "money"}. The list has
// to hold each key a test expects, since a key left out is simply missing from the record's input.
Json::Value KeysNamingThemselves(std::initializer_list<const char*> keys) {
  Json::Value object(Json::objectValue);
  for (const char* key : keys) object[key] = key;
  return object;
}

// A macro is needed because the field name serves twice: as the member to read and, through
// #field, as the expected text. It works only where the C++ member and the JSON key are spelled
// alike and the fixture came from KeysNamingThemselves.
#define EXPECT_FROM_OWN_KEY(record, field) EXPECT_EQ((record).field, #field)

// Several keys differ by a prefix or a style only, such as gender and user_gender or charm,
// round_total_charm and totalCharm. With the same value in both, a mix-up would pass unseen.
TEST(DaShangInfo, TwentySevenTextsFromTheirKeys) {
  const DaShangInfo gift(KeysNamingThemselves({
      "boss_token", "boss_nickname", "boss_avatar", "money", "user_avatar", "user_nickname",
      "user_gender", "user_token", "is_redonline", "count", "amount", "gift_id",
      "round_total_charm", "room_total_income", "total_income", "total_money", "gender",
      "birthday", "diamond_vip_level_v2", "user_vip_status", "is_admin", "diamond", "gift_img",
      "gift_name", "animation_url", "charm", "totalCharm"}));
  EXPECT_FROM_OWN_KEY(gift, boss_token);
  EXPECT_FROM_OWN_KEY(gift, boss_nickname);
  EXPECT_FROM_OWN_KEY(gift, boss_avatar);
  EXPECT_FROM_OWN_KEY(gift, money);
  EXPECT_FROM_OWN_KEY(gift, user_avatar);
  EXPECT_FROM_OWN_KEY(gift, user_nickname);
  EXPECT_FROM_OWN_KEY(gift, user_gender);
  EXPECT_FROM_OWN_KEY(gift, user_token);
  EXPECT_FROM_OWN_KEY(gift, is_redonline);
  EXPECT_FROM_OWN_KEY(gift, count);
  EXPECT_FROM_OWN_KEY(gift, amount);
  EXPECT_FROM_OWN_KEY(gift, gift_id);
  EXPECT_FROM_OWN_KEY(gift, round_total_charm);
  EXPECT_FROM_OWN_KEY(gift, room_total_income);
  EXPECT_FROM_OWN_KEY(gift, total_income);
  EXPECT_FROM_OWN_KEY(gift, total_money);
  EXPECT_FROM_OWN_KEY(gift, gender);
  EXPECT_FROM_OWN_KEY(gift, birthday);
  EXPECT_FROM_OWN_KEY(gift, diamond_vip_level_v2);
  EXPECT_FROM_OWN_KEY(gift, user_vip_status);
  EXPECT_FROM_OWN_KEY(gift, is_admin);
  EXPECT_FROM_OWN_KEY(gift, diamond);
  EXPECT_FROM_OWN_KEY(gift, gift_img);
  EXPECT_FROM_OWN_KEY(gift, gift_name);
  EXPECT_FROM_OWN_KEY(gift, animation_url);
  EXPECT_FROM_OWN_KEY(gift, charm);
  EXPECT_FROM_OWN_KEY(gift, totalCharm);
}

// These fields are texts whatever the JSON holds: 3 becomes "3" and 12.5 keeps its fraction as
// "12.5". Keys that are absent leave empty strings, not "0".
TEST(DaShangInfo, NumbersBecomeTextAndMissingKeysEmpty) {
  const DaShangInfo gift(ParseFixture(R"({"count": 3, "charm": 12.5, "gift_id": "g"})"));
  EXPECT_EQ(gift.count, "3");
  EXPECT_EQ(gift.charm, "12.5");
  EXPECT_EQ(gift.gift_id, "g");
  EXPECT_EQ(gift.boss_token, "");
  EXPECT_EQ(gift.totalCharm, "");
}

TEST(DaShangMemberItem, TenTextsFromTheirKeys) {
  const DaShangMemberItem item(KeysNamingThemselves(
      {"token", "nickname", "avatar", "birthday", "gender", "is_auth", "diamond_vip_level_v2",
       "diamond_vip_name_v2", "money", "is_redonline"}));
  EXPECT_FROM_OWN_KEY(item, token);
  EXPECT_FROM_OWN_KEY(item, nickname);
  EXPECT_FROM_OWN_KEY(item, avatar);
  EXPECT_FROM_OWN_KEY(item, birthday);
  EXPECT_FROM_OWN_KEY(item, gender);
  EXPECT_FROM_OWN_KEY(item, is_auth);
  EXPECT_FROM_OWN_KEY(item, diamond_vip_level_v2);
  EXPECT_FROM_OWN_KEY(item, diamond_vip_name_v2);
  EXPECT_FROM_OWN_KEY(item, money);
  EXPECT_FROM_OWN_KEY(item, is_redonline);
  // A record built without JSON starts out with an empty token.
  EXPECT_EQ(DaShangMemberItem().token, "");
}

// This record holds both user_ and boss_ tokens and nicknames, and only distinct values can tell
// the pairs apart.
TEST(BossSeatInfo, NineTextsFromTheirKeys) {
  const BossSeatInfo seat(KeysNamingThemselves(
      {"diamond_vip_level_v2", "total_income", "seat_type", "user_nickname", "boss_token",
       "user_token", "seat_name", "is_admin", "boss_nickname"}));
  EXPECT_FROM_OWN_KEY(seat, diamond_vip_level_v2);
  EXPECT_FROM_OWN_KEY(seat, total_income);
  EXPECT_FROM_OWN_KEY(seat, seat_type);
  EXPECT_FROM_OWN_KEY(seat, user_nickname);
  EXPECT_FROM_OWN_KEY(seat, boss_token);
  EXPECT_FROM_OWN_KEY(seat, user_token);
  EXPECT_FROM_OWN_KEY(seat, seat_name);
  EXPECT_FROM_OWN_KEY(seat, is_admin);
  EXPECT_FROM_OWN_KEY(seat, boss_nickname);
}

// seat_type is the one integer in this record. It accepts the text "2" as well as the number 3,
// and text without digits, such as "gold", gives 0.
TEST(GuardSeatRecord, TextsAndIntegerSeatType) {
  Json::Value object = KeysNamingThemselves({"id", "user_id", "yx_room_id", "room_id", "end_time",
                                             "create_time", "update_time", "time_diff"});
  // Set apart from the other keys because its own name has no digits and would read as 0, which
  // proves nothing about the key being used.
  object["seat_type"] = "2";
  const GuardSeatRecord record(object);
  EXPECT_FROM_OWN_KEY(record, id);
  EXPECT_EQ(record.seat_type, 2);
  EXPECT_FROM_OWN_KEY(record, user_id);
  EXPECT_FROM_OWN_KEY(record, yx_room_id);
  EXPECT_FROM_OWN_KEY(record, room_id);
  EXPECT_FROM_OWN_KEY(record, end_time);
  EXPECT_FROM_OWN_KEY(record, create_time);
  EXPECT_FROM_OWN_KEY(record, update_time);
  EXPECT_FROM_OWN_KEY(record, time_diff);
  EXPECT_EQ(GuardSeatRecord(ParseFixture(R"({"seat_type": 3})")).seat_type, 3);
  EXPECT_EQ(GuardSeatRecord(ParseFixture(R"({"seat_type": "gold"})")).seat_type, 0);
}

TEST(RedPacketInfo, IdAndCountdown) {
  const RedPacketInfo packet(ParseFixture(R"({"packet_id": 991, "countdown": "60"})"));
  EXPECT_EQ(packet.packet_id, "991");
  EXPECT_EQ(packet.countdown, "60");
  // An array has no keys, and jsoncpp's lookup by name requires an object or null. Reading such a
  // value must still end in empty fields.
  EXPECT_EQ(RedPacketInfo(ParseFixture("[]")).packet_id, "");
}

// Twenty-one texts come from the list and the twenty-second is "template", checked separately
// because its member has another spelling.
TEST(RoomCommandInfo, TwentyTwoTextsAndVersion) {
  Json::Value object = KeysNamingThemselves(
      {"token", "avatar", "birthday", "cmd", "gender", "nickname", "roomId", "seatIndex", "isAdmin",
       "diamond_vip_level_v2", "vipStatus", "charm", "selectIndex", "selectToken", "selectAvatar",
       "selectNickname", "isTop", "inLove", "tag", "roomName", "seatType"});
  // template is a C++ keyword, so the member is called template_. The macro would look for the
  // text "template_" and fail, hence the direct comparison further down.
  object["template"] = "template";
  // Given as text but expected as the integer 12, so the version is converted on reading.
  object["version"] = "12";
  // A key the record does not know must not disturb the reading of the others.
  object["unknown"] = "ignored";
  const RoomCommandInfo command(object);
  EXPECT_FROM_OWN_KEY(command, token);
  EXPECT_FROM_OWN_KEY(command, avatar);
  EXPECT_FROM_OWN_KEY(command, birthday);
  EXPECT_FROM_OWN_KEY(command, cmd);
  EXPECT_FROM_OWN_KEY(command, gender);
  EXPECT_FROM_OWN_KEY(command, nickname);
  EXPECT_FROM_OWN_KEY(command, roomId);
  EXPECT_FROM_OWN_KEY(command, seatIndex);
  EXPECT_FROM_OWN_KEY(command, isAdmin);
  EXPECT_FROM_OWN_KEY(command, diamond_vip_level_v2);
  EXPECT_FROM_OWN_KEY(command, vipStatus);
  EXPECT_FROM_OWN_KEY(command, charm);
  EXPECT_FROM_OWN_KEY(command, selectIndex);
  EXPECT_FROM_OWN_KEY(command, selectToken);
  EXPECT_FROM_OWN_KEY(command, selectAvatar);
  EXPECT_FROM_OWN_KEY(command, selectNickname);
  EXPECT_FROM_OWN_KEY(command, isTop);
  EXPECT_FROM_OWN_KEY(command, inLove);
  EXPECT_FROM_OWN_KEY(command, tag);
  EXPECT_FROM_OWN_KEY(command, roomName);
  EXPECT_EQ(command.template_, "template");
  EXPECT_FROM_OWN_KEY(command, seatType);
  EXPECT_EQ(command.version, 12);
}

// Texts keep their exact spelling, so the command "03" does not lose its zero, while numbers such
// as 4 and 1 turn into "4" and "1".
TEST(RoomCommandInfo, NumbersAsSentByTheServer) {
  const RoomCommandInfo command(
      ParseFixture(R"({"cmd": "03", "seatIndex": 4, "version": 3000000000, "inLove": 1})"));
  EXPECT_EQ(command.cmd, "03");
  EXPECT_EQ(command.seatIndex, "4");
  EXPECT_EQ(command.inLove, "1");
  // 3000000000 lies above the largest 32-bit value, and without the clamp it could wrap to a
  // negative version.
  EXPECT_EQ(command.version, 2147483647);  // clamped to the 32-bit field
  // The braces matter: with Json::Value() this line would declare a function instead of building a
  // record. The value is JSON null, which must read like an empty object.
  const RoomCommandInfo unparsed(Json::Value{});
  EXPECT_EQ(unparsed.cmd, "");
  EXPECT_EQ(unparsed.version, 0);
}

}  // namespace
