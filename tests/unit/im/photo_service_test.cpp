// nim_comp::PhotoService with a stand-in for the SDK's download: which requests fetch, what
// lands in the avatar folders, and who is told.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "app/text_util.h"
#include "file_util.h"
#include "im/photo_service.h"
#include "platform/base/string_util.h"
#include "scoped_temp_dir.h"
#include "unit/ui/http/test_png.h"

namespace {

namespace fs = std::filesystem;
using nim_comp::PhotoService;

constexpr char kUrl[] = "https://img.talvo.example/static/avatar/10001.png";

// One download the service has asked for. It stays open until a test calls `done` with a status
// code and the path of the downloaded file.
struct Pending {
  std::string url;
  std::string json_extension;
  PhotoService::DownloadDone done;
};

using Notice = std::tuple<int, std::string, std::wstring>;

// Builds the service from a recording downloader, a getter for the account's folder, a card lookup
// and the default picture's path. The lambdas read the fixture's members when they are called, so
// a test can change refuse_, account_dir_ or cards_ midway without building the service again.
// service_ is declared after the members those lambdas use and so is destroyed before them.
class PhotoServiceTest : public testing::Test {
 protected:
  PhotoServiceTest() { Make(); }

  void Make() {
    service_ = std::make_unique<PhotoService>(
        [this](const std::string& url, const std::string& ext, const PhotoService::DownloadDone& done) {
          // A refused request is not recorded, and false tells the service that no completion will
          // follow.
          if (refuse_) return false;
          pending_.push_back({url, ext, done});
          return true;
        },
        [this] { return account_dir_; },
        [this](const std::string& account, nim::UserNameCard* card) {
          // `card` is written just when the account is known; otherwise false is returned and it
          // stays untouched.
          auto it = cards_.find(account);
          if (it == cards_.end()) return false;
          *card = it->second;
          return true;
        },
        fs::path(home_.path() + "default.png").wstring());
    unregister_ = service_->RegPhotoReady(
        [this](nim_comp::PhotoType type, const std::string& id, const std::wstring& path) {
          notices_.emplace_back(type, id, path);
        });
  }

  // Writes the file a finished download would leave behind. The counter goes up before use, so the
  // first file is "download-1" and no two share a name.
  std::string Downloaded(const std::string& body) {
    const std::string path = home_.path() + "download-" + std::to_string(++files_);
    talvo_test::WriteFile(path, body);
    return path;
  }

  // Answers the oldest open request. It is copied and removed before `done` runs, because `done`
  // may lead to a new request that changes pending_. The ASSERT leaves this helper alone, not the
  // calling test.
  void Complete(int code, const std::string& file_path) {
    ASSERT_FALSE(pending_.empty());
    Pending p = pending_.front();
    pending_.erase(pending_.begin());
    p.done(code, file_path);
  }

  static nim::UserNameCard Card(const std::string& accid, const std::string& url) {
    nim::UserNameCard card(accid);
    card.SetName(accid);
    card.SetIconUrl(url);
    return card;
  }

  // The expected file name is the MD5 of the URL, not the account, so accounts with the same
  // picture URL share one file.
  std::wstring PhotoPath(const std::string& folder, const std::string& url) const {
    return nbase::UTF8ToWide(account_dir_narrow() + folder + GetMd5(url));
  }
  std::string account_dir_narrow() const { return nbase::WideToUTF8(account_dir_); }

  ScopedTempDir home_;
  // Uses home_, so it has to stay declared after it: members are initialized in the order of
  // declaration.
  std::wstring account_dir_ = fs::path(home_.path() + "acc/").wstring();
  std::map<std::string, nim::UserNameCard> cards_;
  std::vector<Pending> pending_;
  std::vector<Notice> notices_;
  bool refuse_ = false;
  int files_ = 0;
  std::unique_ptr<PhotoService> service_;
  nbase::StdClosure unregister_;
};

// Three requests for one URL make one fetch. Account a asks twice but is told once, and the
// notices follow the order in which the accounts first asked.
TEST_F(PhotoServiceTest, OneDownloadPerUrlAndEveryWaitingAccountIsToldOnceItIsAPicture) {
  service_->DownloadUserPhoto(Card("a", kUrl));
  service_->DownloadUserPhoto(Card("b", kUrl));
  service_->DownloadUserPhoto(Card("a", kUrl));
  ASSERT_EQ(pending_.size(), 1u);
  EXPECT_EQ(pending_.front().json_extension, "");
  EXPECT_TRUE(service_->IsDownloading(nim_comp::kPhotoTypeUser, kUrl));
  Complete(200, Downloaded(talvo_test::TinyPng()));
  const std::wstring path = PhotoPath("photo/", kUrl);
  EXPECT_EQ(notices_, (std::vector<Notice>{{0, "a", path}, {0, "b", path}}));
  EXPECT_EQ(talvo_test::ReadFile(path), talvo_test::TinyPng());
  EXPECT_FALSE(service_->IsDownloading(nim_comp::kPhotoTypeUser, kUrl));
  // The folder holds the picture alone: no temporary name, no downloaded file left.
  EXPECT_EQ(std::distance(fs::directory_iterator(account_dir_narrow() + "photo/"), {}), 1);
  EXPECT_FALSE(fs::exists(home_.path() + "download-1"));

  // Present: told at once, nothing fetched.
  service_->DownloadUserPhoto(Card("c", kUrl));
  EXPECT_TRUE(pending_.empty());
  EXPECT_EQ(notices_.back(), (Notice{0, "c", path}));
}

// The 404 comes with a good picture, so the code alone must be enough to refuse it; the other two
// come with 200, so the content is checked as well. Each round needs a new request for Complete to
// answer, which also shows that a failure does not block the URL.
TEST_F(PhotoServiceTest, WhatIsNotAWholePictureIsNeitherKeptNorToldAndMayBeAskedAgain) {
  struct Case {
    const char* what;
    int code;
    std::string body;
  };
  const Case cases[] = {{"404", 404, talvo_test::TinyPng()},
                        {"truncated", 200, talvo_test::TruncatedPng()},
                        {"a web page", 200, talvo_test::HtmlPage()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    service_->DownloadUserPhoto(Card("a", kUrl));
    const std::string file = Downloaded(c.body);
    Complete(c.code, file);
    EXPECT_TRUE(notices_.empty());
    EXPECT_FALSE(fs::exists(PhotoPath("photo/", kUrl)));
    EXPECT_FALSE(fs::exists(file));
  }
  service_->DownloadUserPhoto(Card("a", kUrl));
  EXPECT_EQ(pending_.size(), 1u) << "asked again after a failure";
  // Ends the last open request with an empty path, the case of a failure that left no file.
  Complete(500, "");
}

TEST_F(PhotoServiceTest, OnlyUrlsStartingWithHTOrPAreFetched) {
  const struct {
    const char* url;
    bool fetched;
  } cases[] = {{"http://x/a.png", true}, {"tcp://x/a.png", true}, {"p.png", true},
               {"www.x/a.png", false},   {"", false},              {"/home/a.png", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    pending_.clear();
    service_->DownloadUserPhoto(Card("a", c.url));
    EXPECT_EQ(pending_.size(), c.fetched ? 1u : 0u);
  }
}

// The first field of a notice is the kind of photo: 0 for a user, 1 for a robot, 2 for a team.
TEST_F(PhotoServiceTest, RobotsAreSavedUnderTheirAccountAndTeamsGoToTheirOwnFolder) {
  nim::RobotInfo robot;
  robot.accid_ = "talvo_robot";
  robot.icon_ = kUrl;
  service_->DownloadRobotPhoto(robot);
  ASSERT_EQ(pending_.size(), 1u);
  const std::string saveas = account_dir_narrow() + "photo/talvo_robot";
  // A robot's request names its target file in the extension's JSON, whereas a user's extension is
  // empty.
  EXPECT_NE(pending_.front().json_extension.find("\"saveas_filepath\":\"" + saveas + "\""),
            std::string::npos);
  talvo_test::WriteFile(saveas, talvo_test::TinyPng());
  Complete(200, saveas);
  EXPECT_EQ(notices_.back(), (Notice{1, "talvo_robot", PhotoPath("photo/", kUrl)}));
  EXPECT_FALSE(fs::exists(saveas));

  robot.accid_ = "../x";
  service_->DownloadRobotPhoto(robot);
  EXPECT_TRUE(pending_.empty()) << "an account that is no file name is refused";

  nim::TeamInfo team;
  team.tid_ = "6000001";
  team.icon_ = kUrl;
  service_->DownloadTeamPhoto(team);
  // The photo folder already holds a picture for this URL, but that does not count for a team, so
  // a fetch still starts.
  ASSERT_EQ(pending_.size(), 1u) << "the team folder is another folder";
  Complete(200, Downloaded(talvo_test::TinyPng()));
  EXPECT_EQ(notices_.back(), (Notice{2, "6000001", PhotoPath("team_photo/", kUrl)}));
}

// The default picture's path was given before the file existed, so its presence is looked up on
// each call: first the result is empty, then it is the default. After that a card without a
// downloaded file still gives the default.
TEST_F(PhotoServiceTest, UserPhotoIsTheDownloadedPictureElseTheDefaultAndStartsNothing) {
  EXPECT_EQ(service_->GetUserPhoto("a"), L"") << "no default picture";
  talvo_test::WriteFile(home_.path() + "default.png", talvo_test::TinyPng());
  const std::wstring fallback = fs::path(home_.path() + "default.png").wstring();
  EXPECT_EQ(service_->GetUserPhoto("a"), fallback) << "no card";
  cards_["a"] = Card("a", kUrl);
  EXPECT_EQ(service_->GetUserPhoto("a"), fallback) << "not downloaded";
  EXPECT_TRUE(pending_.empty());
  service_->DownloadUserPhoto(cards_["a"]);
  Complete(200, Downloaded(talvo_test::TinyPng()));
  EXPECT_EQ(service_->GetUserPhoto("a"), PhotoPath("photo/", kUrl));
  // A damaged file counts as missing and is fetched again.
  talvo_test::WriteFile(PhotoPath("photo/", kUrl), "junk");
  // The file exists at the right path, but its content is no picture, so being there is not
  // enough.
  EXPECT_EQ(service_->GetUserPhoto("a"), fallback);
  service_->DownloadUserPhoto(cards_["a"]);
  EXPECT_EQ(pending_.size(), 1u);
  Complete(404, "");
}

// A request that cannot start must leave no trace of waiting. If the refused one stayed
// registered, the third request would join a download that never ends, and pending_ would be
// empty.
TEST_F(PhotoServiceTest, WithoutAnAccountOrAStartedDownloadNothingIsLeftWaiting) {
  account_dir_.clear();
  service_->DownloadUserPhoto(Card("a", kUrl));
  EXPECT_TRUE(pending_.empty());
  account_dir_ = fs::path(home_.path() + "acc/").wstring();
  refuse_ = true;
  service_->DownloadUserPhoto(Card("a", kUrl));
  EXPECT_FALSE(service_->IsDownloading(nim_comp::kPhotoTypeUser, kUrl));
  refuse_ = false;
  service_->DownloadUserPhoto(Card("a", kUrl));
  EXPECT_EQ(pending_.size(), 1u);

  // A completion after the service is gone deletes the file and tells nobody.
  const std::string file = Downloaded(talvo_test::TinyPng());
  // Copied so that `late.done` can be called on its own after the service is destroyed, as an SDK
  // callback arriving late would do.
  Pending late = pending_.front();
  service_.reset();
  late.done(200, file);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(notices_.empty());
  unregister_();  // harmless once the service is gone
}

// The closure may be called twice; the second call has nothing left to remove. The download itself
// still runs and completes, just without a notice.
TEST_F(PhotoServiceTest, AnUnregisteredObserverHearsNothing) {
  unregister_();
  unregister_();
  service_->DownloadUserPhoto(Card("a", kUrl));
  Complete(200, Downloaded(talvo_test::TinyPng()));
  EXPECT_TRUE(notices_.empty());
}

}  // namespace
