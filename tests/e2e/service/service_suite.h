// One talvo-service for a whole test suite, started on a free port with a fresh data folder
// and stopped (cleanly, or the suite fails) at its end; each test gets a client that signs
// with the service's key.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "e2e/service/signed_client.h"
#include "e2e/service_fixture.h"
#include "service/protocol.h"

namespace talvo_test {

class ServiceSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    service_ = new ServiceFixture();
    ASSERT_TRUE(service_->Start()) << service_->error();
  }
  static void TearDownTestSuite() {
    EXPECT_EQ(service_->Stop(), 0) << "the service must stop cleanly on SIGTERM";
    delete service_;
    service_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(service_, nullptr);
    client_ = std::make_unique<SignedClient>(
        *service_, std::string(talvo::service::protocol::kAppSigningKey));
  }

  // The passport login of a demo account with the demo password, as the service answers it.
  HttpResult PasswordLoginRaw(const std::string& mobile) {
    namespace p = talvo::service::protocol;
    Json::Value params(Json::objectValue);
    params["mobile"] = mobile;
    params["password"] = HexDigest(EVP_md5(), ServiceFixture::kDemoPassword);
    return client_->Post(std::string(p::kPassportHost), std::string(p::kPathLogin), params);
  }

  static inline ServiceFixture* service_ = nullptr;
  std::unique_ptr<SignedClient> client_;
};

}  // namespace talvo_test
