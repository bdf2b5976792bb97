// The IM chat rooms of a real talvo-service through bare IM links: entry tokens, enter and its
// 301 to every member, exit and closed links (302), kicks (313) and who may kick, member pages,
// attributes, the message relay, the operator's room commands and frames that make no sense.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/service/service_suite.h"
#include "e2e/service/im/im_room_peer.h"
#include "im_link_test_client.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/protocol/im_room_protocol.h"
#include "wait_until.h"

namespace talvo_test {
namespace {

namespace im = im_link;
namespace room = im_room;

// Chat rooms of the demo data (service/seed.cpp).
constexpr std::int64_t kDispatchRoom = 5000000001;  // owner 13800000001, admin 13800000003
constexpr std::int64_t kBlindDateRoom = 5000000002;  // 13800000003 is on its blacklist
constexpr std::int64_t kRadioRoom = 5000000004;      // owner 13800000008
// Closed already in the demo data: a token request and an enter are both expected to answer 404
// without any test closing it first.
constexpr std::int64_t kClosedRoom = 5000000006;
constexpr std::int64_t kMusicRoom = 5000000007;      // owner 13800000011

// Fixture for the tests that talk to the chat rooms over bare IM links. `service_` and `client_`
// come from ServiceSuite; the class itself holds no state, so each test keeps its own Peers, and
// with them the links, alive for as long as it waits on them.
class ImRoomsTest : public ServiceSuite {
 protected:
  Peer Login(const std::string& mobile) { return LoginPeer(*service_, *client_, mobile); }

  // The target left the dispatch room with reason 2 and each of the others heard 313 about it
  // from `by`; the notifications heard.
  std::vector<Json::Value> ExpectKickedOut(Peer& target, std::initializer_list<Peer*> others,
                                           const std::string& by, const std::string& nick) {
    // The target's own exit frame is awaited first, then the 313 on each of the others' links. If
    // no exit frame arrives and the result is null, jsoncpp reads the missing reason as 0, so the
    // comparison fails instead of crashing.
    const Json::Value exited = target.WaitForExited(kDispatchRoom);
    EXPECT_EQ(exited[im::kKeyData][room::kKeyReason].asInt(), room::kExitKicked) << exited;
    std::vector<Json::Value> heard;
    // The returned list keeps the order of `others`. The Peers are passed as pointers because an
    // initializer_list copies its elements and a Peer, owning its link by unique_ptr, cannot be
    // copied.
    for (Peer* other : others) {
      const Json::Value notice = other->WaitForNotice(room::kNotifyKicked, target.token);
      const Json::Value& n = notice[im::kKeyData][room::kKeyNotification];
      EXPECT_EQ(n[room::kNotifyOperator].asString(), by) << notice;
      EXPECT_EQ(n[room::kNotifyTargetNicks][0].asString(), nick);
      // `n` points into `notice`, which dies at the end of this round, so the notification is
      // copied out here.
      heard.push_back(n);
    }
    return heard;
  }

  // Raw text of the operator's `room-members` command, which callers search for tokens. It is
  // asked by chat-room id here, while other tests pass the service's room id (100007 for
  // 5000000007); the command is expected to take either. A known room with nobody in it prints
  // `[]` and a newline.
  std::string Members(std::int64_t chat_room_id) {
    std::string output;
    EXPECT_EQ(service_->Ctl({"room-members", std::to_string(chat_room_id)}, &output), 0) << output;
    return output;
  }
};

// The owner enters alone first, so his own 301 can be checked before the guest's arrival adds
// another. The guest then enters and exits, and each step is checked from three sides: the answer,
// the notification on the owner's link and the service's member list.
TEST_F(ImRoomsTest, EnterAnnouncesTheNewcomerToEveryoneAndExitTellsTheOthers) {
  Peer owner = Login("13800000001");
  const Json::Value entered = owner.Enter(kDispatchRoom, "小鹿主持", "{\"hello\":1}");
  ASSERT_EQ(Code(entered), 200) << entered;
  const Json::Value& data = entered[im::kKeyData];
  EXPECT_EQ(data[room::kKeyRoom][room::kRoomId].asInt64(), kDispatchRoom);
  EXPECT_EQ(data[room::kKeyRoom][room::kRoomName].asString(), "小鹿的派单厅");
  EXPECT_EQ(data[room::kKeyMember][room::kMemberAccount].asString(), owner.token);
  // The type follows from the account's standing in the room, not from anything in the request:
  // EnterWith sends no type, and the owner still comes back as creator.
  EXPECT_EQ(data[room::kKeyMember][room::kMemberType].asInt(), room::kMemberCreator);
  EXPECT_EQ(data[room::kKeyMember][room::kMemberOnlineState].asInt(), 1);
  EXPECT_GT(data[room::kKeyMember][room::kMemberEnterTime].asInt64(), 0);
  const Json::Value own_in = owner.WaitForNotice(room::kNotifyMemberIn, owner.token);
  ASSERT_FALSE(own_in.isNull()) << "the newcomer hears of itself too";
  // The extension given on enter is an opaque string to the room: it has to come back in the 301
  // character for character, so it is compared as text and not parsed.
  EXPECT_EQ(own_in[im::kKeyData][room::kKeyNotification][room::kNotifyExt].asString(),
            "{\"hello\":1}");

  Peer guest = Login("13800000006");
  ASSERT_EQ(Code(guest.Enter(kDispatchRoom, "月老", "{\"n\":2}")), 200);
  const Json::Value in = owner.WaitForNotice(room::kNotifyMemberIn, guest.token);
  ASSERT_FALSE(in.isNull());
  const Json::Value& n = in[im::kKeyData][room::kKeyNotification];
  EXPECT_EQ(n[room::kNotifyOperator].asString(), guest.token);
  // Whoever enters is both operator and target of his own 301, so the same nick, the one sent with
  // the enter, is expected in both places.
  EXPECT_EQ(n[room::kNotifyOperatorNick].asString(), "月老");
  EXPECT_EQ(n[room::kNotifyTargetNicks][0].asString(), "月老");
  EXPECT_EQ(n[room::kNotifyExt].asString(), "{\"n\":2}");
  EXPECT_FALSE(guest.WaitForNotice(room::kNotifyMemberIn, guest.token).isNull());
  std::string members = Members(kDispatchRoom);
  EXPECT_NE(members.find(owner.token), std::string::npos) << members;
  EXPECT_NE(members.find(guest.token), std::string::npos) << members;
  // The only other member is the owner, who is listed as creator with another type, so a type 3 in
  // the text can only be the guest's.
  EXPECT_NE(members.find("\"type\":3"), std::string::npos) << "a guest is temporary: " << members;

  EXPECT_EQ(Code(guest.Simple(room::kTypeExit, kDispatchRoom)), 200);
  // Waiting for the 302 before listing the members again makes sure that the service has worked
  // through the exit.
  EXPECT_FALSE(owner.WaitForNotice(room::kNotifyMemberOut, guest.token).isNull());
  members = Members(kDispatchRoom);
  EXPECT_EQ(members.find(guest.token), std::string::npos) << members;
  EXPECT_EQ(Code(guest.Simple(room::kTypeExit, kDispatchRoom)), 404) << "no longer a member";
  // This log line names the account by its mobile and the room by its chat-room id; the line for
  // the service's own kick-out uses the shorter room id instead.
  EXPECT_TRUE(service_->WaitForOutput("im room exit 13800000006 room 5000000001"));
}

// Here the guest sends no room_exit at all: losing the link has to have the same effect as an
// exit, a 302 to those who stay and removal from the list.
TEST_F(ImRoomsTest, AClosedLinkEndsTheMembershipAtOnce) {
  Peer owner = Login("13800000008");
  ASSERT_EQ(Code(owner.Enter(kRadioRoom, "晚安姐姐")), 200);
  Peer guest = Login("13800000009");
  ASSERT_EQ(Code(guest.Enter(kRadioRoom, "开黑队长")), 200);
  ASSERT_FALSE(owner.WaitForNotice(room::kNotifyMemberIn, guest.token).isNull());
  // Nothing answers a close, so the owner's 302 is the sign that the service has noticed it. The
  // member list is read after that wait; read straight away, it could still show the guest.
  guest.link->Close();
  EXPECT_FALSE(owner.WaitForNotice(room::kNotifyMemberOut, guest.token).isNull());
  EXPECT_EQ(Members(kRadioRoom).find(guest.token), std::string::npos);
}

// One token is tried in a fixed order: wrong account, wrong room, right use, second use. Expiry
// comes last with a token of its own, because the first is spent by then.
TEST_F(ImRoomsTest, EntryTokensAreBoundToOneAccountAndRoomUsedOnceAndExpire) {
  Peer a = Login("13800000010");
  Peer b = Login("13800000012");
  const std::string token = a.RequestToken(kRadioRoom)[im::kKeyData][room::kKeyToken].asString();
  ASSERT_FALSE(token.empty());
  // The two misuses come before the proper enter on purpose: the 200 that follows shows that a
  // refused attempt does not use the token up.
  EXPECT_EQ(Code(b.EnterWith(kRadioRoom, token, "b")), 404) << "another account's token";
  EXPECT_EQ(Code(a.EnterWith(kDispatchRoom, token, "a")), 404) << "another room's token";
  EXPECT_EQ(Code(a.EnterWith(kRadioRoom, token, "a")), 200);
  // The account is still a member from the enter just above, which does not help: entering again
  // needs a new token.
  EXPECT_EQ(Code(a.EnterWith(kRadioRoom, token, "a")), 404) << "used once";
  EXPECT_EQ(Code(a.EnterWith(kRadioRoom, "", "a")), 404);

  // The command takes milliseconds. The token requested next is issued under this setting and gets
  // a life of 50 ms.
  ASSERT_EQ(service_->Ctl({"room-token-ttl", "50"}), 0);
  const std::string short_lived =
      b.RequestToken(kRadioRoom)[im::kKeyData][room::kKeyToken].asString();
  // The service issued the token before its answer arrived here: its life is over 50 ms after
  // this at the latest, however long the service took to answer.
  const auto answered = std::chrono::steady_clock::now();
  // The normal life is restored before the short-lived token is tried. That token must still fail,
  // so its expiry has to be fixed when it is issued; were the current setting applied at the
  // enter, 60 ms of age against 60000 would let it in.
  ASSERT_EQ(service_->Ctl({"room-token-ttl", "60000"}), 0);
  // Wait out the token's life (the clock, not a guess at the service's pace).
  std::this_thread::sleep_until(answered + std::chrono::milliseconds(60));
  const Json::Value expired = b.EnterWith(kRadioRoom, short_lived, "b");
  EXPECT_EQ(Code(expired), 404);
  // 404 is also the code for a closed room, so the reason in the answer's data is what tells a bad
  // token apart.
  EXPECT_EQ(expired[im::kKeyData][room::kKeyReason].asInt(), room::kExitIllegalState);
  EXPECT_EQ(Code(b.Enter(kRadioRoom, "b")), 200) << "a fresh token lives 60 s again";
}

// One account collects all the refusals, and a second one shows that the blind-date room itself is
// open. Each case is tried on the token request and, where a refusal carries a reason, on the
// enter as well.
TEST_F(ImRoomsTest, UnknownAndClosedRoomsAre404AndTheBlacklistIs403) {
  Peer peer = Login("13800000003");
  EXPECT_EQ(Code(peer.RequestToken(123)), 404);
  EXPECT_EQ(Code(peer.RequestToken(kClosedRoom)), 404);
  EXPECT_EQ(Code(peer.RequestToken(kBlindDateRoom)), 403);
  // The token was never issued, yet the answer is 403 with the blacklist reason and not the 404 of
  // a bad token, so the blacklist has to be looked at before the token.
  const Json::Value refused = peer.EnterWith(kBlindDateRoom, "whatever", "阿澈");
  EXPECT_EQ(Code(refused), 403);
  EXPECT_EQ(refused[im::kKeyData][room::kKeyReason].asInt(), room::kExitBlacklisted);
  const Json::Value closed = peer.EnterWith(kClosedRoom, "whatever", "阿澈");
  EXPECT_EQ(Code(closed), 404);
  // The same order holds for a closed room: the made-up token would give the illegal-state reason
  // if it were checked first.
  EXPECT_EQ(closed[im::kKeyData][room::kKeyReason].asInt(), room::kExitClosed);
  Peer other = Login("13800000012");
  EXPECT_EQ(Code(other.RequestToken(kBlindDateRoom)), 200) << "the blacklist is per account";
}

// All four accounts are in the room before the first kick, so a refusal can only come from the
// kicker's standing or from the account named. The refused kicks run before the one that succeeds,
// since they need the target still inside.
TEST_F(ImRoomsTest, OnlyTheOwnerAnAdminOrTheHostKicksAndThe313CarriesTheExtension) {
  Peer owner = Login("13800000001");
  Peer admin = Login("13800000003");
  Peer plain = Login("13800000006");
  Peer target = Login("13800000007");
  ASSERT_EQ(Code(owner.Enter(kDispatchRoom, "小鹿主持")), 200);
  ASSERT_EQ(Code(admin.Enter(kDispatchRoom, "阿澈")), 200);
  ASSERT_EQ(Code(plain.Enter(kDispatchRoom, "月老")), 200);
  ASSERT_EQ(Code(target.Enter(kDispatchRoom, "树洞君")), 200);
  EXPECT_EQ(owner.WaitForNotice(room::kNotifyMemberIn, target.token).isNull(), false);

  // Sends a room_kick over the kicker's own link and gives back just the answer's code. Who kicks
  // is not part of the data: the service knows it from the link's login.
  auto kick = [](Peer& by, const std::string& account, const std::string& ext) {
    Json::Value data(Json::objectValue);
    data[room::kKeyAccount] = account;
    data[room::kKeyNotifyExt] = ext;
    return Code(by.Simple(room::kTypeKick, kDispatchRoom, data));
  };
  EXPECT_EQ(kick(plain, target.token, ""), 403) << "a plain member may not kick";
  EXPECT_EQ(kick(admin, owner.token, ""), 403) << "nobody kicks the owner";
  // The admin has the right to kick, so this 404 is about the account: no member goes by that
  // name.
  EXPECT_EQ(kick(admin, "nobody", ""), 404);
  EXPECT_EQ(kick(admin, target.token, "{\"why\":\"rude\"}"), 200);

  // The 313 has to name the admin as operator and carry his extension unchanged. Each copy is
  // checked, once for the owner's link and once for the plain member's.
  for (const Json::Value& n : ExpectKickedOut(target, {&owner, &plain}, admin.token, "树洞君")) {
    EXPECT_EQ(n[room::kNotifyExt].asString(), "{\"why\":\"rude\"}");
  }
  EXPECT_EQ(Members(kDispatchRoom).find(target.token), std::string::npos);
  EXPECT_TRUE(service_->WaitForOutput("im room kick " + target.token));
}

// A blacklisting's kick ({"reason":"black_add"}) leaves with the ban's reason, so the member
// exits the same way whether the ban or the kick reaches the service first; other extensions,
// junk among them, are plain kicks.
TEST_F(ImRoomsTest, TheKickThatEndsABlacklistingExitsWithTheBansReason) {
  // The owner enters once and stays for all the cases, as the one who kicks and the one who hears
  // the 313.
  Peer owner = Login("13800000001");
  ASSERT_EQ(Code(owner.Enter(kDispatchRoom, "小鹿主持")), 200);
  // Only an object whose `reason` is the string `black_add` counts. The third case is valid JSON
  // with the word inside an array, the fourth is the bare word and not JSON at all; both must fall
  // back to a plain kick without upsetting the service.
  const struct {
    const char* ext;
    int reason;
  } cases[] = {
      {R"({"reason":"black_add"})", room::kExitBlacklisted},
      {R"({"reason":"kick_out"})", room::kExitKicked},
      {R"({"reason":["black_add"]})", room::kExitKicked},
      {"black_add", room::kExitKicked},
      {"", room::kExitKicked},
  };
  for (const auto& c : cases) {
    // The previous round kicked this account out, so it logs in and enters afresh each time. That
    // the enter after the `black_add` round still gets 200 shows that such a kick reports the
    // ban's reason but does not itself blacklist anyone.
    Peer target = Login("13800000007");
    ASSERT_EQ(Code(target.Enter(kDispatchRoom, "树洞君")), 200) << c.ext;
    Json::Value data(Json::objectValue);
    data[room::kKeyAccount] = target.token;
    data[room::kKeyNotifyExt] = c.ext;
    EXPECT_EQ(Code(owner.Simple(room::kTypeKick, kDispatchRoom, data)), 200) << c.ext;
    const Json::Value exited = target.WaitForExited(kDispatchRoom);
    EXPECT_EQ(exited[im::kKeyData][room::kKeyReason].asInt(), c.reason) << c.ext << ": " << exited;
    const Json::Value heard = owner.WaitForNotice(room::kNotifyKicked, target.token);
    // The extension changes only the reason the target sees; the others get the text exactly as
    // sent, whichever reason was chosen.
    EXPECT_EQ(heard[im::kKeyData][room::kKeyNotification][room::kNotifyExt].asString(), c.ext);
  }
}

// Three guests and the owner give enough members for a full page, a remainder and a separate list
// of fixed members. The attribute checks come afterwards because making a guest admin moves him
// from one list to the other.
TEST_F(ImRoomsTest, MembersArePagedByEnterTimeAndAttributesSetTheType) {
  Peer owner = Login("13800000011");
  ASSERT_EQ(Code(owner.Enter(kMusicRoom, "小音符")), 200);
  std::vector<Peer> guests;
  for (const char* mobile : {"13800000006", "13800000007", "13800000009"}) {
    guests.push_back(Login(mobile));
    // Each enter is answered before the next begins, so the enter times follow the order of
    // `guests`. The mobile doubles as the nick, which the lookup by ids relies on further down.
    ASSERT_EQ(Code(guests.back().Enter(kMusicRoom, mobile)), 200);
  }
  // One page of members as the owner sees it. A `time_tag` of 0 starts at the newest; any other
  // value continues with those who entered before it.
  auto page = [&](int kind, std::int64_t time_tag, int limit) {
    Json::Value data(Json::objectValue);
    data[room::kKeyMemberKind] = kind;
    data[room::kKeyOffset] = Json::Int64(time_tag);
    data[room::kKeyLimit] = limit;
    const Json::Value answer = owner.Simple(room::kTypeMembers, kMusicRoom, data);
    EXPECT_EQ(Code(answer), 200) << answer;
    return answer[im::kKeyData][room::kKeyMembers];
  };
  const Json::Value first = page(room::kKindTemporary, 0, 2);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0][room::kMemberAccount].asString(), guests[2].token) << "newest first";
  EXPECT_EQ(first[1][room::kMemberAccount].asString(), guests[1].token);
  const Json::Value second =
      page(room::kKindTemporary, first[1][room::kMemberEnterTime].asInt64(), 2);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0][room::kMemberAccount].asString(), guests[0].token);
  const Json::Value fixed = page(room::kKindFixed, 0, 10);
  ASSERT_EQ(fixed.size(), 1u);
  EXPECT_EQ(fixed[0][room::kMemberAccount].asString(), owner.token);

  Json::Value ids(Json::objectValue);
  ids[room::kKeyIds].append(guests[1].token);
  ids[room::kKeyIds].append("nobody");
  // Asked by a plain guest, so this lookup needs no special standing. An unknown id is left out
  // without an error: two ids go in, one member comes back.
  const Json::Value by_ids = guests[0].Simple(room::kTypeMembersByIds, kMusicRoom, ids);
  ASSERT_EQ(Code(by_ids), 200);
  ASSERT_EQ(by_ids[im::kKeyData][room::kKeyMembers].size(), 1u);
  EXPECT_EQ(by_ids[im::kKeyData][room::kKeyMembers][0][room::kMemberNick].asString(),
            "13800000007");

  // Returns the whole answer and not just its code, because a successful change carries the member
  // with its new type.
  auto set = [&](Peer& by, const std::string& account, int attribute, bool opt) {
    Json::Value data(Json::objectValue);
    data[room::kKeyAccount] = account;
    data[room::kKeyAttribute] = attribute;
    data[room::kKeyOpt] = opt;
    return by.Simple(room::kTypeSetAttribute, kMusicRoom, data);
  };
  EXPECT_EQ(Code(set(guests[0], guests[1].token, room::kAttributeAdmin, true)), 403);
  const Json::Value made = set(owner, guests[0].token, room::kAttributeAdmin, true);
  ASSERT_EQ(Code(made), 200);
  EXPECT_EQ(made[im::kKeyData][room::kKeyMember][room::kMemberType].asInt(), room::kMemberAdmin);
  // Setting what is already set is refused with 417, so a caller cannot repeat the request blindly
  // and expect 200.
  EXPECT_EQ(Code(set(owner, guests[0].token, room::kAttributeAdmin, true)), 417);
  EXPECT_EQ(page(room::kKindFixed, 0, 10).size(), 2u) << "an admin is fixed";
  // The guest is an admin by now, and still may not change the owner.
  EXPECT_EQ(Code(set(guests[0], owner.token, room::kAttributeAdmin, false)), 403);
  // The owner has the right to set attributes, so this 417 is about the attribute number, which
  // the service does not accept.
  EXPECT_EQ(Code(set(owner, guests[0].token, 9, true)), 417);
}

// The guest sends and the owner listens. The sender gets an answer with the message in it, and the
// other member gets the message as a frame of its own.
TEST_F(ImRoomsTest, MessagesAreRelayedToTheOthersAndAcknowledged) {
  Peer owner = Login("13800000008");
  Peer guest = Login("13800000012");
  ASSERT_EQ(Code(owner.Enter(kRadioRoom, "晚安姐姐")), 200);
  ASSERT_EQ(Code(guest.Enter(kRadioRoom, "午后主播")), 200);
  Json::Value data(Json::objectValue);
  // A reference into `data`: filling `msg` fills the request in place.
  Json::Value& msg = data[room::kKeyMsg];
  msg[room::kMsgType] = 100;
  msg[room::kMsgAttach] = "{\"data\":{},\"type\":316}";
  msg[room::kMsgBody] = "";
  msg[room::kMsgClientId] = "c-1";
  msg[room::kMsgExt] = "";
  // Simple takes the data by value and adds the room id to its copy, so `data` stays as built and
  // can be sent again by the non-member at the end.
  const Json::Value ack = guest.Simple(room::kTypeSendMsg, kRadioRoom, data);
  ASSERT_EQ(Code(ack), 200) << ack;
  // The request names no sender; the service fills it in from the login.
  EXPECT_EQ(ack[im::kKeyData][room::kKeyMsg][room::kMsgFromId].asString(), guest.token);
  // An answer and a relayed message share one type, and only the answer has a code. Without the
  // second condition, an answer on this link could be taken for the relay.
  const Json::Value relayed = owner.link->WaitFor([](const Json::Value& frame) {
    return frame[im::kKeyType].asString() == room::kTypeSendMsg && !frame.isMember(im::kKeyCode);
  });
  ASSERT_FALSE(relayed.isNull());
  const Json::Value& got = relayed[im::kKeyData][room::kKeyMsg];
  // The nick is the one the guest gave on entering; the message itself carries none.
  EXPECT_EQ(got[room::kMsgFromNick].asString(), "午后主播");
  EXPECT_EQ(got[room::kMsgAttach].asString(), "{\"data\":{},\"type\":316}");
  EXPECT_EQ(got[room::kMsgClientId].asString(), "c-1");
  // The temporary Peer lives until the end of the full expression, so its link stays up while the
  // answer is awaited. This account has logged in but not entered the room.
  EXPECT_EQ(Code(Login("13800000010").Simple(room::kTypeSendMsg, kRadioRoom, data)), 404)
      << "a non-member cannot send";
}

// Covers the operator's commands through their exit status: 0 when done, 1 when refused. The
// refused ones run before the close, while the music room still has its member.
TEST_F(ImRoomsTest, TheOperatorClosesARoomAndListsItsMembers) {
  Peer owner = Login("13800000011");
  ASSERT_EQ(Code(owner.Enter(kMusicRoom, "小音符")), 200);
  std::string output;
  EXPECT_EQ(service_->Ctl({"room-members", "100007"}, &output), 0);
  EXPECT_NE(output.find(owner.token), std::string::npos) << output;
  EXPECT_EQ(service_->Ctl({"room-members", "42"}, &output), 1);
  EXPECT_EQ(service_->Ctl({"room-close", "42"}, &output), 1);
  // A life of zero is turned down.
  EXPECT_EQ(service_->Ctl({"room-token-ttl", "0"}, &output), 1);

  ASSERT_EQ(service_->Ctl({"room-close", "100007"}, &output), 0) << output;
  const Json::Value exited = owner.WaitForExited(kMusicRoom);
  ASSERT_FALSE(exited.isNull());
  EXPECT_EQ(exited[im::kKeyData][room::kKeyReason].asInt(), room::kExitClosed);
  EXPECT_EQ(Code(owner.RequestToken(kMusicRoom)), 404);
  // A closed room is still known to the command: it succeeds with an empty list, where the unknown
  // room 42 ends with status 1.
  EXPECT_EQ(Members(kMusicRoom), "[]\n");
}

TEST_F(ImRoomsTest, RoomFramesThatMakeNoSenseAreDroppedAndTheLinkServesOn) {
  // LoginPeer would log in, so this link is made by hand and stops after the connect. The request
  // itself is well formed and names an open room, which leaves the missing login as the reason for
  // the 417.
  auto bare = std::make_unique<ImLinkTestClient>();
  std::string error;
  ASSERT_TRUE(bare->Connect(
      {service_->address(), service_->cert_path().string(), im::kLinkHost, im::kLinkPath}, &error));
  Json::Value data(Json::objectValue);
  data[room::kKeyRoomId] = Json::Int64(kRadioRoom);
  EXPECT_EQ(Code(bare->WaitForAnswer(bare->SendRequest(room::kTypeToken, data))), 417)
      << "not logged in";

  Peer peer = Login("13800000012");
  // Each frame breaks one thing: no data, a room id given as text, a number for a token, text for
  // a message, text for a limit, a number among the ids, and a kick without `rid`. They are sent
  // as raw text so that nothing on the client side can complete or correct them.
  for (const char* text :
       {R"({"type":"room_token","rid":1})", R"({"type":"room_token","rid":2,"data":{"room_id":"5"}})",
        R"({"type":"room_enter","rid":3,"data":{"room_id":5000000004,"token":7}})",
        R"({"type":"room_msg","rid":4,"data":{"room_id":5000000004,"msg":"hi"}})",
        R"({"type":"room_members","rid":5,"data":{"room_id":5000000004,"limit":"x"}})",
        R"({"type":"room_members_by_ids","rid":6,"data":{"room_id":5000000004,"ids":[1]}})",
        R"({"type":"room_kick","data":{"room_id":5000000004}})"}) {
    peer.link->SendText(text);
  }
  // Besides showing that the link survived, waiting for this answer lets the service get through
  // the frames sent ahead of it before its log is read.
  EXPECT_EQ(Code(peer.RequestToken(kRadioRoom)), 200) << "the link is still served";
  std::ifstream log(service_->data_dir() / "stderr.log");
  const std::string errors(std::istreambuf_iterator<char>(log), {});
  EXPECT_NE(errors.find("a room_enter with fields of the wrong type"), std::string::npos);
  EXPECT_NE(errors.find("a room_token without a chat-room id"), std::string::npos);
  EXPECT_NE(errors.find("a room_kick without a request id"), std::string::npos);
}

}  // namespace
}  // namespace talvo_test

namespace talvo_test {
namespace {

namespace p = talvo::service::protocol;
constexpr std::int64_t kAfternoonRoom = 5000000008;  // room 100008, owner 13800000012

// Adds the service's HTTP endpoints to the IM helpers, so that one test can act through HTTP and
// watch the effect on the links. A Peer's token serves both sides. The endpoints use the short
// room id, as in 100008, while the links use the chat-room id, 5000000008.
class RoomEndpointsTest : public ImRoomsTest {
 protected:
  // Replies from this host carry their result in `code`, 8000 for success and 8001 for a refusal,
  // whereas those of RoomApi and RoomInfo use `mcode` with 200. Just the parsed body is returned.
  Json::Value Content(const std::string& path, Json::Value params) {
    return client_->Post(std::string(p::kContentHost), path, params).json;
  }
  Json::Value RoomApi(const std::string& path, Json::Value params) {
    return client_->Post(std::string(p::kRoomHost), path, params).json;
  }
  Json::Value RoomInfo(const std::string& room_id) {
    return client_->SignedGet(std::string(p::kRoomHost), std::string(p::kPathRoomInfo) + room_id)
        .json;
  }
};

// Follows one room through its life: open, closed by its owner, reopened by a create, renamed by
// an open. Guest requests are mixed in to show what is reserved for the owner, and the chat-room
// side is checked after each change.
TEST_F(RoomEndpointsTest, TheOwnerClosesHisRoomEveryMemberExitsAndCreateReopensIt) {
  Peer owner = Login("13800000012");
  Peer guest = Login("13800000009");
  ASSERT_EQ(Code(owner.Enter(kAfternoonRoom, "午后主播")), 200);
  ASSERT_EQ(Code(guest.Enter(kAfternoonRoom, "开黑队长")), 200);
  Json::Value info = RoomInfo("100008");
  ASSERT_EQ(info["mcode"].asString(), "200") << info;
  EXPECT_EQ(info["data"]["room_title"].asString(), "午后电台");
  EXPECT_EQ(info["data"]["seatList"].size(), 8u);
  EXPECT_TRUE(info["data"]["waitingList"].empty());

  Json::Value params(Json::objectValue);
  params["token"] = guest.token;
  params["room_id"] = "100008";
  Json::Value refused = Content(std::string(p::kPathCloseOwnRoom), params);
  EXPECT_EQ(refused["code"].asString(), "8001");
  EXPECT_EQ(refused["msg"].asString(), "只有房主可以操作");
  // Leaving through this endpoint is accepted but does not end the chat-room membership: the guest
  // is still expected to receive the exit frame when the room closes below.
  EXPECT_EQ(Content(std::string(p::kPathLeaveRoom), params)["code"].asString(), "8000");
  Json::Value leave(Json::objectValue);
  leave["token"] = guest.token;
  leave["roomId"] = "100008";
  leave["cmd"] = "00";
  leave["seatIndex"] = "-1";
  EXPECT_EQ(RoomApi(std::string(p::kPathSpeakCommand), leave)["mcode"].asString(), "200");

  Json::Value close(Json::objectValue);
  close["token"] = owner.token;
  const Json::Value closed = RoomApi(std::string(p::kPathCloseRoom) + "100008", close);
  ASSERT_EQ(closed["mcode"].asString(), "200") << closed;
  // The owner who closed the room is sent out like everyone else, with the same reason.
  for (Peer* member : {&owner, &guest}) {
    const Json::Value exited = member->WaitForExited(kAfternoonRoom);
    ASSERT_FALSE(exited.isNull());
    EXPECT_EQ(exited[im::kKeyData][room::kKeyReason].asInt(), room::kExitClosed);
  }
  EXPECT_EQ(RoomInfo("100008")["mcode"].asString(), "R00014");
  EXPECT_EQ(Code(guest.RequestToken(kAfternoonRoom)), 404);

  Json::Value create(Json::objectValue);
  create["token"] = owner.token;
  create["room_title"] = "新的午后";
  create["templet"] = "4";
  create["city_name"] = "全国";
  const Json::Value reopened = Content(std::string(p::kPathCreateRoom), create);
  ASSERT_EQ(reopened["code"].asString(), "8000") << reopened;
  // The request names no room, yet the owner's old one comes back with its id and a new title: the
  // service finds it by the account.
  EXPECT_EQ(reopened["result"]["room_id"].asString(), "100008");
  EXPECT_EQ(reopened["result"]["room_title"].asString(), "新的午后");
  // The chat-room id survives the closing as well, so the guest can use the one he already had.
  EXPECT_EQ(Code(guest.RequestToken(kAfternoonRoom)), 200) << "open again";

  Json::Value open(Json::objectValue);
  open["token"] = owner.token;
  open["roomId"] = "100008";
  open["roomName"] = "午后新名";
  open["template"] = "4";
  open["tag"] = "电台";
  // The room is already open at this point, so the call acts as an update and changes the title.
  const Json::Value opened = RoomApi(std::string(p::kPathOpenRoom), open);
  ASSERT_EQ(opened["mcode"].asString(), "200") << opened;
  EXPECT_EQ(RoomInfo("100008")["data"]["room_title"].asString(), "午后新名");
  // Same body, other token: the owner is judged by the token, not by the room named.
  open["token"] = guest.token;
  EXPECT_EQ(RoomApi(std::string(p::kPathOpenRoom), open)["msg"].asString(), "只有房主可以操作");
}

// The HTTP counterpart of the IM kick: the request goes to the content host, but the exit frame
// and the 313 must reach the links just as they do for a room_kick. The admin logs in without
// entering, which matters for the checks on his nick.
TEST_F(RoomEndpointsTest, TheServiceKickOutSendsTheMemberOutWithReason2AndTellsTheOthers313) {
  Peer owner = Login("13800000001");
  Peer admin = Login("13800000003");
  Peer plain = Login("13800000006");
  Peer target = Login("13800000007");
  ASSERT_EQ(Code(owner.Enter(kDispatchRoom, "小鹿主持")), 200);
  ASSERT_EQ(Code(plain.Enter(kDispatchRoom, "月老")), 200);
  ASSERT_EQ(Code(target.Enter(kDispatchRoom, "树洞君")), 200);
  EXPECT_FALSE(owner.WaitForNotice(room::kNotifyMemberIn, target.token).isNull());

  // The room is named by its short id, and the target by his token. The kicker is given by his
  // token alone, so his link plays no part.
  auto kick = [&](const Peer& by, const std::string& room_id) {
    Json::Value params(Json::objectValue);
    params["roomId"] = room_id;
    params["token"] = by.token;
    params["userToken"] = target.token;
    params["seatIndex"] = "-1";
    params["templet"] = "1";
    return Content(std::string(p::kPathKickOut), params);
  };
  const Json::Value refused = kick(plain, "100001");
  EXPECT_EQ(refused["code"].asString(), "8001");
  EXPECT_EQ(refused["msg"].asString(), "只有房主、管理员或主持人可以操作");
  EXPECT_EQ(kick(admin, "999999")["msg"].asString(), "房间不存在");
  // Both refusals must leave the membership untouched; otherwise the successful kick below would
  // prove nothing.
  EXPECT_NE(Members(kDispatchRoom).find(target.token), std::string::npos) << "still in";

  // An admin need not be in the chat room himself.
  const Json::Value kicked = kick(admin, "100001");
  ASSERT_EQ(kicked["code"].asString(), "8000") << kicked;
  for (const Json::Value& n : ExpectKickedOut(target, {&owner, &plain}, admin.token, "树洞君")) {
    // The admin did not enter, so no nick was handed over for him; the service has to take it from
    // his account.
    EXPECT_EQ(n[room::kNotifyOperatorNick].asString(), "阿澈");
  }
  EXPECT_EQ(Members(kDispatchRoom).find(target.token), std::string::npos);
  EXPECT_TRUE(service_->WaitForOutput("room kick-out 13800000007 from 100001 by 13800000003"));

  // The owner, who is the host as well, may do it too; one already gone is simply answered.
  EXPECT_EQ(kick(owner, "100001")["code"].asString(), "8000");
  EXPECT_NE(Members(kDispatchRoom).find(owner.token), std::string::npos);
}

// Refusals first, then a successful create, then a repeated one. The HTTP part needs just a
// session token; the IM link is opened later, to see the new chat room from inside.
TEST_F(RoomEndpointsTest, CreateRefusesAnEmptyTitleOrAnUnknownTemplateAndMakesANewRoom) {
  const std::string token = client_->SessionToken("13800000003");
  struct Case {
    const char* title;
    const char* templet;
    const char* msg;
  };
  // Each case has one thing wrong. The first pairs its missing title with a template that is not
  // the cause; in the others the title is fine and the template is 0, 5 or not a number, while 3
  // and 4 are accepted in these tests.
  for (const Case& c : {Case{"", "1", "请输入房间标题"}, Case{"阿澈的房间", "5", "请选择房间模板"},
                        Case{"阿澈的房间", "0", "请选择房间模板"},
                        Case{"阿澈的房间", "x", "请选择房间模板"}}) {
    Json::Value create(Json::objectValue);
    create["token"] = token;
    create["room_title"] = c.title;
    create["templet"] = c.templet;
    const Json::Value refused = Content(std::string(p::kPathCreateRoom), create);
    EXPECT_EQ(refused["code"].asString(), "8001") << c.title << c.templet;
    EXPECT_EQ(refused["msg"].asString(), c.msg);
  }
  Json::Value create(Json::objectValue);
  create["token"] = token;
  create["room_title"] = "阿澈的房间";
  create["templet"] = "3";
  const Json::Value made = Content(std::string(p::kPathCreateRoom), create);
  ASSERT_EQ(made["code"].asString(), "8000") << made;
  const std::string room_id = made["result"]["room_id"].asString();
  // Four refused creates came before this one and the id is still the next in line, so a refusal
  // must not use up an id.
  EXPECT_EQ(room_id, "100011") << "the next after the demo rooms";
  EXPECT_EQ(RoomInfo(room_id)["data"]["room_title"].asString(), "阿澈的房间");
  Peer owner = Login("13800000003");
  // The chat-room id arrives as text in the reply, and stoll would throw if it were not a number.
  ASSERT_EQ(Code(owner.Enter(std::stoll(made["result"]["chat_room_id"].asString()), "阿澈")), 200);
  std::string members;
  ASSERT_EQ(service_->Ctl({"room-members", room_id}, &members), 0);
  // The creator is the only one in the room, so the type found in the text is his.
  EXPECT_NE(members.find("\"type\":1"), std::string::npos) << "the creator: " << members;
  // The room is still open here, unlike in the reopening test, and the account gets the same one
  // back: a create does not give its owner a second room.
  EXPECT_EQ(Content(std::string(p::kPathCreateRoom), create)["result"]["room_id"].asString(),
            room_id)
      << "a second create reopens the same room";
}

}  // namespace
}  // namespace talvo_test
