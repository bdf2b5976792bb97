// The P2PExtension's readers: which names a message may carry for the local user's own
// messages and for received ones (empty or missing ones allowed, mistyped ones not), the text body of a session, the
// sender's part built from the account, and the session a message belongs to.
#include <gtest/gtest.h>
#include <json/json.h>

#include <sstream>
#include <string>

#include "im/im_account.h"
#include "im/richtext/message_text.h"
#include "im/session/p2p_extension.h"
#include "im/session/session_manager.h"
#include "login/context/app_context.h"
#include "unit/im/session_test_accounts.h"

namespace {

using im_session_test::kSelf;
using im_session_test::kPeer;

// The readers tell own messages from received ones by the current account, so it is fixed to kSelf
// here. The source is set through a free function and would outlast the test, which is why
// TearDown takes it away again.
class P2PExtensionTest : public testing::Test {
 protected:
  void SetUp() override { nim_comp::SetImAccountSource([] { return std::string(kSelf); }); }
  void TearDown() override { nim_comp::SetImAccountSource(nullptr); }
};

// Puts the extension into server_ext_, where the readers look for it. The session type keeps its
// default, which the session test below relies on for its one-to-one cases.
nim::IMMessage Message(const std::string& from, const std::string& to, const Json::Value& ext) {
  nim::IMMessage msg;
  msg.sender_accid_ = from;
  msg.receiver_accid_ = to;
  msg.msg_setting_.server_ext_ = ext;
  return msg;
}

// The stream operator of JsonCpp throws on malformed text, so this is for well-formed JSON; the
// empty string must not come here.
Json::Value Parse(const char* text) {
  Json::Value value;
  std::istringstream(text) >> value;
  return value;
}

// The side that counts is the one describing the other person: name and avatar in a received
// message, nameTo and avatarTo in an own one. On that side a missing or empty value passes, but a
// value of another type does not, and a JSON null counts as present with the wrong type. The
// extension itself must be an object; a string that contains JSON is still a string.
TEST_F(P2PExtensionTest, AnObjectIsValidUnlessTheNamesForThePeerAreNoStrings) {
  struct Case {
    const char* what;
    bool own;
    const char* ext;  // JSON; "" for no extension
    bool valid;
  } cases[] = {
      {"received with name and avatar", false, R"({"name":"Ann","avatar":"http://a/1.png"})", true},
      {"received with an empty avatar", false, R"({"name":"Ann","avatar":""})", true},
      {"received without an avatar", false, R"({"name":"Ann"})", true},
      {"received with an empty name", false, R"({"name":"","avatar":"x"})", true},
      {"received without a name", false, R"({"avatar":"x"})", true},
      {"received with only the To names", false, R"({"nameTo":"Bob","avatarTo":"y"})", true},
      {"received with an empty object", false, "{}", true},
      {"received with a name that is no string", false, R"({"name":7,"avatar":"x"})", false},
      {"received with an avatar that is no string", false, R"({"name":"Ann","avatar":null})", false},
      {"own with the To names", true, R"({"nameTo":"Bob","avatarTo":"y","name":"","avatar":""})", true},
      {"own with an empty avatarTo", true, R"({"nameTo":"Bob","avatarTo":""})", true},
      {"own with only name and avatar", true, R"({"name":"Ann","avatar":"x"})", true},
      {"own with a nameTo that is no string", true, R"({"nameTo":["Bob"],"avatarTo":"y"})", false},
      {"own with an avatarTo that is no string", true, R"({"nameTo":"Bob","avatarTo":5})", false},
      {"own with an empty nameTo", true, R"({"nameTo":"","avatarTo":"y"})", true},
      {"extension an array", false, R"([{"name":"Ann","avatar":"x"}])", false},
      {"extension a string", false, R"("{\"name\":\"Ann\",\"avatar\":\"x\"}")", false},
      {"no extension", false, "", false},
  };
  for (const Case& c : cases) {
    // "" becomes a null value, which differs from the empty object "{}": the first is refused, the
    // second is valid.
    const Json::Value ext = *c.ext ? Parse(c.ext) : Json::Value();
    const nim::IMMessage msg = c.own ? Message(kSelf, kPeer, ext) : Message(kPeer, kSelf, ext);
    EXPECT_EQ(IsValidP2PMessage(msg), c.valid) << c.what;
  }
  // The own test ignores ASCII case: the stored account is lower-cased.
  EXPECT_TRUE(IsValidP2PMessage(Message("SELFtoken0001", kPeer, Parse(R"({"nameTo":"B","avatarTo":""})"))));
}

// One extension carries both people, and the sender decides which pair is read: from kPeer it
// gives Ann, from kSelf it gives Bob.
TEST_F(P2PExtensionTest, PeerNamesComeFromTheSideThatFitsTheSender) {
  const Json::Value ext = Parse(R"({"name":"Ann","avatar":"a.png","nameTo":"Bob","avatarTo":"b.png"})");
  const P2PPeerNames received = GetP2PPeerNames(Message(kPeer, kSelf, ext));
  EXPECT_EQ(received.name, "Ann");
  EXPECT_EQ(received.avatar, "a.png");
  const P2PPeerNames own = GetP2PPeerNames(Message(kSelf, kPeer, ext));
  EXPECT_EQ(own.name, "Bob");
  EXPECT_EQ(own.avatar, "b.png");
  // The extension here is a JSON string. Looking up a key in it is an error in JsonCpp, so the
  // reader has to check the type first and return empty names.
  EXPECT_EQ(GetP2PPeerNames(Message(kPeer, kSelf, Json::Value("x"))).name, "");
}

// Both directions of a one-to-one chat must lead to the same session, so the id is whichever party
// is not the local user. In a team the receiver is the team itself, so its id is taken although
// the message was received.
TEST_F(P2PExtensionTest, TheSessionIsThePeerForOneToOneAndTheReceiverOtherwise) {
  nim::IMMessage msg = Message(kPeer, kSelf, {});
  EXPECT_EQ(nim_comp::SessionIdOf(msg), kPeer);
  msg = Message(kSelf, kPeer, {});
  EXPECT_EQ(nim_comp::SessionIdOf(msg), kPeer);
  msg = Message(kPeer, "6000001", {});
  msg.session_type_ = nim::kNIMSessionTypeTeam;
  EXPECT_EQ(nim_comp::SessionIdOf(msg), "6000001");
}

// `text` is both input and output: a text message overwrites it with the body converted from
// UTF-8, and the other kinds leave it alone. msg_content_ stays filled during the loop, so the
// type alone makes the difference.
TEST(P2PTextBody, OnlyATextMessageChangesTheText) {
  nim::SessionData data;
  data.msg_type_ = nim::kNIMMessageTypeText;
  data.msg_content_ = "你好 there";
  std::wstring text = L"before";
  GetP2PTextBody(data, text);
  EXPECT_EQ(text, L"你好 there");
  for (int type : {nim::kNIMMessageTypeCustom, nim::kNIMMessageTypeTips, nim::kNIMMessageTypeNotification}) {
    data.msg_type_ = type;
    text = L"before";
    GetP2PTextBody(data, text);
    EXPECT_EQ(text, L"before") << type;
  }
}

// The nickname is written under "name", and the two VIP keys appear as empty strings although
// nothing was set for them here. Six keys plus the nameTo already there make the size of 7.
TEST(MyUserExtension, TakesTheSixSenderKeysFromTheAccount) {
  AccountInfo account;
  account.token = "tok";
  account.avatar = "http://img/a.png";
  account.nickname = "安娜";
  account.gender = "2";
  AppContext::GetInstance()->SetAccountInfo(account);
  Json::Value ext(Json::objectValue);
  ext["nameTo"] = "Bob";
  BuildMyUserExtension(ext);
  EXPECT_EQ(ext["token"], "tok");
  EXPECT_EQ(ext["avatar"], "http://img/a.png");
  EXPECT_EQ(ext["name"], "安娜");
  EXPECT_EQ(ext["gender"], "2");
  EXPECT_EQ(ext["vipLevel"], "");
  EXPECT_EQ(ext["vipStatus"], "");
  EXPECT_EQ(ext["nameTo"], "Bob") << "the receiver's part is left as it was";
  EXPECT_EQ(ext.size(), 7u);
  // The account lives in a singleton, so it is emptied again for the tests that run later in this
  // process.
  AppContext::GetInstance()->SetAccountInfo(AccountInfo());
}

}  // namespace
