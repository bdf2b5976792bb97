// Reading the SDK's service configuration.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/nim/sdk/config/service_config.h"

namespace {

using nim_sdk::ParseServiceConfig;
using nim_sdk::ServiceConfig;

TEST(ServiceConfigTest, FileTextGivesAddressAndCertificate) {
  EXPECT_EQ(ParseServiceConfig(R"({"address": "127.0.0.1:4433", "ca": "/d/cert.pem"})"),
            (ServiceConfig{"127.0.0.1:4433", "/d/cert.pem"}));
}

TEST(ServiceConfigTest, UnreadableTextGivesNothing) {
  for (const char* text : {"", "not json", "[1,2]", R"({"address": 5, "ca": null})"}) {
    EXPECT_EQ(ParseServiceConfig(text), ServiceConfig{}) << text;
  }
}

TEST(ServiceConfigTest, EnvironmentComesFirst) {
  setenv(nim_sdk::kServiceAddrEnv, "127.0.0.1:1", 1);
  setenv(nim_sdk::kServiceCaEnv, "/c.pem", 1);
  EXPECT_EQ(nim_sdk::LoadServiceConfig(), (ServiceConfig{"127.0.0.1:1", "/c.pem"}));
  unsetenv(nim_sdk::kServiceAddrEnv);
  unsetenv(nim_sdk::kServiceCaEnv);
}

}  // namespace
