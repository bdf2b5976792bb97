// The custom-message dispatcher over a plain queue: the filter by IM type, every custom type's
// effect (queue item or window call), service-only types from another sender, send results, the
// members who come and go, and bad input (not JSON, not an object, "data" or "type" of another
// JSON type) read by the reading rules without a crash or a stuck lock.
#include "ruzerazo/window/custom_message_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ruzerazo/session/records/room_custom_message.h"
#include "ruzerazo/window/room_message_queue.h"

namespace custom_message_dispatcher_test {

// Both ids need more than 32 bits, so an id narrowed on its way to the comparison with the current
// room would no longer match.
constexpr int64_t kRoom = 5000000001;
constexpr int64_t kOtherRoom = 5000000002;
constexpr char kMe[] = "me-token";
// The sender that service-only types are accepted from; Custom uses it unless a test names
// another.
constexpr char kService[] = "talvo_room_service";

// Stands in for the room window and writes down what the dispatcher asks of it. Most calls become
// short texts such as "speaker:b" in one list, so a test can compare effects, arguments and order
// at once. Toasts and closing have lists of their own. Nothing here is locked, so only one thread
// may use it at a time.
class FakeWindow : public CustomMessageWindow {
 public:
  int64_t CurrentRoomId() const override { return kRoom; }
  std::string LocalToken() const override { return kMe; }
  void ShowToast(const std::wstring& text) override { toasts.push_back(text); }
  void ShowSpeaker(const std::string& token) override { calls.push_back("speaker:" + token); }
  void CloseForViolation(const std::wstring& text) override { closed.push_back(text); }
  void AdminChanged(const Json::Value& data, bool set) override {
    calls.push_back(std::string(set ? "admin+:" : "admin-:") + data.get("adminUserId", "").asString());
  }
  void PostRemoveFromWaitList(const std::string& token) override { calls.push_back("unwait:" + token); }
  void FetchRoomNotice() override { calls.push_back("notice"); }
  void PostFetchRoomInfo() override { calls.push_back("roominfo"); }
  void SetCharmTop(bool top) override { calls.push_back(std::string("charm:") + (top ? "1" : "0")); }
  void SetRicherTop(bool top) override { calls.push_back(std::string("richer:") + (top ? "1" : "0")); }
  void SetRoomPassword(const std::string& password) override { calls.push_back("password:" + password); }
  // A later record with the same token replaces the earlier one, which is why the tests check that
  // a foreign extension cannot write under somebody else's token.
  void CacheMember(const RoomMember& member) override { cache[member.token] = member; }
  // Answers from what CacheMember stored, so a member has to come in before leaving as a super
  // manager can be recognised. find is used because operator[] would add an empty record for an
  // unknown token and upset the checks on the cache.
  bool IsCachedSuperManager(const std::string& token) override {
    const auto it = cache.find(token);
    return it != cache.end() && it->second.superManager == "1";
  }
  void AddOnlineMember(const RoomMember& member) override { online.push_back(member.token); }

  std::vector<std::wstring> toasts;
  std::vector<std::wstring> closed;
  std::vector<std::string> calls;
  std::map<std::string, RoomMember> cache;
  std::vector<std::string> online;
};

nim_ruzerazo::RuzeRazoMessage Custom(const std::string& attach, const std::string& from = kService) {
  nim_ruzerazo::RuzeRazoMessage msg;
  msg.msg_type_ = nim_ruzerazo::kMsgTypeCustom;
  msg.msg_attach_ = attach;
  msg.from_id_ = from;
  return msg;
}

// The text travels in msg_attach_, the same field that holds the JSON of a custom message;
// msg_type_ alone tells them apart.
nim_ruzerazo::RuzeRazoMessage Text(const std::string& text, const std::string& from = "b") {
  nim_ruzerazo::RuzeRazoMessage msg;
  msg.msg_type_ = nim_ruzerazo::kMsgTypeText;
  msg.msg_attach_ = text;
  msg.from_id_ = from;
  return msg;
}

// The op argument is the account that acted. For somebody coming in or leaving that is the member,
// but for a kick it is the one who kicks, and the target goes into target_ids_.
nim_ruzerazo::RuzeRazoNotification Member(int id, const std::string& op, const std::string& nick,
                                          const std::string& ext) {
  nim_ruzerazo::RuzeRazoNotification n;
  n.id_ = id;
  n.operator_id_ = op;
  n.operator_nick_ = nick;
  n.ext_ = ext;
  return n;
}

// Empties the queue while listing the kinds in the order they were pushed, so a second call
// returns nothing and payloads have to be taken out beforehand.
std::vector<RuzeRazoMsgKind> Kinds(RoomMessageQueue& queue) {
  std::vector<RuzeRazoMsgKind> kinds;
  while (auto item = queue.Take()) kinds.push_back(KindOf(*item));
  return kinds;
}

class CustomMessageDispatcherTest : public ::testing::Test {
 protected:
  FakeWindow window;
  RoomMessageQueue queue;
  // Declared last because it works on window and queue: they are built before it and destroyed
  // after it.
  CustomMessageDispatcher dispatcher{window, queue};
};

// Every row gives a message, its sender and the complete effect: what is queued, which window
// calls follow and whether the window closes. Types 406 and 412 do both, a queue item and window
// calls.
TEST_F(CustomMessageDispatcherTest, EveryTypeOfTheTableDoesItsOneThing) {
  using K = RuzeRazoMsgKind;
  struct Case {
    std::string attach;
    std::string from;
    std::vector<K> queued;
    std::vector<std::string> calls;
    bool closes = false;
  };
  // Used for the types that ordinary members may send. The other rows come from the service
  // account, without which they would be ignored.
  const std::string member = "b";
  // For 402 and 403 the new top is compared with the local token, so another token still causes a
  // call, with 0. An empty password is passed on as well and not skipped. For 412 the order of the
  // two calls is part of the expectation.
  const Case cases[] = {
      {R"({"type":302,"data":{}})", kService, {}, {}},
      {R"({"type":303,"data":{"boss_nickname":"甲","user_nickname":"乙","gift_name":"玫瑰","count":3}})", kService,
       {K::kGift}, {}},
      {R"({"type":309,"data":{"gift_name":"小心心"}})", kService, {K::kGift}, {}},
      {R"({"type":306,"data":{}})", kService, {}, {}, true},
      {R"({"type":316,"data":{"token":"b","emotion_id":"7"}})", member, {K::kEmotion}, {}},
      {R"({"type":317,"data":{"seat_name":"金"}})", kService, {K::kGuardOpened}, {}},
      {R"({"type":319,"data":{"userId":"b","sound":12.5}})", member, {}, {"speaker:b"}},
      {R"({"type":402,"data":{"new_top":"me-token"}})", kService, {}, {"charm:1"}},
      {R"({"type":402,"data":{"new_top":"other"}})", kService, {}, {"charm:0"}},
      {R"({"type":403,"data":{"new_top":"me-token"}})", kService, {}, {"richer:1"}},
      {R"({"type":406,"data":{"userId":"w","msg":"派单"}})", kService, {K::kOrder}, {"unwait:w"}},
      {R"({"type":407,"data":{"userId":"w"}})", kService, {K::kOrder}, {"unwait:w"}},
      {R"({"type":409,"data":{"packet_id":"9","from_token":"b"}})", kService, {K::kRedPacket}, {}},
      {R"({"type":412,"data":{"msg":"房间信息已更新～"}})", member, {K::kTip}, {"notice", "roominfo"}},
      {R"({"type":501,"data":{"adminUserId":"me-token"}})", kService, {}, {"admin+:me-token"}},
      {R"({"type":502,"data":{"adminUserId":"x"}})", kService, {}, {"admin-:x"}},
      {R"({"type":503,"data":{"password":"8888"}})", kService, {}, {"password:8888"}},
      {R"({"type":503,"data":{"password":""}})", kService, {}, {"password:"}},
      // Only sent, never acted on; outside the table.
      {R"({"type":301,"data":{"userId":"me-token","command":"2"}})", member, {}, {}},
      {R"({"type":0,"data":{}})", kService, {}, {}},
      {R"({"type":999,"data":{}})", kService, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attach);
    // Each row gets its own window, queue and dispatcher, so no effect of an earlier row can count
    // for a later one.
    FakeWindow fresh;
    RoomMessageQueue q;
    CustomMessageDispatcher d{fresh, q};
    d.OnReceiveMsg(kRoom, Custom(c.attach, c.from));
    EXPECT_EQ(Kinds(q), c.queued);
    EXPECT_EQ(fresh.calls, c.calls);
    // Closing is kept out of calls, so it needs this check of its own; type 306 alone expects it.
    EXPECT_EQ(fresh.closed.size(), c.closes ? 1u : 0u);
    // Received messages never raise a toast here; the toasts belong to send results.
    EXPECT_TRUE(fresh.toasts.empty());
  }
}

TEST_F(CustomMessageDispatcherTest, PayloadsAreTheRecordsOfTheirData) {
  // The type is sent as the text "303" and must lead to the same record as the number.
  dispatcher.HandleCustomMessage(Custom(
      R"({"type":"303","data":{"boss_nickname":"甲","user_token":"b","user_nickname":"乙","gift_name":"玫瑰","count":3,"charm":"12"}})"));
  dispatcher.HandleCustomMessage(Custom(R"({"type":316,"data":{"token":"b","emotion_id":"7","result_array":["r1"]}})", "b"));
  dispatcher.HandleCustomMessage(Custom(R"({"type":412,"data":{"msg":"公告"}})", "b"));
  auto gift = queue.Take();
  // The assertion comes first because std::get throws when the variant holds another kind.
  ASSERT_TRUE(gift && std::holds_alternative<room_queue::Gift>(*gift));
  const DaShangInfo& info = std::get<room_queue::Gift>(*gift).gift;
  EXPECT_EQ(info.user_token, "b");
  EXPECT_EQ(info.gift_name, "玫瑰");
  // The JSON has the number 3; the gift record keeps its count as text.
  EXPECT_EQ(info.count, "3");
  auto emotion = queue.Take();
  ASSERT_TRUE(emotion && std::holds_alternative<room_queue::Emotion>(*emotion));
  EXPECT_EQ(std::get<room_queue::Emotion>(*emotion).emotion.emotion_id, "7");
  EXPECT_EQ(std::get<room_queue::Emotion>(*emotion).emotion.result_array, (std::vector<std::string>{"r1"}));
  auto tip = queue.Take();
  ASSERT_TRUE(tip && std::holds_alternative<room_queue::Tip>(*tip));
  EXPECT_EQ(std::get<room_queue::Tip>(*tip).text, "公告");
}

// The sender decides before the content does. Each type is sent once from a member and once with
// an empty sender, and neither may queue anything or reach the window.
TEST_F(CustomMessageDispatcherTest, ServiceTypesFromAMembersAccountAreIgnored) {
  for (int type : {302, 303, 306, 309, 317, 402, 403, 406, 407, 409, 501, 502, 503}) {
    SCOPED_TRACE(type);
    EXPECT_TRUE(CustomMessageDispatcher::IsServiceOnlyType(type));
    // The data carries the fields that the window calls need, such as new_top and adminUserId. If
    // nothing happens, it is because of the sender and not because a value was missing.
    const std::string attach = R"({"type":)" + std::to_string(type) +
                               R"(,"data":{"new_top":"me-token","userId":"w","password":"x","adminUserId":"me-token"}})";
    dispatcher.OnReceiveMsg(kRoom, Custom(attach, "b"));
    dispatcher.OnReceiveMsg(kRoom, Custom(attach, ""));
  }
  EXPECT_TRUE(queue.empty());
  EXPECT_TRUE(window.calls.empty());
  EXPECT_TRUE(window.closed.empty());
  // These types may come from members, so they must not be on the list; otherwise emotions, sound
  // levels and room updates from members would be lost.
  for (int type : {301, 316, 319, 412}) EXPECT_FALSE(CustomMessageDispatcher::IsServiceOnlyType(type)) << type;
}

// Two filters apply: the room must be the current one, and the IM type must be text or custom. Six
// messages go in and two items come out, the text first and then the red packet.
TEST_F(CustomMessageDispatcherTest, TheFilterQueuesTextHandlesCustomDropsTheRestOfOtherRoomsNothing) {
  nim_ruzerazo::RuzeRazoMessage image = Text("pic");
  // Types 1 and 7 are neither text nor custom, so both messages are dropped although their text is
  // readable.
  image.msg_type_ = 1;
  nim_ruzerazo::RuzeRazoMessage unknown = Text("?");
  unknown.msg_type_ = 7;
  dispatcher.OnReceiveMsg(kRoom, Text("大家好"));
  dispatcher.OnReceiveMsg(kRoom, image);
  dispatcher.OnReceiveMsg(kRoom, unknown);
  dispatcher.OnReceiveMsg(kRoom, Custom(R"({"type":409,"data":{}})"));
  dispatcher.OnReceiveMsg(kOtherRoom, Text("别的房间"));
  dispatcher.OnReceiveMsg(kOtherRoom, Custom(R"({"type":409,"data":{}})"));
  auto first = queue.Take();
  ASSERT_TRUE(first && std::holds_alternative<room_queue::TextMessage>(*first));
  EXPECT_EQ(std::get<room_queue::TextMessage>(*first).message.msg_attach_, "大家好");
  // The first item has been taken already, so what is left must be exactly the red packet of the
  // current room.
  EXPECT_EQ(Kinds(queue), (std::vector<RuzeRazoMsgKind>{RuzeRazoMsgKind::kRedPacket}));
}

// A bad type stops the message, bad data does not. The type has to read as a known number: "
// 303abc" and 303.0 give 303, while true, a list, an object or -303 do not. Data of another JSON
// type counts as empty, and the item is still queued.
TEST_F(CustomMessageDispatcherTest, BadInputIsIgnoredOrReadByTheReadingRules) {
  struct Case {
    std::string attach;
    size_t queued;
  };
  const Case cases[] = {
      {"", 0},
      {"not json", 0},
      {"[1,2]", 0},
      {"\"text\"", 0},
      {"303", 0},
      {R"({"data":{}})", 0},
      {R"({"type":"abc","data":{}})", 0},
      {R"({"type":true,"data":{}})", 0},
      {R"({"type":[303],"data":{}})", 0},
      {R"({"type":{"t":303},"data":{}})", 0},
      {R"({"type":null,"data":{}})", 0},
      {R"({"type":-303,"data":{}})", 0},
      {R"({"type":"303","data":{}})", 1},
      {R"({"type":" 303abc","data":{}})", 1},
      {R"({"type":303.0,"data":{}})", 1},
      {R"({"type":303})", 1},
      {R"({"type":303,"data":"text"})", 1},
      {R"({"type":303,"data":[1,2,3]})", 1},
      {R"({"type":303,"data":null})", 1},
      {R"({"type":303,"data":{"count":{"x":1},"gift_name":[1]}})", 1},
      {R"({"type":409,"data":7})", 1},
      {R"({"type":317,"data":false})", 1},
      {R"({"type":406,"data":"x"})", 1},
      {R"({"type":412,"data":["m"]})", 1},
      {R"({"type":316,"data":{"result_array":"r"}})", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attach);
    RoomMessageQueue q;
    FakeWindow fresh;
    CustomMessageDispatcher d{fresh, q};
    // The emotion row is sent as a member would send it, the rest as the service, so that no row
    // is turned away because of its sender.
    d.OnReceiveMsg(kRoom, Custom(c.attach, c.attach.find("316") != std::string::npos ? "b" : kService));
    EXPECT_EQ(q.size(), c.queued);
    // The queue is never left locked.
    q.Push(room_queue::Tip{"after"});
    EXPECT_EQ(q.size(), c.queued + 1);
    while (auto item = q.Take()) {
      // Some items carry the raw data. It must be an object even if the message had "x", 7 or
      // false, because jsoncpp cannot look up a key in those. The pointer from get_if is good only
      // while item lives.
      if (auto* order = std::get_if<room_queue::OrderMessage>(&*item)) EXPECT_TRUE(order->data.isObject());
      if (auto* red = std::get_if<room_queue::RedPacket>(&*item)) EXPECT_TRUE(red->data.isObject());
      if (auto* guard = std::get_if<room_queue::GuardOpened>(&*item)) EXPECT_TRUE(guard->data.isObject());
    }
  }
  // "data" not an object: nobody to remove, nothing posted; a tip without "msg" is empty.
  dispatcher.OnReceiveMsg(kRoom, Custom(R"({"type":406,"data":"x"})"));
  dispatcher.OnReceiveMsg(kRoom, Custom(R"({"type":319,"data":{"userId":5}})", "b"));
  // The data is a plain string, so there is no userId and no speaker is shown, even though the
  // string looks like a token.
  dispatcher.OnReceiveMsg(kRoom, Custom(R"({"type":319,"data":"b"})", "b"));
  dispatcher.OnReceiveMsg(kRoom, Custom(R"({"type":503,"data":{"password":1234}})"));
  // The four messages make two calls: the number 5 and the password 1234 arrive as texts, while
  // the 406 and the second 319 without usable data make none.
  EXPECT_EQ(window.calls, (std::vector<std::string>{"speaker:5", "password:1234"}));
}

// Code 200 queues the own text. Code 13004 raises the muted toast whatever room the message was
// for, and any other code raises the general failure toast only for the current room. Type 319
// stays silent whatever the code.
TEST_F(CustomMessageDispatcherTest, SendResultsShowOnlyWhatWasSent) {
  // 200: the own message shows like a received one, for the current room only.
  dispatcher.OnSendMsgResult(kRoom, 200, Text("我的话", kMe));
  dispatcher.OnSendMsgResult(kOtherRoom, 200, Text("别处", kMe));
  // One item, although two sends succeeded: the one for the other room is left out.
  EXPECT_EQ(Kinds(queue), (std::vector<RuzeRazoMsgKind>{RuzeRazoMsgKind::kText}));

  struct Case {
    int64_t room;
    int code;
    nim_ruzerazo::RuzeRazoMessage msg;
    std::vector<std::wstring> toasts;
  };
  const std::wstring muted = L"您处于禁言状态，请5分钟后再进行此操作";
  const std::wstring failed = L"消息发送失败";
  const std::string sound = R"({"data":{"sound":3.5,"userId":"me-token"},"type":319})";
  // Code 0 counts as a failure, since only 200 is a success. The 306 row shows that a failed send
  // is not treated as received: it gives a toast and does not close the window.
  const Case cases[] = {
      {kRoom, 13004, Text("被禁言", kMe), {muted}},
      {kOtherRoom, 13004, Text("被禁言", kMe), {muted}},
      {kRoom, 13004, Custom(R"({"type":316,"data":{}})", kMe), {muted}},
      {kRoom, 403, Custom(R"({"type":306,"data":{}})", kMe), {failed}},
      {kRoom, 500, Text("失败", kMe), {failed}},
      {kRoom, 0, Text("失败", kMe), {failed}},
      {kOtherRoom, 500, Text("失败", kMe), {}},
      // The level goes out every second by itself: never a toast.
      {kRoom, 13004, Custom(sound, kMe), {}},
      {kRoom, 500, Custom(sound, kMe), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    FakeWindow fresh;
    RoomMessageQueue q;
    CustomMessageDispatcher d{fresh, q};
    d.OnSendMsgResult(c.room, c.code, c.msg);
    EXPECT_EQ(fresh.toasts, c.toasts);
    // A failed message must not appear in the room as if it had been sent.
    EXPECT_TRUE(q.empty());
    EXPECT_TRUE(fresh.closed.empty());
  }
}

// Coming in can have three effects: a cache entry, a place in the online list and a row in the
// queue. Ordinary members get all three, a super manager just the first, and somebody without an
// account none. Leaving then depends on that cache to keep super managers hidden.
TEST_F(CustomMessageDispatcherTest, MembersInAreCachedListedAndShownSuperManagersOnlyCached) {
  dispatcher.OnMemberIn(Member(301, "b", "乙", R"({"token":"b","nickname":"乙","gender":"1","diamond_vip_level_v2":"3"})"));
  ASSERT_TRUE(window.cache.count("b"));
  EXPECT_EQ(window.cache["b"].nickname, "乙");
  // The extension has no time in it, so the entry time is filled in when the member arrives.
  EXPECT_GT(window.cache["b"].enter_time, 0);
  EXPECT_EQ(window.online, (std::vector<std::string>{"b"}));

  // An extension that does not parse: the notification's operator and nick.
  dispatcher.OnMemberIn(Member(301, "c", "丙", "{broken"));
  ASSERT_TRUE(window.cache.count("c"));
  EXPECT_EQ(window.cache["c"].nickname, "丙");
  // An extension that speaks for another account does not replace that account's record.
  dispatcher.OnMemberIn(Member(301, "d", "丁", R"({"token":"b","nickname":"冒充"})"));
  // The operator id decides the key, so the record goes under "d" and "b" keeps its own. The other
  // values of the extension are still used, which is why "d" has the nickname sent along.
  EXPECT_EQ(window.cache["b"].nickname, "乙");
  EXPECT_EQ(window.cache["d"].nickname, "冒充");

  // A super manager: cached, neither listed nor shown.
  dispatcher.OnMemberIn(Member(301, "s", "超管", R"({"token":"s","superManager":"1"})"));
  EXPECT_TRUE(window.cache.count("s"));
  // Nobody: nothing cached, listed or shown under an empty token.
  dispatcher.OnMemberIn(Member(301, "", "", "not json"));
  // Even a readable extension with a nickname is not enough when neither it nor the notification
  // names an account.
  dispatcher.OnMemberIn(Member(301, "", "", R"({"nickname":"无名"})"));
  EXPECT_FALSE(window.cache.count(""));
  EXPECT_EQ(window.online, (std::vector<std::string>{"b", "c", "d"}));
  // One row each for "b", "c" and "d", the same three as in the online list.
  EXPECT_EQ(queue.size(), 3u);

  // Out: a row for anybody but a super manager (the kicked member of a 313 is the target).
  const size_t before = queue.size();
  dispatcher.OnMemberOut(Member(302, "b", "乙", ""));
  dispatcher.OnMemberOut(Member(302, "s", "超管", ""));
  // The operator "host" did the kicking and is not the one who left, so the cache has to be asked
  // about the target instead.
  auto kicked = Member(313, "host", "主持", "");
  kicked.target_ids_ = {"s"};
  dispatcher.OnMemberOut(kicked);
  kicked.target_ids_ = {"c"};
  dispatcher.OnMemberOut(kicked);
  // A kick without a target names nobody who left, so it adds no row.
  kicked.target_ids_.clear();
  dispatcher.OnMemberOut(kicked);
  // Of the five departures two are shown: "b" leaving and "c" being kicked. The two for "s" and
  // the kick without a target are not.
  EXPECT_EQ(queue.size(), before + 2);
  std::vector<int> ids;
  while (auto item = queue.Take()) ids.push_back(std::get<room_queue::MemberInOut>(*item).notification.id_);
  EXPECT_EQ(ids, (std::vector<int>{301, 301, 301, 302, 313}));
}

// One thread feeds the dispatcher while the test's own thread drains the queue. A deadlock would
// show as a test that never ends, a lost or doubled item as a wrong count.
TEST_F(CustomMessageDispatcherTest, PushesFromTheSdkThreadAndTheDrainNeverBlockEachOther) {
  constexpr int kMessages = 2000;
  std::atomic<bool> done{false};
  std::thread sdk([&] {
    for (int n = 0; n < kMessages; ++n) {
      // Odd numbers send a text and even ones a 406, 1000 of each. Both kinds queue exactly one
      // item, so the total can be compared with the number of messages. The 406 also calls the
      // window, which this thread alone uses meanwhile.
      dispatcher.OnReceiveMsg(kRoom, n % 2 ? Text("t") : Custom(R"({"type":406,"data":{"userId":"w"}})"));
    }
    // Set after the last push, so whoever sees it as true knows that no further item will come.
    done = true;
  });
  int taken = 0;
  // done is read before the queue. Once it is true, an empty queue is final; in the opposite
  // order, an item pushed between the two reads could be left behind.
  while (!done || !queue.empty()) {
    if (queue.Take()) ++taken;
  }
  // Must happen before the locals go: the thread's function refers to done, and destroying a
  // std::thread that was not joined ends the program.
  sdk.join();
  EXPECT_EQ(taken, kMessages);
}

}  // namespace
