/*
 * Checks the JSON messages that two session records write, and for the emotion record also the way
 * back from JSON. A message is an envelope with an integer "type" and a "data" object whose values
 * are texts. The notice record takes its content from a room member plus a command and seat, the
 * emotion record from an account plus arguments and its own fields. Whole-string comparisons fix
 * the exact bytes, and parsed comparisons cover single keys.
 */
#include <string>

#include <gtest/gtest.h>

#include "common/json/json_read.h"
#include "json_test_util.h"
#include "login/records/account_info.h"
#include "ruzerazo/session/records/emotion_info.h"
#include "ruzerazo/session/records/room_member.h"
#include "ruzerazo/session/records/user_notice_data.h"

namespace {

// Leaves is_admin, vip_level and vip_status at their defaults, so each test sets just those it is
// about.
RoomMember SampleMember() {
  RoomMember member;
  member.token = "tok";
  member.avatar = "http://a/1.png";
  member.nickname = "小红";
  member.birthday = "1999-09-09";
  member.gender = "0";
  return member;
}

TEST(UserNoticeData, AcceptedAdminOntoSeatFive) {
  RoomMember member = SampleMember();
  member.is_admin = true;
  // An empty level leaves the key out altogether, which the isMember check on diamondVipLevel
  // confirms.
  member.vip_level = "";
  member.vip_status = "2";
  std::string message;
  UserNoticeData().BuildMessage(message, member, kUserNoticeAccept, 5);
  // The comparison is byte for byte, so it also pins the sorted key order and the lack of
  // whitespace. A new field in the message changes this string. The seat 5 and the admin flag true
  // appear as the texts "5" and "1".
  EXPECT_EQ(message,
            R"({"data":{"avatar":"http://a/1.png","birthday":"1999-09-09","command":"2",)"
            R"("gender":"0","is_admin":"1","nickname":"小红","seat":"5","userId":"tok",)"
            R"("vip_status":"2"},"type":301})");
  const Json::Value parsed = ParseFixture(message);
  // Only the envelope's type is a number; the values inside data are strings.
  EXPECT_TRUE(parsed["type"].isInt());
  EXPECT_FALSE(parsed["data"].isMember("diamondVipLevel"));
}

TEST(UserNoticeData, RefusedMemberHasNoSeat) {
  RoomMember member = SampleMember();
  member.vip_level = "4";
  std::string message;
  // The rejecting variant takes no seat, so the key is absent instead of being written with a
  // placeholder.
  UserNoticeData().BuildRejectMessage(message, member);
  const Json::Value data = ParseFixture(message)["data"];
  EXPECT_EQ(data["command"], "3");
  EXPECT_FALSE(data.isMember("seat"));
  EXPECT_EQ(data["is_admin"], "0");
  EXPECT_EQ(data["diamondVipLevel"], "4");
  for (const char* never : {"loser_token", "winner_token", "title", "tag", "charm"})
    EXPECT_FALSE(data.isMember(never)) << never;
}

// Seat 0 is a real seat: it must be written as "0" and not be mistaken for an unset one and
// dropped.
TEST(UserNoticeData, CarriedOntoSeatZeroAndEveryValueIsText) {
  std::string message;
  UserNoticeData().BuildMessage(message, SampleMember(), kUserNoticeCarry, 0);
  const Json::Value data = ParseFixture(message)["data"];
  EXPECT_EQ(data["seat"], "0");
  EXPECT_EQ(data["command"], "10");
  for (const auto& key : data.getMemberNames()) EXPECT_TRUE(data[key].isString()) << key;
  EXPECT_EQ(message.find_first_of(" \n"), std::string::npos);
}

// A record nobody filled writes a single key, the command with its unset value -1, so other empty
// fields add nothing.
TEST(UserNoticeData, CommandAlwaysWrittenEvenWhenUnset) {
  Json::Value data(Json::objectValue);
  UserNoticeData().ToJson(data);
  EXPECT_EQ(data.size(), 1u);
  EXPECT_EQ(data["command"], "-1");
}

AccountInfo Account(const std::string& avatar) {
  AccountInfo account;
  account.token = "me";
  account.avatar = avatar;
  account.nickname = "我";
  account.gender = "1";
  account.birthday = "2001-01-01";
  account.diamondVipLevel = "6";
  return account;
}

TEST(EmotionInfo, DefaultTypeIsZero) {
  const EmotionInfo info;
  EXPECT_EQ(info.emotion_type, "0");
  EXPECT_EQ(info.token, "");
  EXPECT_TRUE(info.result_array.empty());
}

TEST(EmotionInfo, MessageWithoutAvatarOrSuperManager) {
  EmotionInfo info;
  // Filled although the message built here has no result_array: the list is read from incoming
  // data but not written.
  info.result_array = {"r1"};
  std::string message;
  info.BuildMessage(message, Account(""), "e7", "http://e/7.gif", "1");
  // The empty avatar and the unset superManager leave no key behind, while emotion_type goes out
  // with its default "0".
  EXPECT_EQ(message,
            R"({"data":{"birthday":"2001-01-01","diamond_vip_level_v2":"6","emotion_id":"e7",)"
            R"("emotion_type":"0","emotion_url":"http://e/7.gif","gender":"1","is_admin":"0",)"
            R"("is_host":"1","nickname":"我","token":"me"},"type":316})");
}

TEST(EmotionInfo, ReadBackWhatWasSent) {
  EmotionInfo sent;
  sent.superManager = "1";
  std::string message;
  sent.BuildMessage(message, Account("http://a/me.png"), "e1", "u1", "0");

  const Json::Value envelope = ParseFixture(message);
  EXPECT_EQ(JsonInt(envelope, "type"), 316);
  Json::Value data = JsonMember(envelope, "data");
  // The key is not in the message, so operator[] adds it as null and append turns that into an
  // array. This needs the non-const copy of data.
  data["result_array"].append("res/1.png");
  data["result_array"].append(2);
  const EmotionInfo received(data);
  // Comparing with sent works because BuildMessage also stores the account's values in the record
  // itself.
  EXPECT_EQ(received.token, sent.token);
  EXPECT_EQ(received.avatar, "http://a/me.png");
  EXPECT_EQ(received.nickname, sent.nickname);
  EXPECT_EQ(received.gender, sent.gender);
  EXPECT_EQ(received.birthday, sent.birthday);
  EXPECT_EQ(received.diamond_vip_level_v2, "6");
  EXPECT_EQ(received.superManager, "1");
  EXPECT_EQ(received.is_host, "0");
  EXPECT_EQ(received.is_admin, "0");
  EXPECT_EQ(received.emotion_id, "e1");
  EXPECT_EQ(received.emotion_url, "u1");
  EXPECT_EQ(received.emotion_type, "0");
  // The number 2 in the list is read as the text "2", like a single field would be.
  EXPECT_EQ(received.result_array, (std::vector<std::string>{"res/1.png", "2"}));
}

// The default "0" belongs to a record built without JSON. Once JSON is read, a missing type
// overwrites it with empty text. A result_array that is a plain string gives an empty list, not a
// list of one.
TEST(EmotionInfo, ReadingAMissingTypeGivesEmptyText) {
  const EmotionInfo received(ParseFixture(R"({"emotion_type": 3, "result_array": "x"})"));
  EXPECT_EQ(received.emotion_type, "3");
  EXPECT_TRUE(received.result_array.empty());
  EXPECT_EQ(EmotionInfo(ParseFixture("{}")).emotion_type, "");
}

}  // namespace
