// The SDK's file download: the file arrives whole, the program's callback runs on its UI
// thread, and a failed download leaves no file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "file_util.h"
#include "platform/nim/wrapper/nim_http.h"
#include "platform/nim/wrapper/nim_nos.h"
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

}  // namespace
