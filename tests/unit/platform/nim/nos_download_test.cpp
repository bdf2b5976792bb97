// The SDK's file download: the file arrives whole, the program's callback runs on its UI
// thread, and a failed download leaves no file behind. A download still under way when the SDK
// cleans up completes there, once, so that what the program gave it is freed.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "file_util.h"
#include "platform/nim/wrapper/nim_client.h"
#include "platform/nim/wrapper/nim_http.h"
#include "platform/nim/wrapper/nim_nos.h"
#include "platform/nim/wrapper/post_to_ui.h"
#include "ui_thread_fixture.h"
#include "unit/platform/nim/local_tls_server.h"
#include "wait_until.h"

namespace {

using talvo_test::LocalTlsServer;
using talvo_test::ScopedServiceEnv;
using talvo_test::TestUiThread;

struct DownloadResult {
  std::mutex mutex;
  bool done = false;
  int code = 0;
  std::string path;
  bool on_ui_thread = false;
};

class NosDownloadTest : public testing::Test {
 protected:
  void Download(const std::string& url, DownloadResult& result) {
    ASSERT_TRUE(nim::NOS::Download(url, [&result](int code, const std::string& path) {
      std::lock_guard<std::mutex> lock(result.mutex);
      result.code = code;
      result.path = path;
      result.on_ui_thread = TestUiThread::IsCurrent();
      result.done = true;
    }));
    ASSERT_TRUE(talvo_test::WaitUntil([&result] {
      std::lock_guard<std::mutex> lock(result.mutex);
      return result.done;
    }));
  }

  TestUiThread ui_;
};

TEST_F(NosDownloadTest, FileArrivesWholeAndTheCallbackRunsOnTheUiThread) {
  std::string image(300000, '\0');
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7);
  LocalTlsServer server([&image](const auto&) {
    return LocalTlsServer::Response{200, image, "image/png"};
  });
  ScopedServiceEnv env(server.address(), server.ca_file());
  DownloadResult result;
  Download("https://img.talvo.example/static/a.png", result);

  EXPECT_EQ(result.code, 200);
  EXPECT_TRUE(result.on_ui_thread);
  ASSERT_FALSE(result.path.empty());
  EXPECT_EQ(talvo_test::ReadFile(result.path), image);
  EXPECT_EQ(server.requests().at(0).method, "GET");
  std::filesystem::remove(result.path);
}

TEST_F(NosDownloadTest, MissingFileGivesItsStatusAndNoFile) {
  LocalTlsServer server([](const auto&) { return LocalTlsServer::Response{404, "no"}; });
  ScopedServiceEnv env(server.address(), server.ca_file());
  DownloadResult result;
  Download("https://img.talvo.example/static/missing.png", result);

  EXPECT_EQ(result.code, 404);
  EXPECT_EQ(result.path, "");
}

TEST_F(NosDownloadTest, UnreachableServiceIsAConnectionError) {
  std::string closed_address;
  {
    LocalTlsServer server([](const auto&) { return LocalTlsServer::Response{}; });
    closed_address = server.address();
  }
  ScopedServiceEnv env(closed_address, "");
  DownloadResult result;
  Download("https://img.talvo.example/static/a.png", result);

  EXPECT_EQ(result.code, NIM_HTTP_RES_CONNECTION_ERROR);
  EXPECT_EQ(result.path, "");
}

TEST_F(NosDownloadTest, CleanupCompletesAHeldDownloadOnceAndFreesItsCallback) {
  LocalTlsServer server([](const auto&) { return LocalTlsServer::Response::Hang(); });
  std::mutex mutex;
  std::vector<std::pair<int, std::string>> calls;
  bool on_ui_thread = false;
  auto owner = std::make_shared<int>(0);
  const std::weak_ptr<int> watched = owner;
  {
    ScopedServiceEnv env(server.address(), server.ca_file());
    ASSERT_TRUE(nim::NOS::Download(
        "https://img.talvo.example/static/held.png",
        [&mutex, &calls, &on_ui_thread, owner](int code, const std::string& path) {
          std::lock_guard<std::mutex> lock(mutex);
          calls.emplace_back(code, path);
          on_ui_thread = TestUiThread::IsCurrent();
        }));
    owner.reset();
    ASSERT_TRUE(talvo_test::WaitUntil([&server] { return server.requests().size() == 1; }));

    nim::Client::Cleanup();
    // The callback ran and the SDK let go of it: nothing the program gave is left behind.
    ASSERT_TRUE(talvo_test::WaitUntil([&watched] { return watched.expired(); }));
    // Leaving the scope stops the transport, which ends the held transfer itself now.
  }
  // Whatever that late end might have posted to the UI thread has run before this marker.
  bool marker = false;
  ASSERT_TRUE(nim::PostToUi([&mutex, &marker] {
    std::lock_guard<std::mutex> lock(mutex);
    marker = true;
  }));
  ASSERT_TRUE(talvo_test::WaitUntil([&mutex, &marker] {
    std::lock_guard<std::mutex> lock(mutex);
    return marker;
  }));
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(calls, (std::vector<std::pair<int, std::string>>{{NIM_HTTP_RES_CONNECTION_ERROR, ""}}));
  EXPECT_TRUE(on_ui_thread);
}

}  // namespace
