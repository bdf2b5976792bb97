/*
 * Checks how room replies in JSON become records: a full RoomInfo with its nested user_model, the
 * RuzeRazoList reply that wraps rooms with a tip, and the shorter RoomSummary and RoomTab lists.
 * The inputs mix numbers, texts, booleans and values of the wrong kind, and the expected results
 * pin which fields stay text and which become integers. Missing or odd input must give defaults or
 * empty lists, not a failure.
 */
#include "login/records/room_info.h"
#include "login/records/room_summary.h"
#include "login/records/room_tab.h"

#include <gtest/gtest.h>

#include "json_test_util.h"

namespace {

TEST(RoomInfo, EveryFieldFromItsKey) {
  const RoomInfo room(ParseFixture(R"({
    "room_id": 12, "room_title": "标题", "room_tag": "tag", "tag_color": "#fff",
    "theme_border": "tb", "city_name": "全国", "create_time": "2020", "vNum": "v",
    "password": "pw", "top_color": "tc", "top_title": "tt", "host_token": "ht",
    "host_nickname": "hn", "superManager": "1", "admin_list": ["a1", 2],
    "seatFrameUrl": "sf", "backgroundUrl": "bg", "mixed": 2, "total_income": 3.5,
    "user_model": {"user_token": "owner", "wek_no": 9, "avatar": "av", "nickname": "nn",
                   "gender": "0"},
    "room_no": "r1", "templet": "2", "chat_room_id": "123", "status": "1",
    "people_limit": 50, "online_user_count": 7, "is_top": true, "is_collect": false,
    "hostIsManager": "1", "ownerToken": "not read"})"));
  EXPECT_EQ(room.room_id, "12");
  EXPECT_EQ(room.room_title, "标题");
  EXPECT_EQ(room.room_tag, "tag");
  EXPECT_EQ(room.tag_color, "#fff");
  EXPECT_EQ(room.theme_border, "tb");
  EXPECT_EQ(room.city_name, "全国");
  EXPECT_EQ(room.create_time, "2020");
  EXPECT_EQ(room.vNum, "v");
  EXPECT_EQ(room.password, "pw");
  EXPECT_EQ(room.top_color, "tc");
  EXPECT_EQ(room.top_title, "tt");
  EXPECT_EQ(room.host_token, "ht");
  EXPECT_EQ(room.host_nickname, "hn");
  EXPECT_EQ(room.superManager, "1");
  EXPECT_EQ(room.admin_list, (std::vector<std::string>{"a1", "2"}));
  EXPECT_EQ(room.seatFrameUrl, "sf");
  EXPECT_EQ(room.backgroundUrl, "bg");
  EXPECT_EQ(room.mixed, "2");
  EXPECT_EQ(room.total_income, "3.5");
  EXPECT_EQ(room.user_model.user_token, "owner");
  EXPECT_EQ(room.user_model.wek_no, "9");
  EXPECT_EQ(room.user_model.avatar, "av");
  EXPECT_EQ(room.user_model.nickname, "nn");
  EXPECT_EQ(room.user_model.gender, "0");
  EXPECT_EQ(room.room_no, "r1");
  EXPECT_EQ(room.templet, 2);
  EXPECT_EQ(room.chat_room_id, 123);
  EXPECT_EQ(room.status, 1);
  EXPECT_EQ(room.people_limit, 50);
  // This count is kept as text, while people_limit just above is a number.
  EXPECT_EQ(room.online_user_count, "7");
  EXPECT_EQ(room.is_top, 1);
  // A text field, so JSON false becomes the word "false"; is_top is an integer, so true becomes 1.
  EXPECT_EQ(room.is_collect, "false");
  EXPECT_EQ(room.hostIsManager, 1);
  // The JSON has an "ownerToken" key of its own, but the field is filled from
  // user_model.user_token.
  EXPECT_EQ(room.ownerToken, "owner");
  EXPECT_EQ(room.GetOwnerToken(), "owner");
}

TEST(RoomInfo, DefaultsFromEmptyAndNonObjects) {
  // A root that is null, an array or a text has to give the same defaults as an empty object.
  for (const char* text : {"{}", "null", "[]", "\"x\""}) {
    const RoomInfo room(ParseFixture(text));
    EXPECT_EQ(room.room_id, "");
    EXPECT_EQ(room.templet, 0);
    EXPECT_EQ(room.chat_room_id, 0);
    EXPECT_TRUE(room.admin_list.empty());
    EXPECT_EQ(room.user_model.user_token, "");
    // The text is made from the numeric chat_room_id, so an unset room gives "0" although room_id
    // is empty.
    EXPECT_EQ(room.GetRoomIdString(), "0");
  }
}

TEST(RoomInfo, TempletGoesThroughItsTextForm) {
  // The value is first turned into text and then read as a number. Leading spaces are skipped and
  // reading stops at the first character that does not fit, so " 2a" and 2.9 both give 2. The word
  // "true" has no digits to read and gives 0, where a direct conversion of the boolean would give
  // 1.
  const std::pair<const char*, int> cases[] = {
      {"2", 2},  {"\"2\"", 2}, {"\" 2a\"", 2}, {"true", 0},   {"false", 0},
      {"2.9", 2}, {"null", 0}, {"[2]", 0},     {"\"x\"", 0}, {"-1", -1},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    // The table value is pasted in as raw JSON, so the quotes in a row decide whether it arrives
    // as a text or a number.
    EXPECT_EQ(RoomInfo(ParseFixture(std::string(R"({"templet":)") + value + "}")).templet, expected);
  }
  EXPECT_EQ(RoomInfo(ParseFixture("{}")).templet, 0);
}

TEST(RoomInfo, ChatRoomIdAbove32BitsAsNumberOrText) {
  const RoomInfo from_text(ParseFixture(R"({"chat_room_id":"12345678901234"})"));
  const RoomInfo from_number(ParseFixture(R"({"chat_room_id":12345678901234})"));
  // 12345678901234 is far above 2147483647, the largest 32-bit int, so the field and both ways of
  // reading it need 64 bits.
  EXPECT_EQ(from_text.chat_room_id, 12345678901234LL);
  EXPECT_EQ(from_number.chat_room_id, 12345678901234LL);
  EXPECT_EQ(from_number.GetRoomIdString(), "12345678901234");
  EXPECT_EQ(RoomInfo(ParseFixture(R"({"chat_room_id":"-42"})")).GetRoomIdString(), "-42");
}

TEST(RoomInfo, OwnerTokenOnlyFromUserModel) {
  const RoomInfo room(ParseFixture(R"({"ownerToken":"x","user_token":"y","host_token":"h"})"));
  // None of the similar keys at the top level, not even "ownerToken" itself, stands in for a
  // missing user_model.
  EXPECT_EQ(room.ownerToken, "");
  RoomInfo copy = RoomInfo(ParseFixture(R"({"user_model":{"user_token":"u"}})"));
  EXPECT_EQ(copy.ownerToken, "u");
}

TEST(RuzeRazoList, TipAndRoomsInOrder) {
  const RuzeRazoList reply(ParseFixture(
      R"({"tip":"t","list":[{"room_id":"b","templet":1},{"room_id":"a","templet":"3"}]})"));
  EXPECT_EQ(reply.tip, "t");
  ASSERT_EQ(reply.list.size(), 2u);
  // Rooms keep the order of the array and are not sorted by id: "b" stays ahead of "a".
  EXPECT_EQ(reply.list[0].room_id, "b");
  EXPECT_EQ(reply.list[1].templet, 3);
}

TEST(RuzeRazoList, EmptyObjectOrMissingListGivesNoRooms) {
  EXPECT_TRUE(RuzeRazoList(ParseFixture(R"({"tip":"t","list":{}})")).list.empty());
  const RuzeRazoList missing(ParseFixture(R"({"tip":"only tip"})"));
  EXPECT_TRUE(missing.list.empty());
  EXPECT_EQ(missing.tip, "only tip");
  EXPECT_TRUE(RuzeRazoList(ParseFixture(R"({"list":"x"})")).list.empty());
  // When the list is an object, its members are read as rooms in key order, so "1" comes first
  // although "2" is written first.
  const RuzeRazoList keyed(ParseFixture(R"({"list":{"2":{"room_id":"second"},"1":{"room_id":"first"}}})"));
  ASSERT_EQ(keyed.list.size(), 2u);
  EXPECT_EQ(keyed.list[0].room_id, "first");
}

TEST(RoomSummary, TenTextsAndList) {
  const auto rooms = ParseRoomSummaryList(ParseFixture(R"([
    {"room_id":1,"token":"t","room_title":"rt","room_tag":"tg","room_no":"n","avatar":"a",
     "host_nickname":"h","online_user_count":5,"tag_color":"c","password":"p"},
    7])"));
  // The stray 7 still takes a place in the result, as a summary with empty texts, so positions
  // match those in the input array.
  ASSERT_EQ(rooms.size(), 2u);
  const RoomSummary& r = rooms[0];
  EXPECT_EQ(r.room_id, "1");
  EXPECT_EQ(r.token, "t");
  EXPECT_EQ(r.room_title, "rt");
  EXPECT_EQ(r.room_tag, "tg");
  EXPECT_EQ(r.room_no, "n");
  EXPECT_EQ(r.avatar, "a");
  EXPECT_EQ(r.host_nickname, "h");
  EXPECT_EQ(r.online_user_count, "5");
  EXPECT_EQ(r.tag_color, "c");
  EXPECT_EQ(r.password, "p");
  EXPECT_EQ(rooms[1].room_id, "");
  EXPECT_TRUE(ParseRoomSummaryList(ParseFixture("null")).empty());
}

TEST(RoomTab, FourTextsInOrder) {
  const auto tabs = ParseRoomTabList(ParseFixture(
      R"([{"id":1,"templateId":3,"templateName":"派单","orderNo":"2"},{"id":"2"}])"));
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(tabs[0].id, "1");
  EXPECT_EQ(tabs[0].templateId, "3");
  EXPECT_EQ(tabs[0].templateName, "派单");
  EXPECT_EQ(tabs[0].orderNo, "2");
  EXPECT_EQ(tabs[1].id, "2");
  // A key missing from a tab leaves an empty text and does not drop the tab.
  EXPECT_EQ(tabs[1].templateName, "");
  EXPECT_TRUE(ParseRoomTabList(ParseFixture("5")).empty());
}

}  // namespace
