// One real talvo-service for a suite of room tests; the room_peer processes a test starts find
// it through the environment the suite exports.
#pragma once

#include <gtest/gtest.h>

#include "e2e/service_fixture.h"

namespace room_test {

class RoomServiceSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    service_ = new talvo_test::ServiceFixture();
    ASSERT_TRUE(service_->Start()) << service_->error();
  }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }
  void SetUp() override { service_->ExportClientEnvironment(); }

  static inline talvo_test::ServiceFixture* service_ = nullptr;
};

}  // namespace room_test
