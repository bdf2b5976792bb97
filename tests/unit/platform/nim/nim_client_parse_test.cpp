// The wrapper's reading of the SDK's client results: every field, and defaults where the text
// holds something else.
#include <gtest/gtest.h>

#include "platform/nim/wrapper/nim_client.h"

namespace {

// Gives every field a value that differs from its default, so a field that is not read fails the
// test.
TEST(NimClientParseTest, LoginResultWithItsOtherClients) {
  const nim::LoginRes res = nim::Client::ParseLoginRes(
      R"({"err_code":200,"relogin":true,"login_step":3,"retrying":false,"other_clients":[
          {"app_account":"acc","client_type":1,"client_os":"Android 14","device_id":"phone",
           "mac_address":"aa:bb","login_time":1700000000}]})");
  EXPECT_EQ(res.res_code_, 200);
  EXPECT_TRUE(res.relogin_);
  EXPECT_EQ(res.login_step_, 3);
  EXPECT_FALSE(res.retrying_);
  ASSERT_EQ(res.other_clients_.size(), 1u);
  const nim::OtherClientPres& client = res.other_clients_.front();
  EXPECT_EQ(client.app_account_, "acc");
  EXPECT_EQ(client.client_type_, 1);
  EXPECT_EQ(client.client_os_, "Android 14");
  EXPECT_EQ(client.device_id_, "phone");
  EXPECT_EQ(client.mac_address_, "aa:bb");
  EXPECT_EQ(client.login_time_, 1700000000);
}

TEST(NimClientParseTest, WhatIsMissingOrOfAnotherTypeKeepsItsDefault) {
  // The first four inputs hold no fields at all. The last has each key with the wrong type, and
  // nothing is converted: "200" is not taken as a number nor 1 as true.
  for (const char* text : {"", "not json", "[1]", "{}",
                           R"({"err_code":"200","relogin":1,"login_step":"3","retrying":"no",
                               "other_clients":{"a":1}})"}) {
    const nim::LoginRes res = nim::Client::ParseLoginRes(text);
    EXPECT_EQ(res.res_code_, 0) << text;
    EXPECT_FALSE(res.relogin_) << text;
    EXPECT_EQ(res.login_step_, 0) << text;
    // This default is true, unlike the other flag's, so a result that cannot be read counts as
    // still retrying.
    EXPECT_TRUE(res.retrying_) << text;
    EXPECT_TRUE(res.other_clients_.empty()) << text;
  }
  // The 5 is dropped, but the object beside it is kept even though its client_type is text; just
  // that field falls back to 0.
  const nim::LoginRes odd =
      nim::Client::ParseLoginRes(R"({"other_clients":[5,{"client_type":"4"}]})");
  ASSERT_EQ(odd.other_clients_.size(), 1u) << "a client that is no object is passed over";
  EXPECT_EQ(odd.other_clients_.front().client_type_, 0);
}

TEST(NimClientParseTest, TheNotices) {
  EXPECT_EQ(nim::Client::ParseLogoutRes(R"({"err_code":408})"), 408);
  // Unreadable text gives 0 and not an error, so the caller cannot tell it from a result that
  // carries code 0.
  EXPECT_EQ(nim::Client::ParseLogoutRes("garbage"), 0);

  const nim::KickoutRes kick = nim::Client::ParseKickoutRes(R"({"client_type":4,"reason":1})");
  EXPECT_EQ(kick.client_type_, 4);
  EXPECT_EQ(kick.kick_reason_, 1);

  const nim::MultiSpotLoginRes multi = nim::Client::ParseMultiSpotLoginRes(
      R"({"notify_type":3,"other_clients":[{"device_id":"d"}]})");
  EXPECT_EQ(multi.notify_type_, 3);
  ASSERT_EQ(multi.other_clients_.size(), 1u);
  EXPECT_EQ(multi.other_clients_.front().device_id_, "d");

  const nim::KickOtherRes other =
      nim::Client::ParseKickOtherRes(R"({"err_code":200,"device_ids":["a",7,"b"]})");
  EXPECT_EQ(other.res_code_, 200);
  // The 7 is no string and is left out without ending the list; the ids around it keep their
  // order.
  EXPECT_EQ(other.device_ids_, (std::list<std::string>{"a", "b"}));
}

}  // namespace
