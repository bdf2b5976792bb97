// The member readers, the own enter extension and the guard and notice records.
#include <gtest/gtest.h>

#include "json_test_util.h"
#include "ruzerazo/session/room_list_records.h"
#include "ruzerazo/session/room_member_readers.h"

namespace {

// Checks how room member data becomes RoomMember records, from SDK records with a JSON extension
// and from user objects in replies. SdkMember and Record build SDK records with chosen fields, and
// ParseFixture turns JSON text into values for the readers. The enter extension is built from an
// account and a room and read back with ParseRoomMemberExt, so writer and reader must agree on the
// keys. Other tests cover which records answer a by-ids request, what an SDK record holds when
// keys are missing, and user lists without repeats.
nim_ruzerazo::RuzeRazoMemberInfo SdkMember(const std::string& ext) {
  nim_ruzerazo::RuzeRazoMemberInfo info;
  info.account_id_ = "acc-1";
  info.nick_ = "sdk-nick";
  info.avatar_ = "https://img/sdk";
  info.ext_ = ext;
  info.temp_mute_ = true;
  info.enter_timetag_ = 1700000000123;
  return info;
}

TEST(RoomMemberReaders, SdkMemberTakesItsExtensionButNeverItsAdminClaim) {
  const std::string ext =
      R"({"token":"tok-1","nickname":"阿澈","avatar":"a.png","birthday":"1999-01-01","gender":"1",)"
      R"("diamond_vip_level_v2":"3","superManager":"1","charm":"12abc","wek_no":"8123",)"
      R"("is_admin":"1","reward_top_one":1,"is_god":1,"god_icons":["i1","i2"]})";
  const RoomMember m = RoomMemberFromSdk(SdkMember(ext));
  EXPECT_EQ(m.ext, ext);
  EXPECT_EQ(m.token, "tok-1");
  EXPECT_EQ(m.nickname, "阿澈");
  EXPECT_EQ(m.avatar, "a.png");
  EXPECT_EQ(m.birthday, "1999-01-01");
  EXPECT_EQ(m.gender, "1");
  EXPECT_EQ(m.vip_level, "3");
  EXPECT_EQ(m.superManager, "1");
  // "12abc" is read up to the first character that is not a digit.
  EXPECT_EQ(m.charm, 12);
  EXPECT_EQ(m.wek_no, "8123");
  EXPECT_EQ(m.reward_top_one, "1");
  EXPECT_EQ(m.is_god, "1");
  EXPECT_EQ(m.god_icons, (std::vector<std::string>{"i1", "i2"}));
  // The extension says "1", and ParseRoomMemberExt by itself would accept it, as a later test
  // shows. RoomMemberFromSdk must drop it, since the claim stands in the member's own extension.
  EXPECT_FALSE(m.is_admin);
  EXPECT_TRUE(m.temp_muted);
  EXPECT_EQ(m.enter_time, 1700000000123);
}

TEST(RoomMemberReaders, SdkMemberWithoutUsableExtensionIsKnownByItsAccount) {
  // Empty, not JSON, an array, cut off and a bare number: anything that does not parse to an
  // object leaves ext empty, and the account, nick and avatar of the SDK record are used.
  for (const std::string ext : {"", "not json", "[1,2]", "{\"token\":", "42"}) {
    SCOPED_TRACE(ext);
    const RoomMember m = RoomMemberFromSdk(SdkMember(ext));
    EXPECT_EQ(m.token, "acc-1");
    EXPECT_EQ(m.nickname, "sdk-nick");
    EXPECT_EQ(m.avatar, "https://img/sdk");
    EXPECT_EQ(m.ext, "");
    EXPECT_TRUE(m.temp_muted);
    EXPECT_EQ(m.enter_time, 1700000000123);
  }
  // An extension that parses but lacks the token still files the member under the account.
  const RoomMember partial = RoomMemberFromSdk(SdkMember(R"({"gender":"0"})"));
  EXPECT_EQ(partial.token, "acc-1");
  EXPECT_EQ(partial.gender, "0");
}

TEST(RoomMemberReaders, ExtensionReaderAppendsGodIconsAndReadsAdminAlone) {
  RoomMember m;
  // The reader adds to the icons already there and does not clear them, so reading twice into one
  // member would list them twice.
  m.god_icons = {"old"};
  ParseRoomMemberExt(ParseFixture(R"({"is_admin":"1","god_icons":["new"]})"), m);
  EXPECT_TRUE(m.is_admin);
  EXPECT_EQ(m.god_icons, (std::vector<std::string>{"old", "new"}));
  RoomMember other;
  // A god_icons that is no array adds nothing.
  ParseRoomMemberExt(ParseFixture(R"({"is_admin":1,"god_icons":"x"})"), other);
  EXPECT_TRUE(other.is_admin);  // the number 1 reads as the text "1"
  EXPECT_TRUE(other.god_icons.empty());
}

TEST(RoomMemberReaders, UserObjectTakesCatIconsOnlyWithoutGodIcons) {
  // catIcons fill in when god_icons is missing, null, or an empty array or object. A string such
  // as "plain" is not empty, so it blocks the fallback, yet it gives no icons itself, and the list
  // stays empty.
  struct Case {
    const char* json;
    std::vector<std::string> icons;
  } cases[] = {
      {R"({"catIcons":["c1","c2"]})", {"c1", "c2"}},
      {R"({"god_icons":[],"catIcons":["c1","c2"]})", {"c1", "c2"}},
      {R"({"god_icons":{},"catIcons":["c1"]})", {"c1"}},
      {R"({"god_icons":null,"catIcons":["c1"]})", {"c1"}},
      {R"({"god_icons":["g"],"catIcons":["c1","c2"]})", {"g"}},
      {R"({"god_icons":"plain","catIcons":["c1"]})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(RoomMemberFromUser(ParseFixture(c.json)).god_icons, c.icons);
  }
  const RoomMember m = RoomMemberFromUser(ParseFixture(
      R"({"token":"t","nickname":"n","nickName":"N","avatar":"a","birthday":"b","gender":"0",)"
      R"("is_redonline":"1","is_auth":"1","diamondVipLevel":"5","diamond_vip_level_v2":"6",)"
      R"("vip_status":"1","age":23,"wek_no":"77","status":"2","superManager":"1","charm":"9"})"));
  EXPECT_EQ(m.token, "t");
  EXPECT_EQ(m.nickName, "N");
  // In a user object vip_level comes from diamondVipLevel, here "5", and diamond_vip_level_v2 has
  // its own field. In an SDK extension vip_level came from the v2 key.
  EXPECT_EQ(m.vip_level, "5");
  EXPECT_EQ(m.diamond_vip_level_v2, "6");
  EXPECT_EQ(m.age, 23);
  EXPECT_EQ(m.wek_no, "77");
  EXPECT_EQ(m.status, "2");
  EXPECT_EQ(m.superManager, "");  // not read from user objects
  // The object does hold "charm":"9", but like superManager it is taken only from extensions.
  EXPECT_EQ(m.charm, 0);
  // The object names no seat type, and -2 is what the member then holds.
  EXPECT_EQ(m.seat_type, -2);
}

TEST(RoomMemberReaders, EnterExtensionCarriesAccountAndRoomAndReadsBack) {
  AccountInfo account;
  account.token = "me";
  account.avatar = "av";
  account.nickname = "小鹿";
  account.gender = "1";
  account.birthday = "2000-02-02";
  account.diamondVipLevel = "4";
  account.wekNo = "8001";
  account.isGod = 1;
  RoomInfo room;
  room.seatFrameUrl = "frame";
  room.is_top = 1;
  room.superManager = "0";
  // The account's token "me" is in this list, which makes is_admin "1". With the list cut to "x"
  // further down, it becomes "0".
  room.admin_list = {"x", "me"};

  Json::Value ext;
  BuildRoomEnterExt(account, room, ext);
  EXPECT_EQ(ext["name"].asString(), "小鹿");
  EXPECT_EQ(ext["ruzerazoSeatFrameUrl"].asString(), "frame");
  // These two are written as numbers while is_admin is written as text. The reader below turns
  // both back into the text "1".
  EXPECT_TRUE(ext["reward_top_one"].isInt());
  EXPECT_TRUE(ext["is_god"].isInt());
  EXPECT_EQ(ext["is_admin"].asString(), "1");
  // The account has no icons yet, and the key is then left out instead of being written as an
  // empty array.
  EXPECT_FALSE(ext.isMember("god_icons"));

  account.godCatList = {"logo1", "logo2"};
  room.admin_list = {"x"};
  // Writes into the same ext again, so the values of the first call must be replaced and not kept.
  BuildRoomEnterExt(account, room, ext);
  EXPECT_EQ(ext["is_admin"].asString(), "0");
  ASSERT_TRUE(ext["god_icons"].isArray());
  EXPECT_EQ(ext["god_icons"][1].asString(), "logo2");

  RoomMember back;
  ParseRoomMemberExt(ext, back);
  EXPECT_EQ(back.token, "me");
  EXPECT_EQ(back.nickname, "小鹿");
  EXPECT_EQ(back.vip_level, "4");
  EXPECT_EQ(back.wek_no, "8001");
  EXPECT_EQ(back.reward_top_one, "1");
  EXPECT_EQ(back.is_god, "1");
  EXPECT_EQ(back.superManager, "0");
  // Holds because back started without icons; the reader would have added to any it had.
  EXPECT_EQ(back.god_icons, account.godCatList);
}

TEST(RoomListRecords, GuardRankNoticeAndClear) {
  // seat_type is an object inside the reply and is read into its own gold, silver and bronze
  // texts.
  const GuardRankModel g(ParseFixture(
      R"({"user_token":"u","nickname":"n","avatar":"a","time_diff":"30天",)"
      R"("seat_type":{"gold":"1","silver":"0","bronze":""}})"));
  EXPECT_EQ(g.user_token, "u");
  EXPECT_EQ(g.time_diff, "30天");
  EXPECT_EQ(g.seat_type.gold, "1");
  EXPECT_EQ(g.seat_type.silver, "0");
  RoomNotice notice(ParseFixture(R"({"roomId":"100001","title":"t","welcomeMessage":"w","content":"c"})"));
  EXPECT_EQ(notice.welcomeMessage, "w");
  notice.Clear();
  EXPECT_TRUE(notice.roomId.empty() && notice.title.empty() && notice.welcomeMessage.empty() &&
              notice.content.empty());
}


// Sets only what the by-ids rules look at: the room, the account and the token an extension may
// name.
nim_ruzerazo::RuzeRazoMemberInfo Record(int64_t room, const std::string& account, const std::string& ext = "") {
  nim_ruzerazo::RuzeRazoMemberInfo info;
  info.room_id_ = room;
  info.account_id_ = account;
  info.ext_ = ext;
  return info;
}

// A by-ids answer counts only for the members asked for, in the room asked about.
TEST(RoomMemberReaders, ByIdsAnswersNamingAnotherRoomOrTokenSayNothingOfThoseAsked) {
  constexpr int64_t kRoom = 7;
  const std::vector<std::string> asked = {"a", "b"};
  struct Case {
    const char* name;
    std::vector<nim_ruzerazo::RuzeRazoMemberInfo> records;
    std::vector<std::string> kept;
  };
  // The kept records stay in the order of the answer, not of the request: asked for a and b, the
  // first row gives b, a. A room id of 0 counts as the room asked about. In the fifth row the b of
  // room 8 falls out and the second a is a repeat, so one a is left. An extension naming b on
  // account a drops the record, even though b was asked for as well.
  const Case cases[] = {
      {"both asked, in order", {Record(kRoom, "b"), Record(kRoom, "a")}, {"b", "a"}},
      {"a record naming no room is this room's", {Record(0, "a")}, {"a"}},
      {"another room", {Record(8, "a"), Record(kRoom, "b")}, {"b"}},
      {"a token not asked", {Record(kRoom, "c"), Record(kRoom, "")}, {}},
      {"one record per token", {Record(kRoom, "a"), Record(8, "b"), Record(kRoom, "a")}, {"a"}},
      {"an extension naming another token", {Record(kRoom, "a", R"({"token":"b"})")}, {}},
      {"an extension naming its own token", {Record(kRoom, "a", R"({"token":"a","nickname":"n"})")}, {"a"}},
      {"no records", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> kept;
    for (const auto& info : RecordsAnswering(kRoom, c.records, asked)) kept.push_back(info.account_id_);
    EXPECT_EQ(kept, c.kept) << c.name;
  }
  // There is a record for "a", but it belongs to room 8, so it does not answer for room 7.
  EXPECT_FALSE(RecordAnswering(kRoom, {Record(kRoom, "b"), Record(8, "a")}, "a").has_value());
  const auto found = RecordAnswering(kRoom, {Record(kRoom, "b"), Record(kRoom, "a")}, "a");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->account_id_, "a");
}

// Records as the IM sends them, keys missing or of the wrong type: each field keeps its default,
// so a member who does not say he is online is not, and one without a type is a plain one.
TEST(RoomMemberReaders, AMemberRecordWithoutTypeOrOnlineStateReadsAsAnAbsentPlainMember) {
  struct Case {
    const char* json;
    int type;
    int online;
  };
  // Only a whole JSON number is taken. The string "1", null, an array, 1.5 and true each leave the
  // default, so just the row with the plain number 1 gives a creator who is online.
  const Case cases[] = {
      {R"({"account_id":"a"})", nim_ruzerazo::kMemberTemporary, 0},
      {R"({"account_id":"a","type":"1","online_state":"1"})", nim_ruzerazo::kMemberTemporary, 0},
      {R"({"account_id":"a","type":null,"online_state":[1]})", nim_ruzerazo::kMemberTemporary, 0},
      {R"({"account_id":"a","type":1,"online_state":1})", nim_ruzerazo::kMemberCreator, 1},
      {R"({"account_id":"a","type":1.5,"online_state":true})", nim_ruzerazo::kMemberTemporary, 0},
  };
  for (const Case& c : cases) {
    // A new record for each row, so that a value read from one cannot pass for the next one's
    // default.
    nim_ruzerazo::RuzeRazoMemberInfo info;
    info.ParseFromJsonValue(ParseFixture(c.json));
    EXPECT_EQ(info.account_id_, "a") << c.json;
    EXPECT_EQ(info.type_, c.type) << c.json;
    EXPECT_EQ(info.online_state_, c.online) << c.json;
  }
}


// Admin and host lists: only user objects naming a token are members, each once.
TEST(RoomMemberReaders, AUserListKeepsTheObjectsNamingATokenOnceEach) {
  struct Case {
    const char* result;
    std::vector<std::string> tokens;
  };
  // In the second row nine elements give two members: the objects without a token or with an empty
  // one, the bare values and the nested array are passed over, and the second a is a repeat. The
  // last four rows are not arrays; even a lone user object gives no member.
  const Case cases[] = {
      {R"([{"token":"a","nickname":"A"},{"token":"b"}])", {"a", "b"}},
      // A number is read as its text, as every text field of a user object is.
      {R"([{"token":"a"},{"nickname":"no token"},{"token":""},{"token":5},"b",7,null,[{"token":"c"}],{"token":"a"}])",
       {"a", "5"}},
      {R"({"token":"a"})", {}},
      {R"({"x":{"token":"a"}})", {}},
      {R"("a")", {}},
      {R"(null)", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> tokens;
    for (const RoomMember& m : RoomMembersFromUsers(ParseFixture(c.result))) tokens.push_back(m.token);
    EXPECT_EQ(tokens, c.tokens) << c.result;
  }
  // Shows that the other fields are read too, and not only the token that decides whether an entry
  // is kept.
  const std::vector<RoomMember> read = RoomMembersFromUsers(ParseFixture(R"([{"token":"a","nickname":"阿澈"}])"));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].nickname, "阿澈");
}

}  // namespace
