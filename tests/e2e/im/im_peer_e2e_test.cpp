// Two and more IM clients of the program, each an im_peer process (the program's SDK start,
// login road and IM services), against a real talvo-service on loopback: messages with acks,
// receipts, logs, sessions and the lobby's badge; offline delivery once, the sender's other
// client and roaming into a fresh folder; black lists lifted by a follow, mute and friends;
// a link cut under a burst of sends; the service gone during a send and a card query; the
// force-push store across the program's logins and logouts.
#include <gtest/gtest.h>
#include <json/json.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "e2e/im/im_peer_client.h"
#include "e2e/service_fixture.h"
#include "im/user_db.h"
#include "scoped_temp_dir.h"
#include "wait_until.h"

namespace talvo_test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

std::string Md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
  std::string hex;
  char byte[3];
  for (unsigned int i = 0; i < size; ++i) {
    std::snprintf(byte, sizeof(byte), "%02x", digest[i]);
    hex += byte;
  }
  return hex;
}

class ImPeerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    service_ = new ServiceFixture();
    ASSERT_TRUE(service_->Start()) << service_->error();
    service_->ExportClientEnvironment();
  }
  static void TearDownTestSuite() {
    EXPECT_EQ(service_->Stop(), 0);
    delete service_;
    service_ = nullptr;
  }
  static inline ServiceFixture* service_ = nullptr;
};

TEST_F(ImPeerTest, TextsAStickerAndATipArriveInOrderWithTheExtensionAndTheReceiptComesBack) {
  ImPeer a, b;
  const std::string b_id = b.LogIn("13800000007");
  const std::string a_id = a.LogIn("13800000006");
  ASSERT_FALSE(a_id.empty() || b_id.empty()) << a.Transcript() << b.Transcript();
  std::vector<std::string> sent;
  for (const char* command : {"send %s text hello 你好", "send %s sticker", "send %s tip a tip"}) {
    char line[256];
    std::snprintf(line, sizeof(line), command, b_id.c_str());
    sent.push_back(a.Ask(line, "sent")["id"].asString());
  }
  std::vector<int64_t> times;
  for (const std::string& id : sent) {
    const Json::Value ack = a.WaitFor("ack");
    EXPECT_EQ(ack["id"].asString(), id) << "in order";
    EXPECT_EQ(ack["code"].asInt(), 200);
    times.push_back(ack["time"].asInt64());
  }
  const auto got = b.Messages("receive", 3);
  ASSERT_EQ(Ids(got), sent) << b.Transcript();
  EXPECT_EQ(got[0]["body"].asString(), "hello 你好");
  EXPECT_EQ(got[1]["type"].asInt(), 100);
  EXPECT_EQ(got[2]["type"].asInt(), 10);
  for (const auto& m : got) {
    EXPECT_EQ(m["ext"]["name"].asString(), "月老") << "A's extension";
    EXPECT_EQ(m["ext"]["token"].asString(), a_id);
    EXPECT_EQ(m["feature"].asInt(), 0);
  }
  // B's lobby badge and sessions count them; both logs hold them.
  EXPECT_FALSE(b.WaitFor("unread_total", [](const Json::Value& e) { return e["total"].asInt() == 3; }).isNull());
  const Json::Value b_sessions = b.Ask("sessions", "sessions");
  ASSERT_EQ(b_sessions["sessions"].size(), 1u);
  EXPECT_EQ(b_sessions["sessions"][0]["id"].asString(), a_id);
  EXPECT_EQ(b_sessions["sessions"][0]["msg_id"].asString(), sent[2]);
  EXPECT_EQ(b_sessions["unread"].asInt(), 3);
  EXPECT_EQ(b.Ask("history " + a_id + " 10", "history")["msgs"].size(), 3u);

  // B reads: A's log shows every one read by the peer (7).
  EXPECT_EQ(b.Ask("receipt " + a_id, "receipt_sent")["code"].asInt(), 200);
  const Json::Value status = a.WaitFor("status");
  ASSERT_EQ(status["results"].size(), 1u) << a.Transcript();
  EXPECT_EQ(status["results"][0]["status"].asInt(), 7);
  EXPECT_EQ(status["results"][0]["talk_id"].asString(), b_id);
  EXPECT_EQ(status["results"][0]["time"].asInt64(), times[2]);
  const Json::Value log = a.Ask("history " + b_id + " 10", "history");
  ASSERT_EQ(log["msgs"].size(), 3u);
  EXPECT_EQ(Ids(log["msgs"]), (std::vector<std::string>{sent[2], sent[1], sent[0]})) << "newest first";
  for (const auto& m : log["msgs"]) EXPECT_EQ(m["status"].asInt(), 7);
  const Json::Value a_sessions = a.Ask("sessions", "sessions");
  ASSERT_EQ(a_sessions["sessions"].size(), 1u);
  EXPECT_EQ(a_sessions["sessions"][0]["id"].asString(), b_id);
  EXPECT_EQ(a_sessions["unread"].asInt(), 0);
}

TEST_F(ImPeerTest, OfflineMessagesComeOnceAtTheLoginToTheOtherClientAndRoamIntoAFreshFolder) {
  ImPeer a, a_web("", "16"), b;
  const std::string a_id = a.LogIn("13800000008");
  ASSERT_EQ(a_web.LogIn("13800000008"), a_id) << a_web.Transcript();
  // B's account, asked without logging in: its token is the IM account.
  ImPeer probe;
  const std::string b_id = probe.LogIn("13800000009");
  ASSERT_TRUE(probe.LogOut());
  ASSERT_FALSE(b_id.empty());

  const Json::Value burst = a.Ask("burst " + b_id + " 25", "burst");
  std::vector<std::string> sent;
  for (const auto& id : burst["ids"]) sent.push_back(id.asString());
  ASSERT_EQ(sent.size(), 25u);
  const auto other = a_web.Messages("receive", 25);
  EXPECT_EQ(Ids(other), sent) << "A's other client hears of each, in order";
  for (const auto& m : other) EXPECT_EQ(m["feature"].asInt(), 3);
  for (size_t i = 0; i < sent.size(); ++i) ASSERT_EQ(a.WaitFor("ack")["code"].asInt(), 200);

  ASSERT_EQ(b.LogIn("13800000009"), b_id);
  const auto offline = b.Messages("batch", 25);
  EXPECT_EQ(Ids(offline), sent) << "once each, in order";
  for (const auto& m : offline) EXPECT_EQ(m["feature"].asInt(), 1);
  const Json::Value sessions = b.AskUntil("sessions", "sessions", [](const Json::Value& s) { return s["badge"].asInt() == 25; });
  EXPECT_EQ(sessions["unread"].asInt(), 25);
  EXPECT_EQ(sessions["badge"].asInt(), 25) << "the lobby's badge";
  const Json::Value page1 = b.Ask("history " + a_id + " 20", "history");
  ASSERT_EQ(page1["msgs"].size(), 20u);
  EXPECT_EQ(page1["msgs"][0]["id"].asString(), sent[24]);
  const Json::Value page2 =
      b.Ask("history " + a_id + " 20 " + std::to_string(page1["msgs"][19]["time"].asInt64()), "history");
  ASSERT_EQ(page2["msgs"].size(), 5u);
  EXPECT_EQ(page2["msgs"][4]["id"].asString(), sent[0]);
  ASSERT_TRUE(b.LogOut());

  // The same folder again: nothing comes twice (a live message comes after the login's sync).
  ImPeer b_again(b.home());
  ASSERT_EQ(b_again.LogIn("13800000009"), b_id);
  a.Send("send " + b_id + " text after");
  EXPECT_EQ(b_again.WaitFor("receive")["body"].asString(), "after");
  EXPECT_FALSE(b_again.Saw("batch")) << b_again.Transcript();
  ASSERT_TRUE(b_again.LogOut());

  // A fresh folder: all 26 roam in, read.
  ImPeer b_fresh;
  ASSERT_EQ(b_fresh.LogIn("13800000009"), b_id);
  const auto roamed = b_fresh.Messages("batch", 26);
  ASSERT_EQ(roamed.size(), 26u);
  for (const auto& m : roamed) EXPECT_EQ(m["feature"].asInt(), 2);
  EXPECT_EQ(b_fresh.Ask("sessions", "sessions")["unread"].asInt(), 0);
}

TEST_F(ImPeerTest, ABlackListRefusesUntilAFollowLiftsItAndFollowsBothWaysMakeFriends) {
  ImPeer a, b;
  const std::string a_id = a.LogIn("13800000010");
  const std::string b_id = b.LogIn("13800000011");
  ASSERT_FALSE(a_id.empty() || b_id.empty());
  ASSERT_EQ(service_->Ctl({"black", "13800000011", "13800000010", "1"}), 0);
  ASSERT_TRUE(b.AskUntil("relation " + a_id, "relation", [](const Json::Value& r) { return r["black"].asBool(); })["black"].asBool());
  const std::string refused = a.Ask("send " + b_id + " text let me in", "sent")["id"].asString();
  const Json::Value ack = a.WaitFor("ack");
  EXPECT_EQ(ack["id"].asString(), refused);
  EXPECT_EQ(ack["code"].asInt(), 7101);
  EXPECT_EQ(a.Ask("history " + b_id + " 5", "history")["msgs"][0]["status"].asInt(), 10);

  // B follows A, lifting his black flag ("isCancelBlack"); A's next message arrives, and is
  // the first B ever gets.
  EXPECT_TRUE(b.Ask("follow " + a_id, "follow_reply")["ok"].asBool());
  EXPECT_FALSE(b.AskUntil("relation " + a_id, "relation", [](const Json::Value& r) { return !r["black"].asBool(); })["black"].asBool());
  const std::string allowed = a.Ask("send " + b_id + " text thanks", "sent")["id"].asString();
  EXPECT_EQ(a.WaitFor("ack")["code"].asInt(), 200);
  EXPECT_EQ(b.WaitFor("receive")["id"].asString(), allowed);
  EXPECT_EQ(b.Ask("history " + a_id + " 10", "history")["msgs"].size(), 1u) << "the refused one was kept nowhere";

  // Mute, and friends by following back.
  ASSERT_EQ(service_->Ctl({"mute", "13800000011", "13800000010", "1"}), 0);
  EXPECT_TRUE(b.AskUntil("relation " + a_id, "relation", [](const Json::Value& r) { return r["mute"].asBool(); })["mute"].asBool());
  EXPECT_FALSE(b.Ask("relation " + a_id, "relation")["friend"].asBool()) << "one way is no friendship";
  EXPECT_TRUE(a.Ask("follow " + b_id, "follow_reply")["ok"].asBool());
  EXPECT_TRUE(b.AskUntil("relation " + a_id, "relation", [](const Json::Value& r) { return r["friend"].asBool(); })["friend"].asBool());
  EXPECT_TRUE(a.AskUntil("relation " + b_id, "relation", [](const Json::Value& r) { return r["friend"].asBool(); })["friend"].asBool());
  EXPECT_TRUE(b.Ask("unfollow " + a_id, "follow_reply")["ok"].asBool());
  EXPECT_FALSE(a.AskUntil("relation " + b_id, "relation", [](const Json::Value& r) { return !r["friend"].asBool(); })["friend"].asBool());
}

TEST_F(ImPeerTest, ALinkCutUnderFiveHundredSendsDeliversEachOnceInOrder) {
  ImPeer a, b;
  // What is under test is each message once and in order, not the SDK's 10 s for an
  // acknowledgement: a slow machine (the sanitizer build under load) took longer to get the
  // last of 500 through the relogin, and they failed with 408.
  a.SetEnv("TALVO_IM_DEBUG_SEND_TIMEOUT_MS", "60000");
  const std::string b_id = b.LogIn("13800000013");
  const std::string a_id = a.LogIn("13800000012");
  ASSERT_FALSE(a_id.empty() || b_id.empty());
  a.Send("burst " + b_id + " 250");
  ASSERT_EQ(service_->Ctl({"cut", "13800000012"}), 0);
  a.Send("burst " + b_id + " 250");
  std::vector<std::string> sent;
  for (int i = 0; i < 2; ++i) {
    const Json::Value burst = a.WaitFor("burst");
    for (const auto& id : burst["ids"]) sent.push_back(id.asString());
  }
  ASSERT_EQ(sent.size(), 500u) << a.Transcript().substr(0, 3000);
  std::set<std::string> acked;
  for (int i = 0; i < 500; ++i) {
    const Json::Value ack = a.WaitFor("ack", seconds(60));
    ASSERT_EQ(ack["code"].asInt(), 200) << i << a.Transcript().substr(0, 2000);
    acked.insert(ack["id"].asString());
  }
  EXPECT_EQ(acked.size(), 500u);
  const auto got = b.Messages("receive", 500);
  EXPECT_EQ(Ids(got), sent) << "each once, in order";
  // A later message comes next: nothing of the burst came twice.
  const std::string last = a.Ask("send " + b_id + " text done", "sent")["id"].asString();
  EXPECT_EQ(b.WaitFor("receive")["id"].asString(), last);
  EXPECT_TRUE(a.Saw("disconnect")) << "the link was cut";
}

TEST_F(ImPeerTest, ForcePushRowsSurviveTheProgramsLoginsAndLogouts) {
  ImPeer probe;
  const std::string account = probe.LogIn("13800000014");
  ASSERT_FALSE(account.empty());
  ASSERT_TRUE(probe.LogOut());
  const std::string folder = probe.home() + "/data/ZiDedaVevu/" + account + "/";
  const std::string key = Md5Hex(account);
  const nim_comp::UserDB::RowMap rows = {
      {"peer-1", R"([{"id":"1","msg_body":"@新来的 看这里","uuid":"u-1"}])"},
      {"peer-2", R"([{"id":"2","msg_body":"b","uuid":"u-2"},{"id":"3","msg_body":"c","uuid":"u-3"}])"},
  };
  {
    nim_comp::UserDB seed(folder + "msg_extend.db", key);
    ASSERT_TRUE(seed.IsLoaded());
    ASSERT_TRUE(seed.ReplaceForcePushData(rows));
  }
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ImPeer peer(probe.home());
    ASSERT_EQ(peer.LogIn("13800000014"), account);
    EXPECT_EQ(peer.Ask("forcepush", "forcepush")["sessions"].asInt(), 2) << "loaded at the login";
    ASSERT_TRUE(peer.LogOut());
    nim_comp::UserDB::RowMap saved;
    nim_comp::UserDB(folder + "msg_extend.db", key).QueryAllForcePushData(saved);
    EXPECT_EQ(saved, rows) << "saved on the logout road";
  }
}

// The service goes away while a message waits for its answer: once the relogins give up the send
// fails with 408 and is kept as failed (5); a card query without a link completes and leaves
// nothing pending.
TEST(ImPeerServiceGoneTest, ASendAndACardQueryEndWhenTheServiceIsGone) {
  ServiceFixture service;
  ASSERT_TRUE(service.Start()) << service.error();
  service.ExportClientEnvironment();
  ImPeer a, b;
  const std::string b_id = b.LogIn("13800000007");
  ASSERT_TRUE(b.LogOut());
  const std::string a_id = a.LogIn("13800000006");
  ASSERT_FALSE(a_id.empty() || b_id.empty());
  ASSERT_EQ(service.Stop(), 0);
  ASSERT_FALSE(a.WaitFor("disconnect").isNull());
  const std::string id = a.Ask("send " + b_id + " text into the void", "sent")["id"].asString();
  const Json::Value ack = a.WaitFor("ack", seconds(12));
  EXPECT_EQ(ack["id"].asString(), id);
  EXPECT_EQ(ack["code"].asInt(), 408) << a.Transcript();
  const Json::Value log = a.Ask("history " + b_id + " 5", "history");
  ASSERT_EQ(log["msgs"].size(), 1u);
  EXPECT_EQ(log["msgs"][0]["status"].asInt(), 5);

  const Json::Value card = a.Ask("card " + b_id, "card");
  EXPECT_FALSE(card["known"].asBool());
  EXPECT_EQ(card["name"].asString(), b_id) << "the placeholder";
  EXPECT_EQ(a.AskUntil("pending", "pending", [](const Json::Value& p) { return p["count"].asInt() == 0; })["count"].asInt(), 0);
}

}  // namespace
}  // namespace talvo_test
