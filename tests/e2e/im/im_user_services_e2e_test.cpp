// The IM user services over the real SDK (through the program's wrapper) and a real
// talvo-service on loopback, made before the login as the program makes them: unknown
// accounts, pushed nicknames, shared avatars, the team icon, the mute list and friends.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "app/app_dirs.h"
#include "e2e/platform/nim/wrapper_service_suite.h"
#include "e2e/im/run_on_ui.h"
#include "e2e/service/signed_client.h"
#include "im/mute_black_service.h"
#include "im/photo_service.h"
#include "im/subscribe_event_manager.h"
#include "im/team_service.h"
#include "im/user_service.h"
#include "platform/base/string_util.h"
#include "platform/nim/sdk/config/link_config.h"
#include "platform/nim/wrapper/nim_client.h"
#include "platform/nim/wrapper/nim_http.h"
#include "platform/nim/wrapper/nim_nos.h"
#include "platform/nim/wrapper/nim_talk.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "service/protocol.h"
#include "wait_until.h"

namespace talvo_test {
namespace {

namespace fs = std::filesystem;
// Exercises the user, photo, team and mute/black list services against a live SDK client and
// service, checking what they hold and what they tell their observers. The fixture starts the SDK,
// then builds the services on the UI thread. A test takes accounts from Token, logs in, and makes
// changes on the service through Ctl where it needs them. Results come back asynchronously, so
// tests poll with WaitUntil. Observers and the downloader record into vectors guarded by mutex_,
// while the services themselves are read through OnUi.
const std::string kAppKey(talvo::service::protocol::kImAppKey);
const std::string kImPassword(talvo::service::protocol::kImPassword);

using PhotoNotice = std::tuple<int, std::string, std::wstring>;

// The services run on the wrapper's real calls, with two of them wrapped so tests can count:
// downloads are recorded by URL and online card queries by number. No login happens in SetUp, so a
// test can arrange the service's state first and then see what the login brings.
class ImUserServicesTest : public WrapperServiceSuite {
 protected:
  void SetUp() override {
    Set(nim_sdk::kServiceAddrEnv, service_->address());
    Set(nim_sdk::kServiceCaEnv, service_->cert_path().string());
    Set("XDG_DATA_HOME", folder_.path());
    ASSERT_TRUE(nim::Client::Init(kAppKey, "ZiDedaVevu/", "", nim::SdkConfig()));
    // OnUi returns only when the task has finished, so the services and their observers are in
    // place before a test can log in.
    OnUi([this] {
      // The photo service comes first because the user and team services are given a raw pointer
      // to it. Its callbacks read account_ and users_ through this when called, as both are still
      // unset here: the account is known only from LogIn on.
      photos_ = std::make_unique<nim_comp::PhotoService>(
          [this](const std::string& url, const std::string& ext, const nim_comp::PhotoService::DownloadDone& done) {
            {
              // The lock ends before the download starts. mutex_ is not recursive, and the photo
              // observer below takes it too, so a completion running inside the call would
              // otherwise deadlock.
              std::lock_guard lock(mutex_);
              downloaded_.push_back(url);
            }
            // An empty extension means a plain download; otherwise it goes along to DownloadEx.
            return ext.empty() ? nim::NOS::Download(url, done) : nim::NOS::DownloadEx(url, ext, done);
          },
          [this] { return GetUserAppDataDir(account_); },
          [this](const std::string& accid, nim::UserNameCard* card) { return users_->GetUserInfo(accid, card); },
          L"");
      nim_comp::UserServiceSdk sdk = nim_comp::UserServiceSdk::Wrapper();
      // The original function is copied out before the member is replaced. Calling through the
      // member from inside the new lambda would recurse without end.
      auto query = sdk.get_cards_online;
      sdk.get_cards_online = [this, query](const std::list<std::string>& accids, const auto& cb) {
        ++card_queries_;
        return query(accids, cb);
      };
      // The counting function has to be in sdk before this line, since the service is built from
      // it here.
      users_ = std::make_unique<nim_comp::UserService>(sdk, photos_.get(), &subscriptions_);
      lists_ = std::make_unique<nim_comp::MuteBlackService>(nim_comp::MuteBlackSdk::Wrapper());
      teams_ = std::make_unique<nim_comp::TeamService>(
          [](const auto& cb) { return nim::Team::QueryAllMyTeamsInfoAsync(cb); }, photos_.get());
      users_->RegUserInfoChange([this](const std::list<nim::UserNameCard>& cards) {
        std::lock_guard lock(mutex_);
        // Appended and never cleared, so told_ is a history: a card stays findable after a later
        // one for the same account.
        told_.insert(told_.end(), cards.begin(), cards.end());
      });
      photos_->RegPhotoReady([this](nim_comp::PhotoType type, const std::string& id, const std::wstring& path) {
        std::lock_guard lock(mutex_);
        photos_ready_.emplace_back(type, id, path);
      });
    });
  }

  void TearDown() override {
    // The SDK is shut down before the services it reports to are destroyed.
    nim::Client::Cleanup();
    nim_http::Uninit();
    // Destroyed on the thread that built them, photos_ last because users_ and teams_ were given
    // its pointer.
    OnUi([this] {
      teams_.reset();
      lists_.reset();
      users_.reset();
      photos_.reset();
    });
  }

  void Set(const char* name, const std::string& value) {
    // Kept in env_ so that the variable stays set for the whole test, not just for this call.
    env_.push_back(std::make_unique<ScopedEnv>(name, value.c_str()));
  }

  // The token returned for a mobile number also serves as the IM account: tests pass it to LogIn
  // and use it as the accid of a peer.
  std::string Token(const std::string& mobile) {
    SignedClient http(*service_, std::string(talvo::service::protocol::kAppSigningKey));
    return http.SessionToken(mobile);
  }

  void LogIn(const std::string& account) {
    // Set before the login starts, because the photo service asks for this account's folder as
    // soon as pictures arrive.
    account_ = account;
    std::promise<int> done;
    std::atomic<bool> set{false};
    ASSERT_TRUE(nim::Client::Login(kAppKey, account, kImPassword, [&](const nim::LoginRes& res) {
      // The callback can run several times for one login. A code other than 200 ends it at once,
      // while success counts only at step 3. The exchange lets just one call through, since
      // setting a promise twice throws.
      if ((res.res_code_ != 200 || res.login_step_ == 3) && !set.exchange(true)) done.set_value(res.res_code_);
    }));
    ASSERT_EQ(done.get_future().get(), 200);
  }

  void LogOut() {
    std::promise<void> done;
    nim::Client::Logout(3, [&done](int) { done.set_value(); });
    done.get_future().wait();
  }

  std::vector<nim::UserNameCard> Told() {
    // Returns a copy made under the lock, so callers can loop over it while new notices keep
    // coming in.
    std::lock_guard lock(mutex_);
    return told_;
  }
  std::size_t DownloadsSoFar() {
    std::lock_guard lock(mutex_);
    return downloaded_.size();
  }
  // How often `url` went to the downloader since the `from`th download.
  long DownloadsOf(const std::string& url, std::size_t from) {
    std::lock_guard lock(mutex_);
    // `from` must be a value DownloadsSoFar gave earlier in the same test; as the vector only
    // grows, it stays a valid offset. With 5 downloads recorded before, counting starts at index
    // 5, the sixth.
    return std::count(downloaded_.begin() + static_cast<long>(from), downloaded_.end(), url);
  }
  std::vector<PhotoNotice> PhotosReady() {
    std::lock_guard lock(mutex_);
    return photos_ready_;
  }
  bool ToldName(const std::string& accid, const std::string& name) {
    for (const auto& card : Told()) {
      if (card.GetAccId() == accid && card.GetName() == name) return true;
    }
    return false;
  }
  bool PhotoReadyFor(int type, const std::string& id) {
    for (const auto& [t, i, path] : PhotosReady()) {
      if (t == type && i == id) return true;
    }
    return false;
  }

  // Declared before env_, so it is destroyed after it: the variables naming the folder go first.
  ScopedTempDir folder_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
  std::string account_;
  std::vector<std::string> downloaded_;  // every URL handed to the downloader, under mutex_
  std::atomic<int> card_queries_{0};
  // Declared before users_, which holds its address.
  nim_comp::SubscribeEventManager subscriptions_;
  std::unique_ptr<nim_comp::PhotoService> photos_;
  std::unique_ptr<nim_comp::UserService> users_;
  std::unique_ptr<nim_comp::MuteBlackService> lists_;
  std::unique_ptr<nim_comp::TeamService> teams_;
  std::mutex mutex_;
  std::vector<nim::UserNameCard> told_;
  std::vector<PhotoNotice> photos_ready_;
};

TEST_F(ImUserServicesTest, AnUnknownAccountGetsAPlaceholderAndOneQueryThenItsCard) {
  const std::string b = Token("13800000010");
  LogIn(Token("13800000008"));
  const int queries_before = card_queries_;
  // Both lookups run in one UI task, so no other task on that thread can deliver the card between
  // them. The second still finds only the placeholder, and must not start a second query.
  auto [known, name] = OnUi([&] {
    nim::UserNameCard card;
    users_->GetUserInfo(b, &card);
    const bool again = users_->GetUserInfo(b, &card);
    return std::make_pair(again, card.GetName());
  });
  EXPECT_FALSE(known);
  EXPECT_EQ(name, b) << "the placeholder names the account";
  ASSERT_TRUE(WaitUntil([&] { return ToldName(b, "丘比特"); }));
  EXPECT_EQ(card_queries_ - queries_before, 1);
  EXPECT_TRUE(OnUi([&] {
    nim::UserNameCard card;
    return users_->GetUserInfo(b, &card) && card.GetName() == "丘比特" && !users_->IsPending(b);
  }));
  // An account the service does not know: asked once more, then given up.
  const std::string nobody = "ffffffffffffffffffffffffffffffff";
  OnUi([&] { users_->QueryMissingUserCards({nobody}); });
  ASSERT_TRUE(WaitUntil([&] { return OnUi([&] { return !users_->IsPending(nobody); }); }));
  // One query for b, then two for the unknown account, the first and its repeat: 1 + 2 = 3.
  EXPECT_EQ(card_queries_ - queries_before, 3);
  EXPECT_FALSE(OnUi([&] {
    nim::UserNameCard card;
    return users_->GetUserInfo(nobody, &card);
  }));
}

TEST_F(ImUserServicesTest, ANicknameChangeOfAPeerReachesTheObservers) {
  const std::string b = Token("13800000012");
  LogIn(Token("13800000008"));
  // A message makes B a peer of A.
  std::promise<int> ack;
  nim::Talk::RegSendMsgCb([&ack](const nim::SendMessageArc& arc) { ack.set_value(arc.rescode_); });
  ASSERT_TRUE(nim::Talk::SendMsg(nim::Talk::CreateTextMessage(b, "hi").ToJsonString()));
  // The nickname is changed only after the service has accepted the message, so that B is already
  // a peer when the change happens.
  ASSERT_EQ(ack.get_future().get(), 200);
  static int round = 0;  // each repetition of the suite brings a new name
  // The first round gives "改名1", the second "改名2". With a fixed name, a card still carrying it
  // from an earlier round could satisfy the wait without any push.
  const std::string name = "改名" + std::to_string(++round);
  ASSERT_EQ(service_->Ctl({"nickname", "13800000012", name}), 0);
  EXPECT_TRUE(WaitUntil([&] { return ToldName(b, name); }));
  EXPECT_TRUE(OnUi([&] { return users_->GetDisplayName(b, true) == nbase::UTF8ToWide(name); }));
}

TEST_F(ImUserServicesTest, ASharedAvatarIsFetchedOnceAndEveryAccountIsToldOnlyOfAPicture) {
  const std::string a = Token("13800000001");
  const std::string x = Token("13800000006");
  const std::string y = Token("13800000007");
  const std::string missing = Token("13800000014");  // his avatar answers 404
  LogIn(a);
  // The account's own card is needed first, because its icon URL is the base of the shared one
  // below.
  OnUi([&] { users_->QueryMissingUserCards({a}); });
  ASSERT_TRUE(WaitUntil([&] { return OnUi([&] { return !users_->IsPending(a); }); }));
  const std::string shared = OnUi([&] {
    nim::UserNameCard card;
    users_->GetUserInfo(a, &card);
    // The query string makes a URL that differs from the account's own avatar yet still leads to a
    // real picture. Process 4242 would get "?shared=4242", so another run's URL is not reused.
    return card.GetIconUrl() + "?shared=" + std::to_string(::getpid());
  });
  ASSERT_EQ(service_->Ctl({"avatar", "13800000006", shared}), 0);
  ASSERT_EQ(service_->Ctl({"avatar", "13800000007", shared}), 0);
  // Taken before the query, so the counts at the end leave out what was fetched earlier.
  const std::size_t before = DownloadsSoFar();
  OnUi([&] { users_->QueryMissingUserCards({x, y, missing}); });
  ASSERT_TRUE(WaitUntil([&] { return PhotoReadyFor(0, x) && PhotoReadyFor(0, y); }));
  const auto ready = PhotosReady();
  std::wstring path;
  for (const auto& [type, id, p] : ready) {
    // The wait above guarantees a notice for x, so path is set when the loop ends.
    if (id == x) path = p;
  }
  for (const auto& [type, id, p] : ready) {
    if (id == y) {
      EXPECT_EQ(p, path) << "one file for one URL";
    }
  }
  EXPECT_TRUE(fs::file_size(path) > 0);
  // The 404 avatar: its download ends without a notice and without a file.
  ASSERT_TRUE(WaitUntil([&] {
    return OnUi([&] {
      nim::UserNameCard card;
      return users_->GetUserInfo(missing, &card) &&
             !photos_->IsDownloading(nim_comp::kPhotoTypeUser, card.GetIconUrl());
    });
  }));
  // Checked only once the download is over; any earlier, the absence of a notice would prove
  // nothing.
  EXPECT_FALSE(PhotoReadyFor(0, missing));
  // Counted by URL: the login's own cards may still be fetching their pictures on a loaded
  // machine, and those downloads are no business of this test.
  const std::string missing_url = OnUi([&] {
    nim::UserNameCard card;
    users_->GetUserInfo(missing, &card);
    return card.GetIconUrl();
  });
  EXPECT_EQ(DownloadsOf(shared, before), 1) << "the shared URL once";
  EXPECT_EQ(DownloadsOf(missing_url, before), 1) << "the missing one once";
  // Nothing but the pictures in the folder (the robot's too): no temporary or downloaded file.
  ASSERT_TRUE(WaitUntil([&] { return PhotoReadyFor(1, "talvo_robot"); }));
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
    // An MD5 in hex has 32 characters. A leftover "talvo_robot", with 11, would fail here.
    EXPECT_EQ(entry.path().filename().string().size(), 32u) << entry.path();
  }
}

TEST_F(ImUserServicesTest, TheTeamIconAndTheRobotAvatarLandInTheirFolders) {
  LogIn(Token("13800000001"));
  OnUi([&] { teams_->QueryAllTeamInfo(); });
  ASSERT_TRUE(WaitUntil([&] { return PhotoReadyFor(2, "6000001") && PhotoReadyFor(1, "talvo_robot"); }));
  // Every notice is checked, not just the two awaited: type 2 belongs in team_photo, and the
  // others, such as user avatars, in photo.
  for (const auto& [type, id, path] : PhotosReady()) {
    const std::string folder = fs::path(path).parent_path().filename().string();
    EXPECT_EQ(folder, type == 2 ? "team_photo" : "photo");
    EXPECT_GT(fs::file_size(path), 0u);
  }
  EXPECT_FALSE(fs::exists(GetUserAppDataDir(account_) + L"photo/talvo_robot"))
      << "the robot's own download is moved to its MD5 name";
  EXPECT_EQ(OnUi([&] { return teams_->teams().size(); }), 1u);
}

TEST_F(ImUserServicesTest, TheMuteListComesWithTheLoginAndFollowsChanges) {
  const std::string peer = Token("13800000013");
  // Muted before the login, so the entry can come only from the login's sync and not from a live
  // push.
  ASSERT_EQ(service_->Ctl({"mute", "13800000009", "13800000013", "1"}), 0);
  LogIn(Token("13800000009"));
  EXPECT_TRUE(WaitUntil([&] { return OnUi([&] { return lists_->IsInMuteList(peer); }); }))
      << "synced at the login";
  ASSERT_EQ(service_->Ctl({"mute", "13800000009", "13800000013", "0"}), 0);
  EXPECT_TRUE(WaitUntil([&] { return OnUi([&] { return !lists_->IsInMuteList(peer); }); }));
  ASSERT_EQ(service_->Ctl({"black", "13800000009", "13800000013", "1"}), 0);
  EXPECT_TRUE(WaitUntil([&] { return OnUi([&] { return lists_->IsInBlackList(peer); }); }));
  // Cleared while this client was away: the next login's sync drops it.
  LogOut();
  ASSERT_EQ(service_->Ctl({"black", "13800000009", "13800000013", "0"}), 0);
  // A new mute made while logged out serves as a marker: once it shows up after the next login,
  // that login's lists have arrived.
  ASSERT_EQ(service_->Ctl({"mute", "13800000009", "13800000006", "1"}), 0);
  const std::string muted = Token("13800000006");
  LogIn(Token("13800000009"));
  EXPECT_TRUE(WaitUntil([&] { return OnUi([&] { return lists_->IsInMuteList(muted); }); }));
  // Not polled, as the wait for the marker above already shows that the sync came in.
  EXPECT_FALSE(OnUi([&] { return lists_->IsInBlackList(peer); }));
  // Puts the account's mute list back as it was before the test.
  ASSERT_EQ(service_->Ctl({"mute", "13800000009", "13800000006", "0"}), 0);
}

TEST_F(ImUserServicesTest, FriendsAreMutualFollows) {
  const std::string b = Token("13800000011");
  // Both directions are set before the login, so the friendship has to come with the login's list.
  ASSERT_EQ(service_->Ctl({"follow", "13800000003", "13800000011", "1"}), 0);
  ASSERT_EQ(service_->Ctl({"follow", "13800000011", "13800000003", "1"}), 0);
  LogIn(Token("13800000003"));
  EXPECT_TRUE(WaitUntil([&] { return OnUi([&] { return users_->IsFriend(b); }); }));
  ASSERT_EQ(service_->Ctl({"alias", "13800000003", "13800000011", "老友"}), 0);
  EXPECT_TRUE(WaitUntil([&] { return OnUi([&] { return users_->GetDisplayName(b, true) == L"老友"; }); }));
  ASSERT_EQ(service_->Ctl({"follow", "13800000011", "13800000003", "0"}), 0);
  EXPECT_TRUE(WaitUntil([&] { return OnUi([&] { return !users_->IsFriend(b); }); }))
      << "a follow one way is no friendship";
  // Ended while this client was away: the next login's list no longer holds him.
  ASSERT_EQ(service_->Ctl({"follow", "13800000011", "13800000003", "1"}), 0);
  // The friendship must be seen again before logging out; otherwise its absence after the next
  // login would not show that the list dropped him.
  EXPECT_TRUE(WaitUntil([&] { return OnUi([&] { return users_->IsFriend(b); }); }));
  LogOut();
  ASSERT_EQ(service_->Ctl({"follow", "13800000011", "13800000003", "0"}), 0);
  // c becomes a friend while the client is away, so his appearance marks the arrival of the new
  // list before b is checked.
  const std::string c = Token("13800000012");
  ASSERT_EQ(service_->Ctl({"follow", "13800000003", "13800000012", "1"}), 0);
  ASSERT_EQ(service_->Ctl({"follow", "13800000012", "13800000003", "1"}), 0);
  LogIn(Token("13800000003"));
  EXPECT_TRUE(WaitUntil([&] { return OnUi([&] { return users_->IsFriend(c); }); }));
  EXPECT_FALSE(OnUi([&] { return users_->IsFriend(b); }));
  // Together with the unfollow made while logged out, these remove all four follows the test set.
  ASSERT_EQ(service_->Ctl({"follow", "13800000012", "13800000003", "0"}), 0);
  ASSERT_EQ(service_->Ctl({"follow", "13800000003", "13800000012", "0"}), 0);
  ASSERT_EQ(service_->Ctl({"follow", "13800000003", "13800000011", "0"}), 0);
}

}  // namespace
}  // namespace talvo_test
