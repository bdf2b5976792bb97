// The download cache against talvo-service: pictures come over verified HTTPS through the IM
// SDK's file download into a per-account folder, listeners hear of them on the UI thread, and
// what is missing or not a picture never lands in the cache nor stays in the temporary folder.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "e2e/service_fixture.h"
#include "platform/base/path_util.h"
#include "platform/nim/wrapper/nim_nos.h"
#include "ui/http/http_service.h"
#include "ui_thread_fixture.h"
#include "scoped_temp_dir.h"
#include "scoped_env.h"
#include "wait_until.h"

namespace {

namespace fs = std::filesystem;
using nim_comp::HttpService;

// The account source in both tests returns this value and CacheDir() uses it as a folder name, so
// the two have to stay the same.
constexpr char kAccount[] = "13800000001";
// What follows this prefix in a URL is the relative path that ServedFile() and Serve() take:
// ".../static/test/cut.png" is static/test/cut.png in the service's data folder.
constexpr char kImageBase[] = "https://img.talvo.example/static/";

struct Notice {
  int type = 0;
  std::string id;
  std::wstring path;
  bool on_ui_thread = false;
};

// Collects notices on the thread that delivers them while the test thread polls, hence the mutex
// around both sides. The callback keeps a plain pointer to the recorder, so it must not be called
// once the recorder is gone.
class NoticeRecorder {
 public:
  HttpDownloadCallback Callback() {
    return [this](HttpResourceType type, const std::string& id, const std::wstring& path) {
      std::lock_guard lock(mutex_);
      // The thread is checked here, inside the callback, because the test's expectations run later
      // on another thread.
      notices_.push_back({type, id, path, talvo_test::TestUiThread::IsCurrent()});
    };
  }
  // Returns a copy, so a test can go through it without the lock while more notices arrive.
  std::vector<Notice> notices() {
    std::lock_guard lock(mutex_);
    return notices_;
  }

 private:
  std::mutex mutex_;
  std::vector<Notice> notices_;
};

std::string ReadFile(const fs::path& path) {
  // A file that cannot be read gives "", which is why the tests check the size before they rely on
  // the contents.
  return nbase::ReadFileToString(path.string()).value_or("");
}

// The SDK's temporary download files still lying in `dir`.
std::vector<fs::path> LeftoverDownloads(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
  return files;
}

class HttpCacheE2eTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = std::make_unique<ScopedTempDir>();
    downloads_ = std::make_unique<ScopedTempDir>();
    service_ = std::make_unique<talvo_test::ServiceFixture>();
    ASSERT_TRUE(service_->Start()) << service_->error();
    // Only after Start(): the exported address contains the port, which is known once the service
    // has reported it.
    service_->ExportClientEnvironment();
    // The SDK keeps a download in the temporary folder until the cache takes it over.
    tmpdir_ = std::make_unique<ScopedEnv>("TMPDIR", downloads_->path().c_str());
    data_home_ = std::make_unique<ScopedEnv>("XDG_DATA_HOME", home_->path().c_str());
  }
  static void TearDownTestSuite() {
    data_home_.reset();
    tmpdir_.reset();
    // 0 means the service exited by itself on SIGTERM; had Stop() needed SIGKILL, this would be
    // 128 + 9 = 137.
    if (service_) { EXPECT_EQ(service_->Stop(), 0); }
    service_.reset();
    downloads_.reset();
    home_.reset();
  }

  static fs::path CacheDir() { return fs::path(home_->path()) / "ZiDedaVevu" / kAccount / "demo_res"; }
  static fs::path ServedFile(const std::string& relative) {
    return service_->data_dir() / "static" / relative;
  }
  static void Serve(const std::string& relative, const std::string& body) {
    fs::create_directories(ServedFile(relative).parent_path());
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // a test asks for it.
    std::ofstream(ServedFile(relative), std::ios::binary) << body;
  }

  // New for each test, unlike the static members below, which one service run shares across the
  // suite.
  talvo_test::TestUiThread ui_;
  static std::unique_ptr<ScopedTempDir> home_;
  static std::unique_ptr<ScopedTempDir> downloads_;
  static std::unique_ptr<talvo_test::ServiceFixture> service_;
  static std::unique_ptr<ScopedEnv> tmpdir_;
  static std::unique_ptr<ScopedEnv> data_home_;
};

std::unique_ptr<ScopedTempDir> HttpCacheE2eTest::home_;
std::unique_ptr<ScopedTempDir> HttpCacheE2eTest::downloads_;
std::unique_ptr<talvo_test::ServiceFixture> HttpCacheE2eTest::service_;
std::unique_ptr<ScopedEnv> HttpCacheE2eTest::tmpdir_;
std::unique_ptr<ScopedEnv> HttpCacheE2eTest::data_home_;

TEST_F(HttpCacheE2eTest, PictureArrivesThroughTheProgramsEntryPoints) {
  HttpService::GetInstance()->SetAccountSource([] { return std::string(kAccount); });
  NoticeRecorder recorder;
  nbase::StdClosure unregister = RegHttpDownloadCallback(recorder.Callback());
  const std::string url = std::string(kImageBase) + "room/background.png?imageView2/0/w/40/h/40";

  // An empty path means "not cached yet": the call starts the download and the notice brings the
  // path later.
  EXPECT_EQ(GetHttpResourcePath(HttpResourceType(2), "100001", url), L"");
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return !recorder.notices().empty(); }));

  const Notice notice = recorder.notices().at(0);
  EXPECT_EQ(notice.type, 2);
  EXPECT_EQ(notice.id, "100001");
  EXPECT_TRUE(notice.on_ui_thread);
  EXPECT_EQ(fs::path(notice.path).parent_path(), CacheDir());
  // The 40 px thumbnail the query asks the service for.
  const std::string cached = ReadFile(notice.path);
  // A PNG's 8-byte signature and its IHDR length and type fill bytes 0 to 15; width is in 16 to 19
  // and height in 20 to 23, big-endian, so a 40 shows in bytes 19 and 23.
  ASSERT_GE(cached.size(), 24u);
  EXPECT_EQ(cached.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(static_cast<unsigned char>(cached[19]), 40) << "width";
  EXPECT_EQ(static_cast<unsigned char>(cached[23]), 40) << "height";
  EXPECT_NE(cached, ReadFile(ServedFile("room/background.png")));
  // Another type and id with the same URL get the stored path at once, so the cache goes by URL.
  EXPECT_EQ(GetHttpResourcePath(HttpResourceType(3), "other", url), notice.path);
  EXPECT_TRUE(LeftoverDownloads(downloads_->path()).empty());

  // HttpService's instance outlives this test, so the callback has to go before the recorder does.
  unregister();
  HttpService::GetInstance()->SetAccountSource(nullptr);
}

// A missing picture, an error page and a cut-off picture are all fetched and all dropped;
// two requests for one good picture share a download and are both answered.
TEST_F(HttpCacheE2eTest, OnlyWholePicturesAreCached) {
  const std::string picture = ReadFile(ServedFile("room/seat_frame.png"));
  // Also makes the cut file useful: half of over 100 bytes is at least 50, which still holds the
  // signature and the dimensions, so a look at the header alone would not reject it.
  ASSERT_GT(picture.size(), 100u);
  Serve("test/error_page.png", "<html><body>502 Bad Gateway</body></html>");
  Serve("test/cut.png", picture.substr(0, picture.size() / 2));

  std::atomic<int> started{0};
  std::atomic<int> finished{0};
  auto downloader = [&](const std::string& url, const HttpService::DownloadDone& done) {
    ++started;
    return nim::NOS::Download(url, [done, &finished](int code, const std::string& path) {
      // Counted after done() returns, so finished == 4 means that all four results have been
      // handed to the cache. The callback outlives this call, hence done is captured by copy.
      done(code, path);
      ++finished;
    });
  };
  HttpService service(downloader, [] { return std::string(kAccount); });
  // The other test may have left its thumbnail here, and the folder listing below expects exactly
  // one file.
  fs::remove_all(CacheDir());
  NoticeRecorder recorder;
  auto unregister = service.RegDownloadCallback(recorder.Callback());

  for (const char* name : {"test/missing.png", "test/error_page.png", "test/cut.png"}) {
    EXPECT_EQ(service.GetResourcePath(HttpResourceType(4), name, kImageBase + std::string(name)), L"");
  }
  const std::string good = kImageBase + std::string("room/seat_frame.png");
  EXPECT_EQ(service.GetResourcePath(HttpResourceType(2), "seat-1", good), L"");
  EXPECT_EQ(service.GetResourcePath(HttpResourceType(2), "seat-2", good), L"");
  // Three bad URLs and one shared good one make 4, not 5. There is no wait before this check, so a
  // download has to start within GetResourcePath().
  EXPECT_EQ(started, 4);
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return finished == 4; }));

  const std::vector<Notice> notices = recorder.notices();
  // Only the two seat requests are answered; the three dropped downloads send no notice.
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].id, "seat-1");
  EXPECT_EQ(notices[1].id, "seat-2");
  EXPECT_EQ(notices[0].path, notices[1].path);
  // This URL has no thumbnail query, so the cached bytes equal the served file.
  EXPECT_EQ(ReadFile(notices[0].path), picture);
  std::vector<fs::path> cached;
  for (const auto& entry : fs::directory_iterator(CacheDir())) cached.push_back(entry.path());
  EXPECT_EQ(cached, std::vector<fs::path>{fs::path(notices[0].path)});
  EXPECT_TRUE(LeftoverDownloads(downloads_->path()).empty());

  // What was dropped is fetched again when asked for again.
  EXPECT_EQ(service.GetResourcePath(HttpResourceType(4), "again", kImageBase + std::string("test/cut.png")), L"");
  // The earlier 4 plus this one: a failed URL is not remembered as failed.
  EXPECT_EQ(started, 5);
  // The download's callback refers to the local counter, so the test waits for it before
  // returning.
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return finished == 5; }));
}

}  // namespace
