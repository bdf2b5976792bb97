// The room protocol of a real talvo-service through bare IM links: speak commands broadcast as
// notification 312 to every member (the sender too) and read back by the client's records,
// refusals that broadcast nothing, bad input, the chat mute, the relay rules for members'
// messages, gifts (303 per recipient, diamonds taken) and the seat a leaving member gives up.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "e2e/service/im/im_room_peer.h"
#include "e2e/service/service_suite.h"
#include "ruzerazo/session/records/da_shang_info.h"
#include "ruzerazo/session/records/room_command_info.h"
#include "ruzerazo/session/records/room_state.h"

namespace talvo_test {
namespace {

namespace p = talvo::service::protocol;

// Rooms of the demo data (service/seed.cpp), each test its own so seats never carry over.
struct DemoRoom {
  // The HTTP requests and the operator commands name a room by this text id.
  const char* room_id;
  // The IM link requests (enter, send, kick) name the room by this number. The two ids are not
  // interchangeable there, although the room-custom operator command takes either one.
  std::int64_t chat_room_id;
  // A mobile number to log in with, not a token. Tokens exist after login, so comparisons use
  // Peer::token or SessionToken().
  const char* owner;
};
constexpr DemoRoom kDispatch{"100001", 5000000001, "13800000001"};
constexpr DemoRoom kBlindDate{"100002", 5000000002, "13800000006"};
constexpr DemoRoom kPlain{"100003", 5000000003, "13800000007"};
constexpr DemoRoom kMusic{"100007", 5000000007, "13800000011"};
constexpr DemoRoom kNewcomers{"100010", 5000000010, "13800000014"};

// Sender id of the messages the service itself originates: gifts, ranking news, admin and password
// changes, and operator messages without a chosen sender.
constexpr const char* kServiceAccount = "talvo_room_service";

// Reading a missing key of a const Json::Value gives null, whose text is empty and whose number is
// 0, so a frame without these keys does not match instead of failing.
bool IsCommand(const Json::Value& frame) {
  return frame[im::kKeyType].asString() == room::kTypeNotice &&
         frame[im::kKeyData][room::kKeyNotification][room::kNotifyId].asInt() ==
             room::kNotifyCommand;
}
// The command record is JSON text inside the JSON frame, hence the second parse. Its success is
// not checked here; the callers' expectations on the fields have to notice a bad record.
Json::Value CommandOf(const Json::Value& frame) {
  Json::Value info;
  Json::Reader().parse(frame[im::kKeyData][room::kKeyNotification][room::kNotifyExt].asString(),
                       info);
  return info;
}
// The request id separates a relayed message from the answer to a peer's own send: a frame of this
// type with a non-zero id is passed over, and a missing id reads as 0.
bool IsRoomMsg(const Json::Value& frame) {
  return frame[im::kKeyType].asString() == room::kTypeSendMsg && frame[im::kKeyRequestId].asInt64() == 0;
}
// Returns a reference into the frame, so the frame must outlive it. A caller holding a temporary
// frame has to copy the value within the same expression, as NextMsg does by returning by value.
const Json::Value& MsgOf(const Json::Value& frame) { return frame[im::kKeyData][room::kKeyMsg]; }

// An empty indentation makes the writer put everything on one line without padding, the form in
// which an envelope travels as text in the attach field.
std::string Compact(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

// Fixture that acts through two channels: commands and queries go over HTTP by client_, while
// their effects are heard on the IM link of each Peer. A peer has to enter the chat room before
// the action whose broadcast it is to hear.
class RoomProtocolTest : public ServiceSuite {
 protected:
  // Logs in by mobile, then enters the chat room under a made-up nickname such as
  // "nick-13800000006". A failed entry is reported but does not stop the test, and the peer is
  // returned anyway.
  Peer Enter(const std::string& mobile, const DemoRoom& demo) {
    Peer peer = LoginPeer(*service_, *client_, mobile);
    EXPECT_EQ(Code(peer.Enter(demo.chat_room_id, "nick-" + mobile)), 200) << mobile;
    return peer;
  }

  // Posts a speak command; the reply's envelope.
  using Extra = std::vector<std::pair<std::string, std::string>>;
  Json::Value Command(const Peer& by, const DemoRoom& demo, const std::string& cmd,
                      const Extra& extra = {}) {
    Json::Value params(Json::objectValue);
    params["token"] = by.token;
    params["roomId"] = demo.room_id;
    // An empty cmd leaves the key out altogether, which is how the "no cmd" case is sent.
    if (!cmd.empty()) params["cmd"] = cmd;
    // Extras go in last, so one named like a parameter above would replace it. Their values are
    // texts; a test that needs a JSON number has to build the parameters by hand.
    for (const auto& [key, value] : extra) params[key] = value;
    return client_->Post(std::string(p::kRoomHost), std::string(p::kPathSpeakCommand), params).json;
  }
  void ExpectAccepted(const Json::Value& reply) {
    EXPECT_EQ(reply["mcode"].asString(), "200") << reply;
  }

  // Reads the room state afresh over HTTP, so a test can check that what was broadcast was also
  // stored. A refused reply fails the test, but a RoomState is still built from whatever data
  // came.
  RoomState Info(const DemoRoom& demo) {
    const HttpResult reply = client_->SignedGet(std::string(p::kRoomHost),
                                                std::string(p::kPathRoomInfo) + demo.room_id);
    EXPECT_EQ(reply.json["mcode"].asString(), "200") << reply.body;
    return RoomState(reply.json["data"]);
  }

  // The next 312 each peer hears, read by the client's reader.
  std::vector<RoomCommandInfo> NextCommand(std::initializer_list<Peer*> peers) {
    // Holds one record per peer in the order of the list, so NextCommand({&a, &c})[1] is what C
    // heard. Each call takes the next 312 from each link named: a broadcast left unread on a link
    // is what the next call for that peer returns.
    std::vector<RoomCommandInfo> heard;
    for (Peer* peer : peers) {
      const Json::Value frame = peer->link->WaitFor(IsCommand);
      EXPECT_FALSE(frame.isNull()) << "no 312 for " << peer->token;
      // A record is added even when no frame came, so that the positions still match the peers and
      // indexing the result stays within bounds.
      heard.emplace_back(CommandOf(frame));
    }
    return heard;
  }

  // Sends one chat message over the peer's own link and returns the answer to that request, which
  // holds the result code. Type 0 is used for plain text and type 100 for a custom envelope.
  Json::Value SendMsg(Peer& from, const DemoRoom& demo, int type, const std::string& attach) {
    Json::Value data(Json::objectValue);
    Json::Value& msg = data[room::kKeyMsg];
    msg[room::kMsgType] = type;
    msg[room::kMsgAttach] = attach;
    msg[room::kMsgBody] = "";
    // The counter gives each message of a test its own client id: "c-1", "c-2" and so on. gtest
    // builds a new fixture object per test, so it starts over each time.
    msg[room::kMsgClientId] = "c-" + std::to_string(++client_ids_);
    msg[room::kMsgExt] = "{\"userId\":\"" + from.token + "\"}";
    return from.Simple(room::kTypeSendMsg, demo.chat_room_id, data);
  }
  // The type is a Json::Value and not an int so that a test can send 316, "316" or "abc" alike.
  // The envelope is written as text into attach, giving JSON within JSON.
  Json::Value SendCustom(Peer& from, const DemoRoom& demo, const Json::Value& type,
                         const Json::Value& data) {
    Json::Value envelope(Json::objectValue);
    envelope["type"] = type;
    envelope["data"] = data;
    return SendMsg(from, demo, 100, Compact(envelope));
  }
  // The next relayed message `peer` hears.
  Json::Value NextMsg(Peer& peer) { return MsgOf(peer.link->WaitFor(IsRoomMsg)); }

  // Diamonds of the account as the trade host reports them. Tests compare against an earlier
  // reading and do not rely on a fixed starting sum.
  std::int64_t Balance(const Peer& peer) {
    Json::Value params(Json::objectValue);
    params["token"] = peer.token;
    const HttpResult reply =
        client_->Post(std::string(p::kTradeHost), std::string(p::kPathAccount), params);
    return reply.json["result"]["diamond_amount"].asInt64();
  }

  int client_ids_ = 0;
};

// Follows one member through a seat: 01 queues B, 03 puts him on seat 2, 05 mutes that seat and 09
// leaves it. After each command the broadcast is read from all three links first and the stored
// state is checked next.
TEST_F(RoomProtocolTest, AcceptedCommandsReachEveryMemberAndTheRoomState) {
  Peer a = Enter(kDispatch.owner, kDispatch);
  Peer b = Enter("13800000006", kDispatch);
  Peer c = Enter("13800000007", kDispatch);

  ExpectAccepted(Command(b, kDispatch, "01", {{"seatType", "5"}}));
  for (const RoomCommandInfo& info : NextCommand({&a, &b, &c})) {
    EXPECT_EQ(info.cmd, "01");
    EXPECT_EQ(info.token, b.token);
    // The nickname is not the "nick-13800000006" that B entered the chat room with, so the record
    // does not take it from the IM entry.
    EXPECT_EQ(info.nickname, "月老");
    EXPECT_EQ(info.seatType, "5");
  }
  RoomState state = Info(kDispatch);
  // A dispatch room queues by the seat type asked for.
  EXPECT_TRUE(state.waitingList.empty());
  ASSERT_EQ(state.radioWaitInfoList.size(), 1u);
  EXPECT_EQ(state.radioWaitInfoList[0].token, b.token);
  EXPECT_EQ(state.radioWaitInfoList[0].seatType, "5");

  ExpectAccepted(Command(a, kDispatch, "03",
                         {{"seatType", "5"}, {"relationIndex", "2"}, {"relationToken", b.token}}));
  // -1 means no record read yet. The first peer's version is remembered and the other two must
  // equal it; the stored state is then expected to carry the same number.
  int version = -1;
  for (const RoomCommandInfo& info : NextCommand({&a, &b, &c})) {
    EXPECT_EQ(info.cmd, "03");
    EXPECT_EQ(info.token, b.token) << "the user taken on, not the host";
    EXPECT_EQ(info.seatIndex, "2");
    EXPECT_EQ(info.gender, "1");
    EXPECT_EQ(info.roomId, kDispatch.room_id);
    if (version >= 0) EXPECT_EQ(info.version, version) << "one record for all";
    version = info.version;
  }
  state = Info(kDispatch);
  ASSERT_EQ(state.seatList.size(), 8u);
  EXPECT_EQ(state.seatList[2].token, b.token);
  EXPECT_EQ(state.seatList[2].isOpen, "1");
  EXPECT_TRUE(state.radioWaitInfoList.empty());
  EXPECT_EQ(state.version, version);
  EXPECT_EQ(state.template_, "1");

  ExpectAccepted(Command(a, kDispatch, "05", {{"relationIndex", "2"}}));
  for (const RoomCommandInfo& info : NextCommand({&a, &b, &c})) EXPECT_EQ(info.cmd, "05");
  EXPECT_EQ(Info(kDispatch).seatList[2].isMute, "1");
  // A member leaving names his own seat as seatIndex, while the host's commands name the seat they
  // act on as relationIndex.
  ExpectAccepted(Command(b, kDispatch, "09", {{"seatIndex", "2"}}));
  for (const RoomCommandInfo& info : NextCommand({&a, &b, &c})) {
    EXPECT_EQ(info.cmd, "09");
    EXPECT_EQ(info.seatIndex, "2");
  }
  // An empty token is what marks a seat as free.
  EXPECT_EQ(Info(kDispatch).seatList[2].token, "");
}

TEST_F(RoomProtocolTest, RefusedAndMalformedCommandsBroadcastNothing) {
  Peer a = Enter(kPlain.owner, kPlain);
  Peer b = Enter("13800000009", kPlain);
  // Prepares the table below: A sits on seat 1 and seat 4 is locked. The "occupied" and "locked"
  // cases depend on these two commands, and both broadcasts are read here so that they are not
  // mistaken for later ones.
  ExpectAccepted(Command(a, kPlain, "07", {{"relationIndex", "1"}, {"relationToken", a.token}}));
  ASSERT_EQ(NextCommand({&a, &b})[0].cmd, "07");
  ExpectAccepted(Command(a, kPlain, "10", {{"relationIndex", "4"}}));
  ASSERT_EQ(NextCommand({&a, &b})[0].cmd, "10");

  struct Case {
    const char* what;
    Peer* by;
    std::string cmd;
    Extra extra;
  };
  // The seat list has 8 entries, 0 to 7, so index 9 lies outside it. Apart from the permission
  // case and the seat type case, the commands come from the owner, so they are not refused for
  // lack of rights.
  const std::vector<Case> cases = {
      {"a member mutes a seat", &b, "05", {{"relationIndex", "1"}}},
      {"onto an occupied seat", &a, "07", {{"relationIndex", "1"}, {"relationToken", b.token}}},
      {"onto a locked seat", &a, "03", {{"relationIndex", "4"}, {"relationToken", b.token}}},
      {"no cmd", &a, "", {{"relationIndex", "3"}}},
      {"index empty", &a, "07", {{"relationIndex", ""}, {"relationToken", b.token}}},
      {"index x", &a, "07", {{"relationIndex", "x"}, {"relationToken", b.token}}},
      {"index 9", &a, "07", {{"relationIndex", "9"}, {"relationToken", b.token}}},
      {"seat type as text", &b, "01", {{"seatType", "boss"}}},
      {"12", &a, "12", {}},
      {"15", &a, "15", {}},
      {"unknown", &a, "ZZ", {}},
  };
  for (const Case& c : cases) {
    const Json::Value reply = Command(*c.by, kPlain, c.cmd, c.extra);
    // A refusal has to carry a text besides the code.
    EXPECT_NE(reply["mcode"].asString(), "200") << c.what << ": " << reply;
    EXPECT_FALSE(reply["msg"].asString().empty()) << c.what;
  }
  // A number where a text is expected is read as its text: seat 3 by a JSON number.
  Json::Value params(Json::objectValue);
  // Built by hand because Command() sends text values only.
  params["token"] = a.token;
  params["roomId"] = kPlain.room_id;
  params["cmd"] = "05";
  params["relationIndex"] = 3;
  ExpectAccepted(client_->Post(std::string(p::kRoomHost), std::string(p::kPathSpeakCommand), params).json);
  // Silence is proved without waiting for a timeout: any broadcast from the refused commands would
  // be heard before this one. The seat index matters too, since one refused case was also an 05,
  // but on seat 1.
  for (const RoomCommandInfo& info : NextCommand({&a, &b})) {
    EXPECT_EQ(info.cmd, "05") << "nothing was broadcast for the refused commands";
    EXPECT_EQ(info.seatIndex, "3");
  }
}

TEST_F(RoomProtocolTest, ChatMuteRefusesTheMembersMessagesUntilLifted) {
  Peer a = Enter(kMusic.owner, kMusic);
  Peer c = Enter("13800000013", kMusic);
  ExpectAccepted(Command(a, kMusic, "16", {{"relationToken", c.token}}));
  EXPECT_EQ(NextCommand({&a, &c})[1].cmd, "16");
  EXPECT_EQ(Code(SendMsg(c, kMusic, 0, "hello")), room::kCodeMuted);
  // 316 is a type a member may otherwise relay, so the refusal here comes from the mute and not
  // from the relay rules.
  EXPECT_EQ(Code(SendMsg(c, kMusic, 100, R"({"type":316,"data":{}})")), room::kCodeMuted);
  ExpectAccepted(Command(a, kMusic, "17", {{"relationToken", c.token}}));
  // Only C's link is read. A's copy of the 17 stays unread, which does no harm because NextMsg
  // below looks for messages and not for notifications.
  EXPECT_EQ(NextCommand({&c})[0].cmd, "17");
  const Json::Value sent = SendMsg(c, kMusic, 0, "back");
  ASSERT_EQ(Code(sent), 200) << sent;
  EXPECT_EQ(MsgOf(sent)[room::kMsgAttach].asString(), "back") << "the result carries the message";
  // The first message A hears is "back", so the two refused ones did not reach him.
  EXPECT_EQ(NextMsg(a)[room::kMsgAttach].asString(), "back");
}

TEST_F(RoomProtocolTest, MembersMayRelayOnlyTheirOwnCustomTypes) {
  Peer a = Enter(kNewcomers.owner, kNewcomers);
  Peer b = Enter("13800000012", kNewcomers);
  struct Case {
    const char* what;
    Peer* from;
    // Kept as JSON so that the table can hold a type given as a number, a numeric text or junk.
    Json::Value type;
    Json::Value data;
    int code;
  };
  // A sound level names its speaker in userId. The same data is sent twice by B, once with his own
  // token (200) and once with A's (403), so that field alone decides.
  Json::Value own_sound(Json::objectValue);
  own_sound["userId"] = b.token;
  own_sound["sound"] = 12.5;
  Json::Value other_sound = own_sound;
  other_sound["userId"] = a.token;
  Json::Value tip(Json::objectValue);
  tip["msg"] = "房间信息已更新～";
  // Type 412 appears twice because it depends on the sender's role: refused from a member,
  // accepted from the owner. The expected codes are those of the answer on the IM link, not of an
  // HTTP reply.
  const std::vector<Case> cases = {
      {"user notice", &b, 301, Json::Value(Json::objectValue), 200},
      {"seat emoji", &b, 316, Json::Value(Json::objectValue), 200},
      {"seat emoji with type as text", &b, "316", Json::Value(Json::objectValue), 200},
      {"own sound level", &b, 319, own_sound, 200},
      {"another's sound level", &b, 319, other_sound, 403},
      {"room tip from a member", &b, 412, tip, 403},
      {"room tip from the owner", &a, 412, tip, 200},
      {"room closed: the service's own", &b, 306, Json::Value(Json::objectValue), 403},
      {"gift: the service's own", &b, 303, Json::Value(Json::objectValue), 403},
      {"type as junk", &b, "abc", Json::Value(Json::objectValue), 403},
      {"data not an object", &b, 319, "x", 403},
  };
  for (const Case& c : cases) {
    const Json::Value answer = SendCustom(*c.from, kNewcomers, c.type, c.data);
    EXPECT_EQ(Code(answer), c.code) << c.what << ": " << answer;
    // The peer who did not send is the one to listen. It is read for accepted messages only;
    // waiting after a refusal would wait for nothing.
    Peer& other = c.from == &a ? b : a;
    if (c.code == 200) {
      const Json::Value heard = NextMsg(other);
      EXPECT_EQ(heard[room::kMsgFromId].asString(), c.from->token) << c.what;
      // Compared with the text in the sender's answer, so both sides must hold the same message.
      EXPECT_EQ(heard[room::kMsgAttach].asString(), MsgOf(answer)[room::kMsgAttach].asString());
    }
  }
  // A type 100 message must hold a JSON envelope; the same kind of plain text is fine as type 0.
  EXPECT_EQ(Code(SendMsg(b, kNewcomers, 100, "not json")), 403);
  // The refused ones reached nobody: the next thing A hears is B's text.
  ASSERT_EQ(Code(SendMsg(b, kNewcomers, 0, "marker")), 200);
  // This also shows that the room tip A sent was not relayed back to A himself, or it would be
  // heard before the marker.
  EXPECT_EQ(NextMsg(a)[room::kMsgAttach].asString(), "marker");
}

TEST_F(RoomProtocolTest, AGiftTakesTheDiamondsAndEveryMemberHearsOne303PerRecipient) {
  Peer a = Enter(kBlindDate.owner, kBlindDate);
  Peer b = Enter("13800000009", kBlindDate);
  Peer c = Enter("13800000007", kBlindDate);
  // Later checks are differences from this reading: 10 less after one recipient, 30 less after two
  // more at 10 each.
  const std::int64_t before = Balance(c);
  ASSERT_GE(before, 20);
  std::string room_income;  // the room's running total as the first gift left it
  Json::Value params(Json::objectValue);
  params["token"] = c.token;
  params["room_id"] = kBlindDate.room_id;
  params["diamond"] = "10";
  params["gift_id"] = "2";
  params["amount"] = "1";
  params["host_token"] = a.token;
  params["to_token"] = b.token;
  const HttpResult reply =
      client_->Post(std::string(p::kContentHost), "/v1/chat/reward/money", params);
  // The content host reports success as code "8000", whereas the room host uses mcode "200".
  ASSERT_EQ(reply.json["code"].asString(), "8000") << reply.body;
  // The giver is read as well: the gift message comes from the service account, so C hears it like
  // the others, unlike a message he sends himself.
  for (Peer* peer : {&a, &b, &c}) {
    const Json::Value msg = NextMsg(*peer);
    EXPECT_EQ(msg[room::kMsgType].asInt(), 100);
    EXPECT_EQ(msg[room::kMsgFromId].asString(), kServiceAccount);
    Json::Value envelope;
    ASSERT_TRUE(Json::Reader().parse(msg[room::kMsgAttach].asString(), envelope));
    EXPECT_EQ(envelope["type"].asInt(), 303);
    EXPECT_EQ(envelope["data"].size(), 27u) << envelope;
    const DaShangInfo gift(envelope["data"]);
    EXPECT_EQ(gift.boss_token, c.token);
    EXPECT_EQ(gift.user_token, b.token);
    EXPECT_EQ(gift.gift_name, "玫瑰");
    EXPECT_EQ(gift.count, "1");
    EXPECT_EQ(gift.charm, "10");
    EXPECT_EQ(gift.total_income, gift.room_total_income);
    room_income = gift.total_income;
    // The room's first gift makes B first of the charm ranking and C of the contribution one.
    for (const auto& [type, top] : {std::pair{402, b.token}, std::pair{403, c.token}}) {
      // The order is part of the check: after the gift each peer must hear 402 and then 403, as
      // NextMsg hands out messages in the order they came.
      const Json::Value ranked = NextMsg(*peer);
      EXPECT_EQ(ranked[room::kMsgFromId].asString(), kServiceAccount);
      Json::Value news;
      ASSERT_TRUE(Json::Reader().parse(ranked[room::kMsgAttach].asString(), news));
      EXPECT_EQ(news["type"].asInt(), type) << news;
      EXPECT_EQ(news["data"]["new_top"].asString(), top) << news;
    }
  }
  EXPECT_EQ(Balance(c), before - 10);

  // Two recipients: two 303 each; B (20) stays ahead of A (10) and C is still the only giver, so
  // no ranking news follows.
  params.removeMember("to_token");
  // The array replaces the single to_token removed above; the rest of the request is reused. Two
  // recipients at 10 diamonds cost 20.
  params["to_token_array"].append(a.token);
  params["to_token_array"].append(b.token);
  ASSERT_EQ(client_->Post(std::string(p::kContentHost), "/v1/chat/reward/charm", params)
                .json["code"].asString(), "8000");
  for (Peer* peer : {&a, &b, &c}) {
    Json::Value first, second;
    // The messages follow the order of the array, A first and then B. If the first gift left the
    // total at 10, these two carry 20 and 30.
    Json::Reader().parse(NextMsg(*peer)[room::kMsgAttach].asString(), first);
    Json::Reader().parse(NextMsg(*peer)[room::kMsgAttach].asString(), second);
    EXPECT_EQ(first["data"]["user_token"].asString(), a.token);
    EXPECT_EQ(second["data"]["user_token"].asString(), b.token);
    // Each gift adds to the room's total income, which the room shows as its popularity.
    EXPECT_EQ(first["data"]["total_income"].asString(), std::to_string(std::stoll(room_income) + 10));
    EXPECT_EQ(second["data"]["total_income"].asString(), std::to_string(std::stoll(room_income) + 20));
  }
  EXPECT_EQ(Balance(c), before - 30);

  // Beyond the balance: refused, nothing taken, nothing sent.
  params["gift_id"] = "6";
  const HttpResult short_reply =
      client_->Post(std::string(p::kContentHost), "/v1/chat/reward/money", params);
  EXPECT_NE(short_reply.json["code"].asString(), "8000") << short_reply.body;
  EXPECT_FALSE(short_reply.json["msg"].asString().empty());
  EXPECT_EQ(Balance(c), before - 30);
  // The marker settles two things at once for A: no ranking news followed the pair of gifts, and
  // the refused gift sent nothing.
  ASSERT_EQ(Code(SendMsg(c, kBlindDate, 0, "marker")), 200);
  EXPECT_EQ(NextMsg(a)[room::kMsgAttach].asString(), "marker");
}

TEST_F(RoomProtocolTest, ATakeDownOfAUserWhoAlreadyLeftTheSeatIsAnsweredAndToldNobody) {
  Peer a = Enter(kDispatch.owner, kDispatch);
  Peer b = Enter("13800000011", kDispatch);
  ExpectAccepted(Command(a, kDispatch, "07", {{"relationIndex", "4"}, {"relationToken", b.token}}));
  // The records are dropped on purpose: reading them clears both links, so that the check at the
  // end sees only what came after.
  NextCommand({&a, &b});
  ExpectAccepted(Command(b, kDispatch, "09", {{"seatIndex", "4"}}));
  NextCommand({&a, &b});
  // The host's view still had B on seat 4.
  const int version = Info(kDispatch).version;
  ExpectAccepted(Command(a, kDispatch, "08", {{"relationIndex", "4"}, {"relationToken", b.token}}));
  EXPECT_EQ(Info(kDispatch).version, version) << "nothing changed";
  // This command serves as the marker. Had the 08 been broadcast, both peers would hear it before
  // the 06.
  ExpectAccepted(Command(a, kDispatch, "06", {{"relationIndex", "4"}}));
  for (const RoomCommandInfo& info : NextCommand({&a, &b})) {
    EXPECT_EQ(info.cmd, "06") << "the take-down was broadcast to nobody";
  }
}

TEST_F(RoomProtocolTest, TheRoomInformationCarriesTheWholeStateOrR00014WhenClosed) {
  Peer a = Enter(kPlain.owner, kPlain);
  Peer b = Enter("13800000012", kPlain);
  // Here the request lands in waitingList as a bare token, unlike the dispatch room, where it
  // fills radioWaitInfoList with a seat type.
  ExpectAccepted(Command(b, kPlain, "01", {{"seatType", "0"}}));
  NextCommand({&a});
  const HttpResult reply = client_->SignedGet(std::string(p::kRoomHost),
                                              std::string(p::kPathRoomInfo) + kPlain.room_id);
  // Refers into reply, which must stay alive while data is used. The raw JSON is examined because
  // the presence of each key is what is being tested.
  const Json::Value& data = reply.json["data"];
  for (const char* key : {"version", "roomId", "roomName", "tag", "template", "section",
                          "surplusTime", "masterSeat", "seatList", "waitingList",
                          "radioWaitInfoList"}) {
    EXPECT_TRUE(data.isMember(key)) << key;
  }
  EXPECT_TRUE(data["version"].isInt()) << data["version"];
  ASSERT_EQ(data["seatList"].size(), 8u);
  for (const Json::Value& seat : data["seatList"]) {
    for (const char* key : {"isMute", "isOpen", "seatIndex", "token", "charm", "isTop",
                            "selectIndex", "selectToken", "published", "countDown"}) {
      EXPECT_TRUE(seat.isMember(key)) << key;
    }
  }
  EXPECT_EQ(data["waitingList"][0].asString(), b.token);
  const HttpResult closed =
      client_->SignedGet(std::string(p::kRoomHost), std::string(p::kPathRoomInfo) + "100006");
  EXPECT_EQ(closed.json["mcode"].asString(), "R00014") << closed.body;
}

// Works over HTTP alone, so session tokens are enough and nobody enters the chat room.
TEST_F(RoomProtocolTest, TheHostChangeFollowsTheHostSeatAndOnlyItsManagersMayAskIt) {
  constexpr DemoRoom kGuard{"100008", 5000000008, "13800000012"};
  const std::string owner = client_->SessionToken(kGuard.owner);
  const std::string b = client_->SessionToken("13800000013");
  const std::string c = client_->SessionToken("13800000014");
  auto change = [&](const std::string& by, const std::string& host, const std::string& room) {
    Json::Value params(Json::objectValue);
    params["token"] = by;
    params["room_id"] = room;
    params["host_token"] = host;
    return client_->Post(std::string(p::kContentHost), "/v1/ruzerazo/host/change", params).json;
  };
  // The list is asked for as the owner whoever is host at the time. This path names the room
  // "roomId", while the change request uses "room_id".
  auto hosts = [&] {
    Json::Value params(Json::objectValue);
    params["token"] = owner;
    params["roomId"] = kGuard.room_id;
    std::vector<std::string> tokens;
    const HttpResult reply =
        client_->Post(std::string(p::kContentHost), std::string(p::kPathHostList), params);
    EXPECT_EQ(reply.json["code"].asString(), "8000") << reply.body;
    for (const Json::Value& user : reply.json["result"]) {
      tokens.push_back(user["token"].asString());
    }
    return tokens;
  };
  ASSERT_EQ(hosts(), std::vector<std::string>{owner});
  struct Case {
    const char* what;
    std::string by, host, room, code;
  };
  // An unknown session is told apart from the other refusals: 4002 against 8001.
  const std::vector<Case> refused = {
      {"a member names another", c, b, kGuard.room_id, "8001"},
      {"unknown host", owner, "nobody", kGuard.room_id, "8001"},
      {"unknown room", owner, b, "999999", "8001"},
      {"unknown session", "nobody", b, kGuard.room_id, "4002"},
  };
  for (const Case& r : refused) {
    EXPECT_EQ(change(r.by, r.host, r.room)["code"].asString(), r.code) << r.what;
  }
  EXPECT_EQ(hosts(), std::vector<std::string>{owner}) << "refusals changed nothing";
  ASSERT_EQ(change(owner, b, kGuard.room_id)["code"].asString(), "8000");
  EXPECT_EQ(hosts(), std::vector<std::string>{b});
  // An empty host token frees the seat, here asked for by the host himself.
  ASSERT_EQ(change(b, "", kGuard.room_id)["code"].asString(), "8000") << "the host leaves his seat";
  EXPECT_TRUE(hosts().empty());
  // C was refused above for naming another user while the owner was host; with the seat free he
  // may name himself.
  ASSERT_EQ(change(c, c, kGuard.room_id)["code"].asString(), "8000") << "one takes the free seat";
  EXPECT_EQ(hosts(), std::vector<std::string>{c});
  // The owner takes the seat back from C, which leaves the room with the host it started with.
  ASSERT_EQ(change(owner, owner, kGuard.room_id)["code"].asString(), "8000");
}

TEST_F(RoomProtocolTest, CollectingARoomShowsInItsRecordsAndTheCollectTab) {
  const std::string token = client_->SessionToken("13800000013");
  auto post = [&](const std::string& path, const std::string& room) {
    Json::Value params(Json::objectValue);
    params["token"] = token;
    params["room_id"] = room;
    return client_->Post(std::string(p::kContentHost), path, params).json;
  };
  // The "collect" type asks the room list for the user's collected rooms. Both page values go as
  // JSON numbers, with page 0 as the first.
  auto collected = [&] {
    Json::Value params(Json::objectValue);
    params["token"] = token;
    params["type"] = "collect";
    params["templet"] = "";
    params["pageNo"] = 0;
    params["pageSize"] = 50;
    std::vector<std::string> rooms;
    const HttpResult reply =
        client_->Post(std::string(p::kContentHost), std::string(p::kPathRoomList), params);
    EXPECT_EQ(reply.json["code"].asString(), "8000") << reply.body;
    for (const Json::Value& room : reply.json["result"]["list"]) {
      rooms.push_back(room["room_id"].asString());
    }
    return rooms;
  };
  // The flag is read from the reply to entering the room over HTTP, a second view of the same fact
  // next to the list.
  auto is_collect = [&] {
    return post(std::string(p::kPathEnterRoom), "100007")["result"]["is_collect"].asString();
  };
  EXPECT_EQ(is_collect(), "0");
  // Asked before as well: the page a request thread keeps is not answered after the change.
  EXPECT_TRUE(collected().empty());
  // Repeating the request must succeed again and change nothing; the same goes for uncollect
  // below.
  for (int twice = 0; twice < 2; ++twice) {
    ASSERT_EQ(post("/v1/ruzerazo/user/collect", "100007")["code"].asString(), "8000");
  }
  EXPECT_EQ(is_collect(), "1");
  EXPECT_EQ(collected(), std::vector<std::string>{"100007"}) << "once, however often collected";
  for (int twice = 0; twice < 2; ++twice) {
    ASSERT_EQ(post("/v1/ruzerazo/user/uncollect", "100007")["code"].asString(), "8000");
  }
  EXPECT_EQ(is_collect(), "0");
  EXPECT_TRUE(collected().empty());
  EXPECT_EQ(post("/v1/ruzerazo/user/collect", "999999")["code"].asString(), "8001");
}

TEST_F(RoomProtocolTest, TheOperatorChangesTheRoomInformationAndSendsABurstOfTexts) {
  constexpr DemoRoom kOrders{"100005", 5000000005, "13800000009"};
  Peer a = Enter(kOrders.owner, kOrders);
  Peer b = Enter("13800000014", kOrders);
  std::string output;
  // The arguments after the room are name, tag and template. Ctl returns 0 on success and leaves
  // the command's printed text in output.
  ASSERT_EQ(service_->Ctl({"room-info", kOrders.room_id, "新标题", "新标签", "3"}, &output), 0)
      << output;
  for (const RoomCommandInfo& info : NextCommand({&a, &b})) {
    EXPECT_EQ(info.cmd, "23");
    EXPECT_EQ(info.roomName, "新标题");
    EXPECT_EQ(info.tag, "新标签");
    EXPECT_EQ(info.template_, "3");
  }
  const RoomState state = Info(kOrders);
  EXPECT_EQ(state.roomName, "新标题");
  EXPECT_EQ(state.template_, "3");
  ASSERT_EQ(service_->Ctl({"room-info", kOrders.room_id, "新标题", "新标签", "3"}, &output), 0);
  EXPECT_EQ(output.substr(0, 9), "unchanged");
  // The first element spells out its type because a list made only of nested braces gives the loop
  // nothing to deduce it from.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"room-info", kOrders.room_id, "t", "", "5"},
        {"room-info", kOrders.room_id, "", "", "1"},
        {"room-info", "999999", "t", "", "1"},
        {"room-burst", kOrders.room_id, "nobody", "3"},
        {"room-burst", kOrders.room_id, kOrders.owner, "0"},
        {"room-burst", "999999", kOrders.owner, "3"}}) {
    std::string words;
    for (const std::string& word : bad) words += word + " ";
    EXPECT_NE(service_->Ctl(bad, &output), 0) << words;
  }
  // An empty tag is accepted here, while an empty name was refused above.
  ASSERT_EQ(service_->Ctl({"room-info", kOrders.room_id, "王者开黑派单", "", "1"}, &output), 0);
  // B's next 312 being this one also shows that neither the unchanged call nor the refused ones
  // were broadcast to him.
  EXPECT_EQ(NextCommand({&b})[0].template_, "1");

  ASSERT_EQ(service_->Ctl({"room-burst", kOrders.room_id, "13800000014", "5", "刷屏"}, &output), 0)
      << output;
  EXPECT_EQ(output.substr(0, 1), "2") << "both members";
  // The texts are numbered from 1 and must arrive in order, "刷屏 1" to "刷屏 5", under B's token
  // although his link sent nothing.
  for (int i = 1; i <= 5; ++i) {
    const Json::Value msg = NextMsg(a);
    EXPECT_EQ(msg[room::kMsgType].asInt(), 0);
    EXPECT_EQ(msg[room::kMsgFromId].asString(), b.token);
    EXPECT_EQ(msg[room::kMsgAttach].asString(), "刷屏 " + std::to_string(i));
    Json::Value ext;
    ASSERT_TRUE(Json::Reader().parse(msg[room::kMsgExt].asString(), ext));
    EXPECT_EQ(ext["userId"].asString(), b.token);
    EXPECT_EQ(ext["superManager"].asString(), "0");
  }
}

TEST_F(RoomProtocolTest, ALeavingMemberGivesUpHisSeatAsLeaveRoom) {
  Peer a = Enter(kDispatch.owner, kDispatch);
  Peer b = Enter("13800000012", kDispatch);
  Peer c = Enter("13800000013", kDispatch);
  ExpectAccepted(Command(a, kDispatch, "07", {{"relationIndex", "3"}, {"relationToken", b.token}}));
  NextCommand({&a, &b, &c});
  ASSERT_EQ(Info(kDispatch).seatList[3].token, b.token);
  // No command is posted: the dropped link alone has to make the service free seat 3 and tell the
  // others.
  b.link->Close();
  for (const RoomCommandInfo& info : NextCommand({&a, &c})) {
    EXPECT_EQ(info.cmd, "00");
    EXPECT_EQ(info.token, b.token);
    EXPECT_EQ(info.seatIndex, "3");
  }
  EXPECT_EQ(Info(kDispatch).seatList[3].token, "");

  // A kick gives it up the same way.
  ExpectAccepted(Command(a, kDispatch, "07", {{"relationIndex", "5"}, {"relationToken", c.token}}));
  // C's copy is read too, because his link is still in the room; B's is closed and must not be
  // waited on.
  NextCommand({&a, &c});
  Json::Value kick(Json::objectValue);
  kick[room::kKeyAccount] = c.token;
  kick[room::kKeyNotifyExt] = "{}";
  ASSERT_EQ(Code(a.Simple(room::kTypeKick, kDispatch.chat_room_id, kick)), 200);
  // Only A is left to hear this one, with B gone and C just kicked.
  const RoomCommandInfo gone = NextCommand({&a})[0];
  EXPECT_EQ(gone.cmd, "00");
  EXPECT_EQ(gone.seatIndex, "5");
}

TEST_F(RoomProtocolTest, TheOperatorSendsAnyTypeFromTheServiceOrAChosenSender) {
  Peer a = Enter(kMusic.owner, kMusic);
  Peer b = Enter("13800000009", kMusic);
  std::string output;
  ASSERT_EQ(service_->Ctl({"room-custom", kMusic.room_id, "306", "{}"}, &output), 0) << output;
  EXPECT_EQ(output.substr(0, 1), "2") << "both members";
  for (Peer* peer : {&a, &b}) {
    const Json::Value msg = NextMsg(*peer);
    EXPECT_EQ(msg[room::kMsgFromId].asString(), kServiceAccount);
    // An exact text comparison works because jsoncpp writes object keys in sorted order, so "data"
    // comes before "type" whatever order they were set in.
    EXPECT_EQ(msg[room::kMsgAttach].asString(), R"({"data":{},"type":306})");
  }
  // The room is named by its chat room number this time, and the optional last argument picks the
  // sender by mobile.
  ASSERT_EQ(service_->Ctl({"room-custom", std::to_string(kMusic.chat_room_id), "503",
                           R"({"password":"1234"})", "13800000009"},
                          &output),
            0)
      << output;
  const Json::Value forged = NextMsg(a);
  EXPECT_EQ(forged[room::kMsgFromId].asString(), b.token) << "the chosen sender";
  // Not the "nick-13800000009" B entered with, so the name does not come from the IM entry.
  EXPECT_EQ(forged[room::kMsgFromNick].asString(), "开黑队长");
  EXPECT_NE(service_->Ctl({"room-custom", "999999", "306", "{}"}, &output), 0);
  // The data must be a JSON object; an array is refused even though it parses.
  EXPECT_NE(service_->Ctl({"room-custom", kMusic.room_id, "306", "[1]"}, &output), 0);
  EXPECT_NE(service_->Ctl({"room-custom", kMusic.room_id, "x", "{}"}, &output), 0);
  EXPECT_NE(service_->Ctl({"room-custom", kMusic.room_id, "306", "{}", "nobody"}, &output), 0);
}

TEST_F(RoomProtocolTest, AdminsAndThePasswordAreToldToEveryMember) {
  Peer a = Enter(kNewcomers.owner, kNewcomers);
  Peer b = Enter("13800000013", kNewcomers);
  // Takes params by value so that the asking peer's token can be added without touching the
  // caller's copy.
  auto post = [&](const Peer& by, const std::string& path, Json::Value params) {
    params["token"] = by.token;
    return client_->Post(std::string(p::kContentHost), path, params).json;
  };
  // The user concerned is B in each call; by is whoever asks. Type "1" makes him an admin, "2"
  // takes that away and "3" is refused.
  auto admin = [&](const Peer& by, const std::string& type) {
    Json::Value params(Json::objectValue);
    params["room_id"] = kNewcomers.room_id;
    params["user_token"] = b.token;
    params["type"] = type;
    return post(by, "/v1/ruzerazo/admin/set", params);
  };
  auto password = [&](const Peer& by, const std::string& text) {
    Json::Value params(Json::objectValue);
    params["roomId"] = kNewcomers.room_id;
    params["password"] = text;
    return post(by, "/v1/ruzerazo/setting/password", params);
  };
  // Takes the peer's next message and returns its envelope, so each call moves that link one
  // message on.
  auto heard = [&](Peer& peer) {
    const Json::Value msg = NextMsg(peer);
    EXPECT_EQ(msg[room::kMsgFromId].asString(), kServiceAccount);
    Json::Value envelope;
    Json::Reader().parse(msg[room::kMsgAttach].asString(), envelope);
    return envelope;
  };

  EXPECT_EQ(password(b, "1111")["code"].asString(), "8001") << "not yet an admin";
  EXPECT_EQ(admin(b, "1")["code"].asString(), "8001") << "only the owner";
  EXPECT_EQ(admin(a, "3")["code"].asString(), "8001");
  ASSERT_EQ(admin(a, "1")["code"].asString(), "8000");
  for (Peer* peer : {&a, &b}) {
    const Json::Value set = heard(*peer);
    EXPECT_EQ(set["type"].asInt(), 501);
    EXPECT_EQ(set["data"]["adminUserId"].asString(), b.token);
  }
  ASSERT_EQ(password(b, "4321")["code"].asString(), "8000");
  for (Peer* peer : {&a, &b}) {
    const Json::Value changed = heard(*peer);
    EXPECT_EQ(changed["type"].asInt(), 503);
    EXPECT_EQ(changed["data"]["password"].asString(), "4321");
  }
  ASSERT_EQ(admin(a, "2")["code"].asString(), "8000");
  // A's copy of the 502 stays unread; the final check listens to B only.
  EXPECT_EQ(heard(b)["type"].asInt(), 502);
  EXPECT_EQ(password(b, "")["code"].asString(), "8001") << "no longer an admin";
  ASSERT_EQ(Code(SendMsg(a, kNewcomers, 0, "marker")), 200);
  EXPECT_EQ(NextMsg(b)[room::kMsgAttach].asString(), "marker") << "nothing else was sent";
}

}  // namespace
}  // namespace talvo_test
