// The download cache with a stand-in for the SDK's file download: which requests start a
// download, what lands in the cache, and who is told.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/log/log.h"
#include "file_util.h"
#include "platform/base/string_util.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "ui/http/http_service.h"
#include "ui/http/image_file_check.h"
#include "unit/ui/http/test_png.h"

namespace {

namespace fs = std::filesystem;
using nim_comp::HttpService;

constexpr char kAvatarUrl[] = "https://img.talvo.example/static/avatar/10001.png?imageView2/0/w/40/h/40";
// MD5 of kAvatarUrl, by an independent tool.
constexpr char kAvatarFileName[] = "c5b377208522bc6c3a6dd6adbd3b337e";
constexpr char kGiftUrl[] = "http://img.talvo.example/static/gift/3.png";

const HttpResourceType kAvatar = HttpResourceType(2);
const HttpResourceType kGift = HttpResourceType(3);

// Holds the downloads the service asked for until the test completes them.
class FakeDownloader {
 public:
  struct Pending {
    std::string url;
    HttpService::DownloadDone done;
  };

  HttpService::Downloader Bind() {
    return [this](const std::string& url, const HttpService::DownloadDone& done) {
      if (refuse_) return false;
      pending_.push_back({url, done});
      return true;
    };
  }

  void Refuse(bool refuse) { refuse_ = refuse; }
  std::vector<Pending>& pending() { return pending_; }

 private:
  std::vector<Pending> pending_;
  bool refuse_ = false;
};

using Notice = std::tuple<int, std::string, std::wstring>;

class HttpServiceTest : public testing::Test {
 protected:
  HttpServiceTest()
      : data_home_("XDG_DATA_HOME", home_.path().c_str()),
        service_(std::make_unique<HttpService>(downloader_.Bind(), [this] { return account_; })) {}

  fs::path CacheDir() const {
    return fs::path(home_.path()) / "ZiDedaVevu" / account_ / "demo_res";
  }

  // Records every notice under `notices`; returns the unregister closure.
  nbase::StdClosure Listen(std::vector<Notice>& notices) {
    return service_->RegDownloadCallback(
        [&notices](HttpResourceType type, const std::string& id, const std::wstring& path) {
          notices.emplace_back(type, id, path);
        });
  }

  // Writes a temporary file with `body`, as the SDK leaves a finished download.
  std::string DownloadedFile(const std::string& body) {
    const std::string path = home_.path() + "download-" + std::to_string(++files_);
    talvo_test::WriteFile(path, body);
    return path;
  }

  // Completes the oldest pending download.
  void Complete(int code, const std::string& file_path) {
    ASSERT_FALSE(downloader_.pending().empty());
    auto pending = downloader_.pending().front();
    downloader_.pending().erase(downloader_.pending().begin());
    pending.done(code, file_path);
  }

  std::vector<fs::path> CacheFiles() const {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(CacheDir(), error)) files.push_back(entry.path());
    return files;
  }

  ScopedTempDir home_;
  ScopedEnv data_home_;
  std::string account_ = "13800000001";
  FakeDownloader downloader_;
  std::unique_ptr<HttpService> service_;
  int files_ = 0;
};

TEST_F(HttpServiceTest, EmptyIdOrUrlGivesNothingAndStartsNothing) {
  EXPECT_EQ(service_->GetResourcePath(kAvatar, "", kAvatarUrl), L"");
  EXPECT_EQ(service_->GetResourcePath(kAvatar, "10001", ""), L"");
  service_->DownloadResource(kAvatar, "", kAvatarUrl);
  EXPECT_TRUE(downloader_.pending().empty());
}

// Only http and https URLs are fetched; a first letter of h, t or p is not enough.
TEST_F(HttpServiceTest, UrlsThatAreNotHttpAreNeverFetched) {
  for (const char* url : {"tcp://img.talvo.example/a.png", "ptth://a.png", "ftp://a.png",
                          "/home/user/a.png", "avatar.png", "HTTP://img.talvo.example/a.png"}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(service_->GetResourcePath(kAvatar, "10001", url), L"");
    EXPECT_EQ(service_->GetResourcePath(kAvatar, "10001", url), L"");
  }
  EXPECT_TRUE(downloader_.pending().empty());
}

TEST_F(HttpServiceTest, ArrivedImageIsCachedUnderTheUrlsMd5AndEveryListenerIsTold) {
  std::vector<Notice> first, second;
  auto stop_first = Listen(first);
  auto stop_second = Listen(second);

  EXPECT_EQ(service_->GetResourcePath(kAvatar, "token-a", kAvatarUrl), L"");
  ASSERT_EQ(downloader_.pending().size(), 1u);
  EXPECT_EQ(downloader_.pending()[0].url, kAvatarUrl);

  const std::string download = DownloadedFile(talvo_test::TinyPng());
  Complete(200, download);

  const fs::path cached = CacheDir() / kAvatarFileName;
  const Notice expected{2, "token-a", cached.wstring()};
  EXPECT_EQ(first, std::vector<Notice>{expected});
  EXPECT_EQ(second, std::vector<Notice>{expected});
  EXPECT_EQ(talvo_test::ReadFile(cached), talvo_test::TinyPng());
  EXPECT_FALSE(fs::exists(download)) << "the downloaded file is the cache's to delete";
  EXPECT_EQ(CacheFiles(), std::vector<fs::path>{cached}) << "nothing else left in the folder";

  // Now served from the cache, for any id and type.
  EXPECT_EQ(service_->GetResourcePath(kGift, "other", kAvatarUrl), cached.wstring());
  EXPECT_TRUE(downloader_.pending().empty());
}

// A failed or broken download never lands in the cache, tells nobody, leaves no file, and the
// next request tries again.
TEST_F(HttpServiceTest, FailedOrUnreadableDownloadIsNotCached) {
  struct Case {
    const char* name;
    int code;
    std::string body;  // "" for no file
  };
  const Case cases[] = {
      {"not found", 404, ""},
      {"transport error", -1, ""},
      {"error page sent as 200", 200, talvo_test::HtmlPage()},
      {"cut-off picture", 200, talvo_test::TruncatedPng()},
      {"empty body", 200, std::string()},
  };
  std::vector<Notice> notices;
  auto stop = Listen(notices);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(service_->GetResourcePath(kAvatar, "10001", kAvatarUrl), L"");
    const std::string file = c.code == 200 ? DownloadedFile(c.body) : std::string();
    Complete(c.code, file);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(CacheFiles().empty());
    if (!file.empty()) { EXPECT_FALSE(fs::exists(file)); }
  }
  // Each failure let the next request start a fresh download.
  EXPECT_TRUE(downloader_.pending().empty());
  EXPECT_EQ(service_->GetResourcePath(kAvatar, "10001", kAvatarUrl), L"");
  EXPECT_EQ(downloader_.pending().size(), 1u);
}

// A signed picture URL can carry a token: the failure lines name the URL without it.
TEST_F(HttpServiceTest, FailureLogLinesMaskSecretsInTheUrl) {
  const std::wstring saved_file = LogFile::GetInstance()->GetLogFile();
  const int saved_level = LogFile::GetInstance()->GetLogLevel();
  const std::string log_path = home_.path() + "http.log";
  LogFile::GetInstance()->Configure(nbase::UTF8ToWide(log_path), kLogApp);
  constexpr char kSignedUrl[] = "https://img.talvo.example/a.png?token=SECRET-t&w=40";

  service_->DownloadResource(kAvatar, "10001", kSignedUrl);
  Complete(404, "");
  service_->DownloadResource(kAvatar, "10001", kSignedUrl);
  Complete(200, DownloadedFile(talvo_test::HtmlPage()));
  downloader_.Refuse(true);
  service_->DownloadResource(kAvatar, "10001", kSignedUrl);
  LogFile::GetInstance()->Configure(saved_file, saved_level);

  const std::string log = talvo_test::ReadFile(log_path);
  size_t lines = 0;
  for (size_t at = log.find("a.png?token=******&w=40"); at != std::string::npos;
       at = log.find("a.png?token=******&w=40", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 3u) << log;
  EXPECT_EQ(log.find("SECRET"), std::string::npos) << log;
}

TEST_F(HttpServiceTest, CodeOkWithoutTheFileTellsNobody) {
  std::vector<Notice> notices;
  auto stop = Listen(notices);
  service_->DownloadResource(kAvatar, "10001", kAvatarUrl);
  Complete(200, home_.path() + "vanished");
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(HttpServiceTest, CachedFileThatDoesNotDecodeIsFetchedAgainAndReplaced) {
  fs::create_directories(CacheDir());
  const fs::path cached = CacheDir() / kAvatarFileName;
  talvo_test::WriteFile(cached, talvo_test::TruncatedPng());

  EXPECT_EQ(service_->GetResourcePath(kAvatar, "10001", kAvatarUrl), L"");
  ASSERT_EQ(downloader_.pending().size(), 1u);
  Complete(200, DownloadedFile(talvo_test::TinyPng()));
  EXPECT_EQ(talvo_test::ReadFile(cached), talvo_test::TinyPng());
  EXPECT_EQ(service_->GetResourcePath(kAvatar, "10001", kAvatarUrl), cached.wstring());
}

// A cached file is decoded once; the answer holds while the file's size, modification time and
// identity stay the same. Each case starts from a picture checked once, then puts other bytes
// in its place: only a change of the stamp makes them count.
TEST_F(HttpServiceTest, CachedFileIsDecodedOnceUntilItsSizeTimeOrIdentityChanges) {
  using namespace std::chrono_literals;
  fs::create_directories(CacheDir());
  const fs::path cached = CacheDir() / kAvatarFileName;
  const std::string same_size_garbage(talvo_test::TinyPng().size(), 'x');
  const struct {
    const char* name;
    std::function<void(const fs::path&, fs::file_time_type)> change;
    bool still_valid;
  } cases[] = {
      {"same size, time and file",
       [&](const fs::path& file, fs::file_time_type time) {
         talvo_test::WriteFile(file, same_size_garbage);
         fs::last_write_time(file, time);
       },
       true},
      {"same size, newer time",
       [&](const fs::path& file, fs::file_time_type time) {
         talvo_test::WriteFile(file, same_size_garbage);
         fs::last_write_time(file, time + 1s);
       },
       false},
      {"other size, same time",
       [&](const fs::path& file, fs::file_time_type time) {
         talvo_test::WriteFile(file, same_size_garbage + "x");
         fs::last_write_time(file, time);
       },
       false},
      {"same size and time, another file renamed over it",
       [&](const fs::path& file, fs::file_time_type time) {
         const fs::path other = file.string() + ".new";
         talvo_test::WriteFile(other, same_size_garbage);
         fs::last_write_time(other, time);
         fs::rename(other, file);
       },
       false},
      {"removed", [](const fs::path& file, fs::file_time_type) { fs::remove(file); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    talvo_test::WriteFile(cached, talvo_test::TinyPng());
    ASSERT_TRUE(nim_comp::IsValidImageFile(cached.wstring()));
    c.change(cached, fs::last_write_time(cached));
    EXPECT_EQ(nim_comp::IsValidImageFile(cached.wstring()), c.still_valid);
  }
}

// The file a download puts in place counts as checked: the download itself was decoded.
TEST_F(HttpServiceTest, ArrivedFileIsNotDecodedAgainOnLookup) {
  service_->DownloadResource(kAvatar, "10001", kAvatarUrl);
  Complete(200, DownloadedFile(talvo_test::TinyPng()));
  const fs::path cached = CacheDir() / kAvatarFileName;
  const auto time = fs::last_write_time(cached);
  talvo_test::WriteFile(cached, std::string(talvo_test::TinyPng().size(), 'x'));
  fs::last_write_time(cached, time);
  EXPECT_EQ(service_->GetResourcePath(kAvatar, "10001", kAvatarUrl), cached.wstring());
  EXPECT_TRUE(downloader_.pending().empty());
}

// Requests for a URL whose download is running join it: one download, and each distinct
// (type, id) that asked is told once.
TEST_F(HttpServiceTest, RequestsForARunningDownloadShareIt) {
  std::vector<Notice> notices;
  auto stop = Listen(notices);
  service_->GetResourcePath(kAvatar, "row-1", kAvatarUrl);
  service_->GetResourcePath(kGift, "row-2", kAvatarUrl);
  service_->GetResourcePath(kAvatar, "row-1", kAvatarUrl);
  service_->GetResourcePath(kGift, "gift-3", kGiftUrl);
  ASSERT_EQ(downloader_.pending().size(), 2u);

  Complete(200, DownloadedFile(talvo_test::TinyPng()));
  const std::wstring avatar_path = (CacheDir() / kAvatarFileName).wstring();
  EXPECT_EQ(notices, (std::vector<Notice>{{2, "row-1", avatar_path}, {3, "row-2", avatar_path}}));

  notices.clear();
  Complete(200, DownloadedFile(talvo_test::TinyPng()));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(std::get<1>(notices[0]), "gift-3");
}

// Listeners of one id hear only arrivals asked for under that id, however many rows wait;
// listeners of every id still hear them all; an unregistered id listener hears nothing.
TEST_F(HttpServiceTest, IdListenersHearOnlyTheirOwnId) {
  std::vector<Notice> all;
  auto stop_all = Listen(all);
  constexpr int kRows = 1000;
  std::vector<int> calls(kRows, 0);
  std::vector<nbase::StdClosure> stops;
  for (int i = 0; i < kRows; ++i) {
    stops.push_back(service_->RegDownloadCallbackFor(
        "row-" + std::to_string(i),
        [&calls, i](HttpResourceType, const std::string&, const std::wstring&) { ++calls[i]; }));
  }
  stops[7]();  // row 7 went away

  service_->GetResourcePath(kAvatar, "row-5", kAvatarUrl);
  service_->GetResourcePath(kGift, "row-7", kAvatarUrl);
  Complete(200, DownloadedFile(talvo_test::TinyPng()));

  for (int i = 0; i < kRows; ++i) EXPECT_EQ(calls[i], i == 5 ? 1 : 0) << "row " << i;
  const std::wstring path = (CacheDir() / kAvatarFileName).wstring();
  EXPECT_EQ(all, (std::vector<Notice>{{2, "row-5", path}, {3, "row-7", path}}));
  stops[7]();  // a second run is harmless
  stops[5]();
  service_->DownloadResource(kGift, "row-5", kGiftUrl);
  Complete(200, DownloadedFile(talvo_test::TinyPng()));
  EXPECT_EQ(calls[5], 1);
}

// With a worker, the download is started and the arrived file decoded and put in place by the
// worker's jobs, never where they were asked; a request meanwhile joins the download, every
// requester is told in the reply, and a reply after the service is gone does nothing.
TEST_F(HttpServiceTest, TheWorkerStartsDownloadsAndChecksArrivedFiles) {
  std::vector<std::pair<nbase::StdClosure, nbase::StdClosure>> jobs;
  auto worker = [&jobs](nbase::StdClosure job, nbase::StdClosure reply) {
    jobs.emplace_back(std::move(job), std::move(reply));
  };
  // Runs the oldest job and returns its reply.
  auto run_next = [&jobs]() -> nbase::StdClosure {
    if (jobs.empty()) return [] { ADD_FAILURE() << "no job"; };
    auto job = jobs.front();
    jobs.erase(jobs.begin());
    job.first();
    return job.second;
  };
  service_ = std::make_unique<HttpService>(downloader_.Bind(), [this] { return account_; }, worker);
  std::vector<Notice> notices;
  auto stop = Listen(notices);
  const fs::path cached = CacheDir() / kAvatarFileName;

  EXPECT_EQ(service_->GetResourcePath(kAvatar, "row-1", kAvatarUrl), L"");
  EXPECT_TRUE(downloader_.pending().empty()) << "started where it was asked";
  run_next()();
  ASSERT_EQ(downloader_.pending().size(), 1u);

  const std::string download = DownloadedFile(talvo_test::TinyPng());
  Complete(200, download);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_FALSE(fs::exists(cached)) << "checked where it arrived";
  EXPECT_TRUE(fs::exists(download));
  EXPECT_EQ(service_->GetResourcePath(kAvatar, "row-2", kAvatarUrl), L"");
  EXPECT_EQ(jobs.size(), 1u) << "a request while it is checked joins it";

  const nbase::StdClosure reply = run_next();
  EXPECT_EQ(talvo_test::ReadFile(cached), talvo_test::TinyPng());
  EXPECT_FALSE(fs::exists(download));
  EXPECT_TRUE(notices.empty()) << "told only in the reply";
  reply();
  EXPECT_EQ(notices, (std::vector<Notice>{{2, "row-1", cached.wstring()}, {2, "row-2", cached.wstring()}}));
  notices.clear();

  // A download that cannot start is dropped in the start's reply, so the next request tries again.
  fs::remove(cached);
  downloader_.Refuse(true);
  EXPECT_EQ(service_->GetResourcePath(kAvatar, "row-3", kAvatarUrl), L"");
  run_next()();
  downloader_.Refuse(false);
  EXPECT_EQ(service_->GetResourcePath(kAvatar, "row-3", kAvatarUrl), L"");
  run_next()();
  ASSERT_EQ(downloader_.pending().size(), 1u);

  // Checked after the service is gone: the file is dealt with, nobody told.
  Complete(200, DownloadedFile(talvo_test::HtmlPage()));
  ASSERT_EQ(jobs.size(), 1u);
  service_.reset();
  run_next()();
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(HttpServiceTest, DownloadThatCannotStartDoesNotBlockTheNextRequest) {
  downloader_.Refuse(true);
  service_->DownloadResource(kAvatar, "10001", kAvatarUrl);
  downloader_.Refuse(false);
  service_->DownloadResource(kAvatar, "10001", kAvatarUrl);
  EXPECT_EQ(downloader_.pending().size(), 1u);
}

TEST_F(HttpServiceTest, UnregisteredListenersAreNotCalled) {
  std::vector<Notice> gone, stays;
  auto stop_gone = Listen(gone);
  stop_gone();
  auto stop_stays = Listen(stays);
  stop_gone();  // a second run must not touch the later registration

  service_->DownloadResource(kAvatar, "10001", kAvatarUrl);
  Complete(200, DownloadedFile(talvo_test::TinyPng()));
  EXPECT_TRUE(gone.empty());
  EXPECT_EQ(stays.size(), 1u);
}

TEST_F(HttpServiceTest, ListenerMayUnregisterOthersWhileBeingTold) {
  std::vector<Notice> later;
  nbase::StdClosure stop_later;
  auto stop_first = service_->RegDownloadCallback(
      [&](HttpResourceType, const std::string&, const std::wstring&) { stop_later(); });
  stop_later = Listen(later);

  service_->DownloadResource(kAvatar, "10001", kAvatarUrl);
  Complete(200, DownloadedFile(talvo_test::TinyPng()));
  EXPECT_TRUE(later.empty());
}

TEST_F(HttpServiceTest, CompletionAfterTheServiceIsGoneDeletesTheFile) {
  std::vector<Notice> notices;
  auto stop = Listen(notices);
  service_->DownloadResource(kAvatar, "10001", kAvatarUrl);
  const std::string download = DownloadedFile(talvo_test::TinyPng());
  service_.reset();

  Complete(200, download);
  stop();  // harmless once the service is gone
  EXPECT_TRUE(notices.empty());
  EXPECT_FALSE(fs::exists(download));
}

TEST_F(HttpServiceTest, EachAccountHasItsOwnCache) {
  service_->DownloadResource(kAvatar, "10001", kAvatarUrl);
  Complete(200, DownloadedFile(talvo_test::TinyPng()));
  const fs::path first = CacheDir() / kAvatarFileName;
  ASSERT_EQ(service_->GetResourcePath(kAvatar, "10001", kAvatarUrl), first.wstring());

  account_ = "13800000003";
  EXPECT_EQ(service_->GetResourcePath(kAvatar, "10001", kAvatarUrl), L"");
  ASSERT_EQ(downloader_.pending().size(), 1u);
  Complete(200, DownloadedFile(talvo_test::TinyPng()));
  EXPECT_TRUE(fs::exists(CacheDir() / kAvatarFileName));
  EXPECT_NE(CacheDir() / kAvatarFileName, first);
}

TEST_F(HttpServiceTest, WithoutALoggedInAccountNothingIsCachedOrFetched) {
  for (const char* account : {"", "..", "a/b"}) {
    SCOPED_TRACE(account);
    account_ = account;
    EXPECT_EQ(service_->GetCacheDir(), L"");
    EXPECT_EQ(service_->GetResourcePath(kAvatar, "10001", kAvatarUrl), L"");
  }
  EXPECT_TRUE(downloader_.pending().empty());
}

}  // namespace
