// The IM link's settings and where its target comes from.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/nim/sdk/config/link_config.h"
#include "platform/nim/sdk/link/link_target.h"
#include "platform/wslink/websocket_link.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/core/error.hpp>
#include "scoped_env.h"
#include "scoped_temp_dir.h"

namespace {

using nim_sdk::LinkConfig;
using nim_sdk::LoadLinkConfig;
using nim_sdk::ServiceConfig;

// Fixture for the tests of LoadLinkConfig. Each test gets its own directory as the configuration
// source and starts with no service.conf in it until WriteConf makes one.
class LinkConfigTest : public testing::Test {
 protected:
  // Takes hold of every variable listed in kLinkSettings before a test body runs. A variable wins
  // over service.conf, so one set in the developer's shell would otherwise change the expected
  // numbers. The guards live as long as the fixture; a ScopedEnv made inside a test is a local and
  // ends before them.
  LinkConfigTest() {
    for (const auto& setting : nim_sdk::kLinkSettings) {
      cleared_.push_back(std::make_unique<ScopedEnv>(setting.env, nullptr));
    }
  }
  // Replaces the whole file on each call. The stream is a temporary, so it is flushed and closed
  // at the end of the statement, before any LoadLinkConfig reads the file.
  void WriteConf(const std::string& text) {
    std::ofstream(dir_.path() + "service.conf", std::ios::binary) << text;
  }

  ScopedTempDir dir_;
  std::vector<std::unique_ptr<ScopedEnv>> cleared_;
};

TEST_F(LinkConfigTest, DefaultsWithoutConfiguration) {
  const LinkConfig config = LoadLinkConfig(dir_.path());
  EXPECT_EQ(config, LinkConfig{});
  // The numbers are spelled out as well, because the comparison with LinkConfig{} would still pass
  // if a default were changed by mistake.
  EXPECT_EQ(config.heartbeat_timeout_ms, 15000) << "a silent service is noticed within 15 s";
  EXPECT_EQ(config.logout_timeout_ms, 3000);
  EXPECT_EQ(config.relogin_backoff_ms, 1000);
  EXPECT_EQ(config.client_type, 4);
  EXPECT_EQ(config.send_timeout_ms, 10000);
}

TEST_F(LinkConfigTest, ANumberPastSigned64BitsInServiceConfIsNoSetting) {
  // The first value is 2^63, one past the signed 64-bit range, and the last is 2^31, one past the
  // signed 32-bit range. Each must be dropped as if absent, not wrapped or cut to a smaller
  // number.
  for (const char* huge : {"9223372036854775808", "18446744073709551615", "1e19", "1e300",
                           "-9223372036854775809", "2147483648"}) {
    std::string text = "{";
    // Gives every setting the same bad value in one object. The text starts as "{" with size 1, so
    // the first entry gets no comma and each later one does.
    for (const auto& setting : nim_sdk::kLinkSettings)
      text += std::string(text.size() > 1 ? ", " : "") + "\"" + setting.conf_key + "\": " + huge;
    WriteConf(text + "}");
    EXPECT_EQ(LoadLinkConfig(dir_.path()), LinkConfig{}) << huge;
  }
}

TEST_F(LinkConfigTest, EachSettingComesFromItsVariableElseFromServiceConf) {
  // Nearly every setting has a number of its own, so a key read into the wrong field shows up in
  // the comparison.
  WriteConf(R"({"address": "127.0.0.1:1", "im_debug_connect_timeout_ms": 11,
                "im_debug_answer_timeout_ms": 12, "im_debug_logout_timeout_ms": 13,
                "im_debug_heartbeat_ms": 14, "im_debug_heartbeat_timeout_ms": 15,
                "im_debug_relogin_backoff_ms": 16, "im_debug_client_type": 1,
                "im_debug_send_timeout_ms": 17})");
  // The braces fill LinkConfig by position, so this line and the next comparison depend on the
  // order of its fields: connect, answer, logout, heartbeat, heartbeat timeout, backoff, client
  // type, send.
  EXPECT_EQ(LoadLinkConfig(dir_.path()), (LinkConfig{11, 12, 13, 14, 15, 16, 1, 17}));

  ScopedEnv backoff("TALVO_IM_DEBUG_RELOGIN_BACKOFF_MS", "77");
  ScopedEnv heartbeat("TALVO_IM_DEBUG_HEARTBEAT_MS", "5");
  ScopedEnv send("TALVO_IM_DEBUG_SEND_TIMEOUT_MS", "60000");
  // Just the three overridden places change: 14 to 5, 16 to 77 and 17 to 60000. The others still
  // come from service.conf.
  EXPECT_EQ(LoadLinkConfig(dir_.path()), (LinkConfig{11, 12, 13, 5, 15, 77, 1, 60000}));
}

TEST_F(LinkConfigTest, ValuesThatAreNoPositiveWholeNumberKeepTheDefault) {
  for (const char* value : {"0", "-5", "1.5", "\"300\"", "null", "99999999999"}) {
    WriteConf(std::string(R"({"im_debug_answer_timeout_ms": )") + value + "}");
    EXPECT_EQ(LoadLinkConfig(dir_.path()).answer_timeout_ms, 10000) << value;
  }
  // service.conf still holds 99999999999 from the loop above. That is refused too, so a refused
  // variable leads to the default whether or not the file is asked next.
  for (const char* value : {"0", "-5", "1.5", "abc", "", "99999999999"}) {
    ScopedEnv env("TALVO_IM_DEBUG_ANSWER_TIMEOUT_MS", value);
    EXPECT_EQ(LoadLinkConfig(dir_.path()).answer_timeout_ms, 10000) << value;
  }
  WriteConf("not json");
  EXPECT_EQ(LoadLinkConfig(dir_.path()), LinkConfig{});
}

TEST(LinkTargetTest, TheLinkHostGoesToTheConfiguredAddress) {
  const auto plain = nim_sdk::MakeLinkTarget(ServiceConfig{});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->connect_host, "im.talvo.example");
  EXPECT_EQ(plain->connect_port, "443");
  EXPECT_EQ(plain->server_name, "im.talvo.example");
  EXPECT_EQ(plain->path, "/im/v1/link");

  struct Case {
    const char* address;
    const char* host;  // null: unusable
    const char* port;
  };
  // A usable address needs a host and a port from 1 to 65535 made of digits alone. The brackets of
  // an IPv6 address are taken off for the connection. A name that cannot resolve still gives a
  // target, since only the form is judged here.
  const Case cases[] = {
      {"127.0.0.1:4433", "127.0.0.1", "4433"},
      {"localhost:1", "localhost", "1"},
      {"[::1]:4433", "::1", "4433"},
      {"no-such-host.invalid:443", "no-such-host.invalid", "443"},
      {"127.0.0.1", nullptr, nullptr},
      {"127.0.0.1:", nullptr, nullptr},
      {":4433", nullptr, nullptr},
      {"127.0.0.1:0", nullptr, nullptr},
      {"127.0.0.1:65536", nullptr, nullptr},
      {"127.0.0.1:44x", nullptr, nullptr},
      {"[::1]4433", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const auto target = nim_sdk::MakeLinkTarget(ServiceConfig{c.address, "/ca.pem"});
    if (!c.host) {
      EXPECT_FALSE(target) << c.address;
      continue;
    }
    ASSERT_TRUE(target) << c.address;
    EXPECT_EQ(target->connect_host, c.host);
    EXPECT_EQ(target->connect_port, c.port);
    // The configured address changes where the connection goes, not the name the server must
    // prove.
    EXPECT_EQ(target->server_name, "im.talvo.example")
        << "the certificate is checked for the link host";
    EXPECT_EQ(target->ca_file, "/ca.pem");
  }
}

TEST(LinkFailureTest, EachWayAConnectFailsHasItsCode) {
  namespace error = boost::asio::error;
  struct Case {
    boost::system::error_code error;
    int code;
  };
  // The codes fall into three groups: 10010 when the network or host cannot be reached, 415 when
  // the peer refuses or cuts the connection, 408 when time runs out. The enumerators come from
  // several error categories and convert to error_code, so one table can hold them all.
  const Case cases[] = {
      {error::network_unreachable, 10010},
      {error::host_unreachable, 10010},
      {error::network_down, 10010},
      {error::connection_refused, 415},
      {error::connection_reset, 415},
      {error::eof, 415},
      {boost::asio::ssl::error::stream_truncated, 415},
      {error::timed_out, 408},
      {boost::beast::error::timeout, 408},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wslink::ConnectFailureCode(c.error), c.code) << c.error.message();
  }
}

}  // namespace
