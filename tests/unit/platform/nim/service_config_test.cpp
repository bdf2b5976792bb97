// Reading the SDK's service configuration.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/nim/sdk/config/service_config.h"
#include "scoped_temp_dir.h"
#include "scoped_env.h"

namespace {

using nim_sdk::EffectiveTimeoutMs;
using nim_sdk::LoadServiceConfig;
using nim_sdk::ParseServiceConfig;
using nim_sdk::ServiceConfig;

// Turns JSON text, a service.conf file and environment variables into one ServiceConfig, compared
// as a whole value. Parsing is tested on plain text first, then loading, where a temporary folder
// stands for the program folder and the variables decide how much of the file counts. The last
// test takes the resulting cap and applies it to the time-out of a request. Throughout, a cap of 0
// means that there is none.
TEST(ServiceConfigTest, FileTextGivesAddressCertificateAndTimeoutCap) {
  EXPECT_EQ(ParseServiceConfig(R"({"address": "127.0.0.1:4433", "ca": "/d/cert.pem"})"),
            (ServiceConfig{"127.0.0.1:4433", "/d/cert.pem"}));
  EXPECT_EQ(ParseServiceConfig(R"({"address": "a:1", "ca": "c", "debug_timeout_cap_ms": 250})"),
            (ServiceConfig{"a:1", "c", 250}));
  // A cap that is not a positive whole number is no cap, nor one past a signed 64-bit number.
  for (const char* cap : {"0", "-5", "\"300\"", "1.5", "null", "9223372036854775808",
                          "18446744073709551615", "1e19", "1e300", "-9223372036854775809"}) {
    // The cap is pasted in as raw JSON, so "\"300\"" arrives as a string and null as a JSON null.
    // 1e19 is a whole number, but lies above the signed 64-bit limit of about 9.22e18.
    const std::string text = std::string(R"({"address": "a:1", "debug_timeout_cap_ms": )") + cap + "}";
    EXPECT_EQ(ParseServiceConfig(text).debug_timeout_cap_ms, 0) << cap;
  }
}

TEST(ServiceConfigTest, UnreadableTextGivesNothing) {
  // The last text is a valid object whose values have the wrong types; each such value is left at
  // its default.
  for (const char* text : {"", "not json", "[1,2]", R"({"address": 5, "ca": null})"}) {
    EXPECT_EQ(ParseServiceConfig(text), ServiceConfig{}) << text;
  }
}

// Starts every test with the three service variables cleared, so settings of the machine running
// the tests cannot leak in. A test sets its own values with further ScopedEnv objects, which end
// before these members do.
class LoadServiceConfigTest : public testing::Test {
 protected:
  void WriteConf(const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next load reads it.
    std::ofstream(dir_.path() + "service.conf", std::ios::binary) << text;
  }

  ScopedTempDir dir_;
  ScopedEnv address_{nim_sdk::kServiceAddrEnv, nullptr};
  ScopedEnv ca_{nim_sdk::kServiceCaEnv, nullptr};
  ScopedEnv timeout_{nim_sdk::kDebugTimeoutCapEnv, nullptr};
};

TEST_F(LoadServiceConfigTest, ServiceConfNextToTheProgramWhenTheEnvironmentIsSilent) {
  EXPECT_EQ(LoadServiceConfig(dir_.path()), ServiceConfig{});
  WriteConf(R"({"address": "127.0.0.1:4433", "ca": "/d/cert.pem", "debug_timeout_cap_ms": 900})");
  EXPECT_EQ(LoadServiceConfig(dir_.path()), (ServiceConfig{"127.0.0.1:4433", "/d/cert.pem", 900}));
}

TEST_F(LoadServiceConfigTest, EnvironmentComesFirst) {
  WriteConf(R"({"address": "127.0.0.1:4433", "ca": "/d/cert.pem", "debug_timeout_cap_ms": 900})");
  ScopedEnv address(nim_sdk::kServiceAddrEnv, "127.0.0.1:1");
  ScopedEnv ca(nim_sdk::kServiceCaEnv, "/c.pem");
  // The file's cap of 900 is not mixed in: once the environment names the service, the cap stays 0
  // until its own variable is set.
  EXPECT_EQ(LoadServiceConfig(dir_.path()), (ServiceConfig{"127.0.0.1:1", "/c.pem"}));

  ScopedEnv timeout(nim_sdk::kDebugTimeoutCapEnv, "300");
  EXPECT_EQ(LoadServiceConfig(dir_.path()).debug_timeout_cap_ms, 300);
}

TEST_F(LoadServiceConfigTest, TimeoutVariableBoundsTheFilesServiceToo) {
  WriteConf(R"({"address": "127.0.0.1:4433", "ca": "/d/cert.pem"})");
  ScopedEnv timeout(nim_sdk::kDebugTimeoutCapEnv, "300");
  EXPECT_EQ(LoadServiceConfig(dir_.path()), (ServiceConfig{"127.0.0.1:4433", "/d/cert.pem", 300}));
  ScopedEnv unusable(nim_sdk::kDebugTimeoutCapEnv, "soon");
  // A value that is not a number counts as no cap, just as in the file.
  EXPECT_EQ(LoadServiceConfig(dir_.path()).debug_timeout_cap_ms, 0);
}

// A request of 0 is first replaced by the default of 30000, then the smaller of that and a
// positive cap wins: {0, 300} goes from 0 to 30000 to 300.
TEST(EffectiveTimeoutTest, CapOnlyShortens) {
  const struct {
    long requested, cap, expected;
  } cases[] = {
      {60000, 0, 60000},   // no cap: the request's own
      {0, 0, 30000},       // none asked: the default
      {60000, 300, 300},   // capped
      {100, 300, 100},     // a shorter own time-out stays
      {0, 300, 300},       // the default is capped too
  };
  for (const auto& c : cases) {
    ServiceConfig config;
    config.debug_timeout_cap_ms = c.cap;
    EXPECT_EQ(EffectiveTimeoutMs(c.requested, 30000, config), c.expected)
        << c.requested << " capped at " << c.cap;
  }
}

}  // namespace
