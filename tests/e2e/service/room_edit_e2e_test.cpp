// Making and editing a room over HTTPS: the templates each account is offered (open, closed,
// none), the create's title limits, the owner's notice update and its limits, the password's
// form, who may change what, and a service log that never holds a room password.
#include <string>

#include <gtest/gtest.h>

#include "e2e/service/service_suite.h"
#include "file_util.h"

namespace talvo_test {
namespace room_edit_e2e {

namespace p = talvo::service::protocol;

const std::string kHost(p::kContentHost);
constexpr char kOwnRoom[] = "100001";  // owned by 13800000001, 13800000003 its admin

std::string Code(const HttpResult& r) { return r.json.get("code", "").asString(); }
std::string Msg(const HttpResult& r) { return r.json.get("msg", "").asString(); }

// The piece may be a character of several bytes. "房" takes three in UTF-8, so 40 of them are 120
// bytes, which lets the tests show that limits count characters and not bytes.
std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Wraps the room requests so that a test names only what varies. Notice and Password act on
// kOwnRoom unless told otherwise, and ReadNotice reads that room back.
class RoomEditE2e : public ServiceSuite {
 protected:
  std::string Login(const std::string& mobile) {
    auto r = PasswordLoginRaw(mobile);
    EXPECT_EQ(Code(r), "8000") << r.body;
    return r.json["result"]["token"].asString();
  }
  // Takes the parameters by value, so adding the token leaves the caller's copy alone. A null
  // Json::Value becomes an object on that assignment, which is why Templates can pass an empty
  // one.
  HttpResult Post(std::string_view path, Json::Value params, const std::string& token) {
    params["token"] = token;
    return client_->Post(kHost, std::string(path), params);
  }
  HttpResult Templates(const std::string& token) { return Post(p::kPathTemplateList, Json::Value(), token); }
  HttpResult Create(const std::string& token, const std::string& title, const std::string& templet) {
    Json::Value params(Json::objectValue);
    params["room_title"] = title;
    params["templet"] = templet;
    return Post(p::kPathCreateRoom, params, token);
  }
  HttpResult Notice(const std::string& token, const std::string& title, const std::string& content,
                    const std::string& welcome, const std::string& room = kOwnRoom) {
    Json::Value params(Json::objectValue);
    params["roomId"] = room;
    params["roomTitle"] = title;
    params["content"] = content;
    params["welcomeMessage"] = welcome;
    return Post(p::kPathUpdateNotice, params, token);
  }
  HttpResult Password(const std::string& token, const std::string& password, const std::string& room = kOwnRoom) {
    Json::Value params(Json::objectValue);
    params["roomId"] = room;
    params["password"] = password;
    return Post(p::kPathRoomPassword, params, token);
  }
  HttpResult ReadNotice(const std::string& token) {
    Json::Value params(Json::objectValue);
    params["ruzeRazoId"] = kOwnRoom;
    return Post(p::kPathRoomNotice, params, token);
  }
  // "name:isActive" of each offered template, in the service's order.
  static std::string Offer(const HttpResult& r) {
    std::string offer;
    for (const auto& t : r.json["result"]["templet"]) {
      // One part is name, number and open flag, such as "派单:1:1", followed by a space; hence the
      // expected strings end in a space.
      offer += t["templetName"].asString() + ":" + t["templet"].asString() + ":" + t["isActive"].asString() + " ";
    }
    return offer;
  }
};

TEST_F(RoomEditE2e, EachAccountIsOfferedItsOwnTemplatesOpenOrClosed) {
  // Comparing one joined string checks the order of the templates along with their flags. Here
  // template 2 is offered but closed.
  const auto a = Templates(Login("13800000003"));
  ASSERT_EQ(Code(a), "8000") << a.body;
  EXPECT_EQ(Offer(a), "派单:1:1 相亲:2:0 交友:3:1 电台:4:1 ");
  EXPECT_EQ(a.json["result"]["tag"].size(), 4u);
  EXPECT_TRUE(a.json["result"]["title"].isArray());

  // Closed and not offered differ in the list: template 1 is there with flag 0, while template 4
  // is absent. The create test uses this account for both cases.
  EXPECT_EQ(Offer(Templates(Login("13700000101"))), "派单:1:0 相亲:2:1 交友:3:1 ");
  const auto none = Templates(Login("13700000102"));
  ASSERT_EQ(Code(none), "8000") << none.body;
  // An account without templates gets an empty array. The type is checked on its own because a
  // missing member would also have size 0.
  EXPECT_TRUE(none.json["result"]["templet"].isArray());
  EXPECT_EQ(none.json["result"]["templet"].size(), 0u);
  EXPECT_EQ(Offer(Templates(Login("13800000001"))), "派单:1:1 相亲:2:1 交友:3:1 电台:4:1 ");

  EXPECT_EQ(Code(Templates("not-a-session")), std::string(p::kCodeTokenInvalid));
}

TEST_F(RoomEditE2e, ACreateNeedsATitleOfOneToFortyCharactersAndAnOpenedTemplate) {
  const std::string token = Login("13800000003");
  struct Case {
    std::string title;
    std::string templet;
    std::string msg;  // "" accepted
  };
  // A title of blanks counts as none. Forty-one characters are too many whether they take 41 bytes
  // or 123, while 40 of "房", 120 bytes, pass. Template 5 does not exist and template 2 is closed
  // to this account, and the two get different messages.
  const Case cases[] = {
      {"", "3", std::string(p::kMsgNoRoomTitle)},
      {"   ", "3", std::string(p::kMsgNoRoomTitle)},
      {Repeat("房", 41), "3", std::string(p::kMsgRoomTitleTooLong)},
      {Repeat("a", 41), "3", std::string(p::kMsgRoomTitleTooLong)},
      {"声优房", "5", std::string(p::kMsgBadTemplate)},
      {"相亲房", "2", std::string(p::kMsgTemplateClosed)},  // closed to him
      {Repeat("房", 40), "3", ""},
  };
  for (const auto& c : cases) {
    const auto r = Create(token, c.title, c.templet);
    if (c.msg.empty()) {
      ASSERT_EQ(Code(r), "8000") << r.body;
      EXPECT_EQ(r.json["result"]["room_title"].asString(), c.title);
    } else {
      EXPECT_EQ(Msg(r), c.msg) << c.title;
    }
  }
  // Closed or not offered to the account: refused, no room made.
  const std::string other = Login("13700000101");
  // Template 1 is closed to this account and template 4 was never offered to it, yet both are
  // answered as closed.
  for (const char* templet : {"1", "4"}) {
    const auto r = Create(other, "我的房间", templet);
    EXPECT_EQ(Msg(r), std::string(p::kMsgTemplateClosed)) << templet << " " << r.body;
    EXPECT_FALSE(r.json["result"].isMember("room_id")) << r.body;
  }
  // The same title from the same account is accepted with an open template, so the refusals above
  // were about the template.
  EXPECT_EQ(Code(Create(other, "我的房间", "3")), "8000");
}

TEST_F(RoomEditE2e, TheOwnerUpdatesTheNoticeWithinItsLimitsAndNobodyElseMay) {
  const std::string owner = Login("13800000001");
  const std::string admin = Login("13800000003");
  struct Case {
    std::string title;
    std::string content;
    std::string welcome;
    std::string msg;
  };
  // One limit is broken at a time, with the other fields valid, so the message can come from that
  // field only. Notice and welcome share one message and the same 300-character limit.
  const Case refused[] = {
      {"", "c", "w", std::string(p::kMsgNoRoomTitle)},
      {" ", "c", "w", std::string(p::kMsgNoRoomTitle)},
      {Repeat("题", 41), "c", "w", std::string(p::kMsgRoomTitleTooLong)},
      {"t", Repeat("公", 301), "w", std::string(p::kMsgNoticeTooLong)},
      {"t", "c", Repeat("欢", 301), std::string(p::kMsgNoticeTooLong)},
  };
  for (const auto& c : refused) EXPECT_EQ(Msg(Notice(owner, c.title, c.content, c.welcome)), c.msg) << c.title;
  // Being an admin is not enough for the notice, although the same account may set the room's
  // password in the next test.
  EXPECT_EQ(Msg(Notice(admin, "新标题", "c", "w")), std::string(p::kMsgNotOwner));
  EXPECT_EQ(Msg(Notice(owner, "新标题", "c", "w", "999999")), std::string(p::kMsgRoomNotFound));

  // All three fields at their exact maximum together. Reading them back as the admin would show
  // any cut, and shows that an admin may read what he may not change.
  const auto ok = Notice(owner, Repeat("题", 40), Repeat("公", 300), Repeat("欢", 300));
  ASSERT_EQ(Code(ok), "8000") << ok.body;
  const auto read = ReadNotice(admin);
  EXPECT_EQ(read.json["result"]["title"].asString(), Repeat("题", 40));
  EXPECT_EQ(read.json["result"]["content"].asString(), Repeat("公", 300));
  EXPECT_EQ(read.json["result"]["welcomeMessage"].asString(), Repeat("欢", 300));
  // An empty notice and welcome are accepted; only the title is required. This also takes the
  // 40-character title off a room that other tests use.
  ASSERT_EQ(Code(Notice(owner, "小鹿的派单厅", "", "")), "8000");
}

TEST_F(RoomEditE2e, APasswordIsNoneOrFourDigitsSetByTheOwnerOrAnAdminAndNeverLogged) {
  const std::string owner = Login("13800000001");
  const std::string admin = Login("13800000003");
  const std::string other = Login("13800000006");
  // The hard ones have four characters: " 123" starts with a space, and "１２３４" is made of
  // full-width digits, which are not ASCII digits.
  for (const std::string bad : {"12a4", "123", "12345", " 123", "１２３４", "abcd"}) {
    const auto r = Password(owner, bad);
    EXPECT_EQ(Msg(r), std::string(p::kMsgBadRoomPassword)) << bad;
  }
  EXPECT_EQ(Msg(Password(other, "4321")), std::string(p::kMsgNotOwnerOrAdmin));
  // Two different passwords, one from the admin and one from the owner, so the log search covers
  // both callers. The empty one then removes the password and leaves the room open again.
  ASSERT_EQ(Code(Password(admin, "7531")), "8000");
  ASSERT_EQ(Code(Password(owner, "8642")), "8000");
  ASSERT_EQ(Code(Password(owner, "")), "8000");

  // Its request log (stderr) and its event log (stdout).
  const std::string requests = ReadFile(service_->data_dir() / "stderr.log");
  // Proves that the password requests reached this log; without it, finding no password there
  // would mean nothing.
  ASSERT_NE(requests.find(std::string(p::kPathRoomPassword)), std::string::npos);
  for (const std::string& text : {requests, service_->Output()}) {
    EXPECT_EQ(text.find("8642"), std::string::npos) << text;
    EXPECT_EQ(text.find("7531"), std::string::npos) << text;
  }
}

}  // namespace room_edit_e2e
}  // namespace talvo_test
