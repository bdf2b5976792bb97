// One talvo-service and one stand-in for the program's UI thread (registered under the id the
// wrapper posts to) for a whole suite of tests of the IM SDK through its wrapper.
#pragma once

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "e2e/service_fixture.h"
#include "platform/base/framework_thread.h"
#include "platform/nim/wrapper/post_to_ui.h"

namespace talvo_test {

class WrapperUiThread : public nbase::FrameworkThread {
 public:
  WrapperUiThread() : nbase::FrameworkThread("TestUi") {}
  ~WrapperUiThread() override { Stop(); }

 protected:
  void Init() override { nbase::ThreadManager::RegisterThread(nim::kUiThreadId); }
  void Cleanup() override { nbase::ThreadManager::UnregisterThread(); }
};

class WrapperServiceSuite : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    ui_ = new WrapperUiThread();
    ASSERT_TRUE(ui_->Start());
    service_ = new ServiceFixture();
    ASSERT_TRUE(service_->Start()) << service_->error();
  }
  static void TearDownTestSuite() {
    EXPECT_EQ(service_->Stop(), 0);
    delete service_;
    service_ = nullptr;
    delete ui_;
    ui_ = nullptr;
  }

  static inline WrapperUiThread* ui_ = nullptr;
  static inline ServiceFixture* service_ = nullptr;
};

}  // namespace talvo_test
