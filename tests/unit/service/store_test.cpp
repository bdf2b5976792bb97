// The SQLite state of the service: demo data of a fresh folder, the room queries the lobby
// uses, SMS codes and authentication tokens, and a reopen that keeps everything.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "scoped_temp_dir.h"
#include "service/auth.h"
#include "service/protocol.h"
#include "service/seed.h"
#include "service/store.h"

namespace talvo::service {
namespace {

// Each test opens its store in a new temporary folder, so it starts from freshly seeded data and
// may change it freely.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a null
    // store_.
    ASSERT_FALSE(temp_.path().empty());
    store_ = std::make_unique<Store>(dir_ / "service.db", dir_ / "static");
  }

  // A set drops order and duplicates, so comparisons through this check membership. Tests that
  // care about order look at front() or compare vectors.
  std::set<std::string> Ids(const std::vector<RoomRecord>& rooms) {
    std::set<std::string> ids;
    for (const auto& room : rooms) ids.insert(room.room_id);
    return ids;
  }

  // Members are initialised from top to bottom and destroyed in reverse. dir_ is read from temp_,
  // so temp_ has to come first, and store_ has to stay last to release its database file before
  // the folder is removed.
  ScopedTempDir temp_;
  const std::filesystem::path dir_ = temp_.path();
  std::unique_ptr<Store> store_;  // closed before the folder goes
};

TEST_F(StoreTest, SeedsAccountsWithTheDemoPasswordAndTheirPictures) {
  auto user = store_->FindUserByMobile("13800000001");
  ASSERT_TRUE(user);
  EXPECT_EQ(user->password_md5, Md5Hex(kDemoPassword));
  EXPECT_EQ(user->token.size(), 32u);
  EXPECT_EQ(store_->FindUserByToken(user->token)->uid, user->uid);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "static/avatar/10001.png"));
  EXPECT_TRUE(store_->FindUserByMobile("13800000002")->need_sms);
  EXPECT_TRUE(store_->FindUserByMobile("13800000004")->info_absent);
  // An empty number or token finds nobody, so a caller that sends none is not taken for some
  // account.
  EXPECT_FALSE(store_->FindUserByMobile(""));
  EXPECT_FALSE(store_->FindUserByToken(""));
}

TEST_F(StoreTest, ListsRoomsByTemplateHotAndCollected) {
  std::set<int> templates;
  for (const auto& room : store_->ListRooms({})) templates.insert(room.templet);
  EXPECT_EQ(templates, (std::set<int>{1, 2, 3, 4, 5})) << "5: a template the client does not open";

  // The second value is the template, which counts for kTemplate; the third is the user whose
  // collection kCollected lists.
  RoomQuery dispatch{RoomQuery::Kind::kTemplate, 1};
  EXPECT_EQ(Ids(store_->ListRooms(dispatch)), (std::set<std::string>{"100001", "100005"}));

  auto hot = store_->ListRooms({RoomQuery::Kind::kHot});
  ASSERT_FALSE(hot.empty());
  // Rooms marked as top come before the others in the hot list.
  EXPECT_EQ(hot.front().is_top, 1);
  EXPECT_EQ(Ids(hot).count("100006"), 0u) << "closed rooms are not listed";

  const auto owner = store_->FindUserByMobile("13800000001");
  RoomQuery collected{RoomQuery::Kind::kCollected, 0, owner->uid};
  // Room 100006 is closed and missing from the hot list above, but a collection still shows it.
  EXPECT_EQ(Ids(store_->ListRooms(collected)), (std::set<std::string>{"100004", "100006"}));
  EXPECT_TRUE(store_->IsCollected(owner->uid, "100004"));
  EXPECT_FALSE(store_->IsCollected(owner->uid, "100001"));

  // The last two values are where the page starts and how many rooms it holds, so this one has the
  // third and fourth rooms of the list.
  RoomQuery second_page{RoomQuery::Kind::kAll, 0, 0, 2, 2};
  EXPECT_EQ(Ids(store_->ListRooms(second_page)), (std::set<std::string>{"100003", "100004"}));
}

TEST_F(StoreTest, RoomCarriesItsOwnerAdminsAndLargeChatRoomId) {
  auto room = store_->FindRoom("100001");
  ASSERT_TRUE(room);
  const auto owner = store_->FindUserByMobile("13800000001");
  const auto admin = store_->FindUserByMobile("13800000003");
  EXPECT_EQ(room->owner_token, owner->token);
  EXPECT_EQ(room->host_token, owner->token);
  EXPECT_EQ(room->admin_tokens, std::vector<std::string>{admin->token});
  // Larger than 4294967295, so the id is lost if it passes through a 32-bit integer on its way in
  // or out of the database.
  EXPECT_EQ(room->chat_room_id, 5000000001);
  // There are three answers: 1 for an open room, 0 for a closed one and nullopt for a user who
  // owns none. Callers must not treat nullopt and 0 as the same.
  EXPECT_EQ(store_->OwnRoomStatus(owner->uid), 1);
  EXPECT_EQ(store_->OwnRoomStatus(admin->uid), std::nullopt);
  EXPECT_EQ(store_->OwnRoomStatus(store_->FindUserByMobile("13800000010")->uid), 0)
      << "the owner of the closed room 100006";
  EXPECT_FALSE(store_->FindRoom("nope"));
}

TEST_F(StoreTest, SearchMatchesNumberOrTitleLiterally) {
  // The room number is a separate value from the id: 8003 finds the room whose id is 100003.
  EXPECT_EQ(Ids(store_->SearchRooms("8003")), (std::set<std::string>{"100003"}));
  EXPECT_EQ(Ids(store_->SearchRooms("电台")), (std::set<std::string>{"100004", "100008"}));
  // In an SQL LIKE pattern these two would match nearly every title, so finding nothing shows that
  // they are taken as plain characters. Empty text also finds nothing, not the whole list.
  EXPECT_TRUE(store_->SearchRooms("%").empty());
  EXPECT_TRUE(store_->SearchRooms("_").empty());
  EXPECT_TRUE(store_->SearchRooms("").empty());
}

// Keeps the order of the result, unlike Ids, because the search tests check the ranking too.
std::vector<std::string> Nicknames(const std::vector<UserRecord>& users) {
  std::vector<std::string> nicknames;
  for (const auto& user : users) nicknames.push_back(user.nickname);
  return nicknames;
}

TEST_F(StoreTest, UserSearchMatchesAPublicNumberOrPartOfANicknameLiterally) {
  using Names = std::vector<std::string>;
  const struct {
    const char* text;
    Names found;  // by uid
  } cases[] = {
      {"ALICE", {"Alice"}},  // Latin letters of either case, but not the full-width Ａ
      {"lice", {"Alice", "Ａlice"}},
      {"主", {"小鹿主持", "午后主播"}},
      {"12", {"123"}},
      {"66101", {"Alice"}},      // the public number, whole
      {"6610", {}},              // not a part of it
      {"13700000101", {}},       // nor the mobile number
      {"_", {"_Kiki"}},          // LIKE wildcards are plain characters
      {"%", {}},
      {"😀", {"😀笑脸"}},
      {"", {}},
      {"nobody", {}},
  };
  // A limit of 100 is far above the matches expected here, so a short result means that nothing
  // else matched and not that the page was cut.
  for (const auto& c : cases) {
    EXPECT_EQ(Nicknames(store_->SearchUsers(c.text, 0, 100)), c.found) << c.text;
  }
}

TEST_F(StoreTest, UserSearchPutsTheNumbersOwnerFirstAndPages) {
  const auto demo = store_->FindUserByMobile("13800000001");
  // After the rename, 66101 matches two users in different ways: Alice by her public number and
  // the demo user by nickname. The owner of the number has to come first.
  ASSERT_TRUE(store_->UpdateProfile(demo->uid, std::string("66101的粉丝"), std::nullopt));
  EXPECT_EQ(Nicknames(store_->SearchUsers("66101", 0, 100)), (std::vector<std::string>{"Alice", "66101的粉丝"}));
  EXPECT_TRUE(store_->SearchUsers("小鹿", 0, 100).empty()) << "the nickname as it is now";
  const auto god = store_->SearchUsers(demo->wek_no, 0, 100);
  ASSERT_EQ(god.size(), 1u);
  EXPECT_EQ(god[0].god_cat_logos.size(), 2u) << "with the category logos";

  const auto all = Nicknames(store_->SearchUsers("a", 0, 100));
  // More than 14 matches means that pages of seven need at least three pages, so the loop crosses
  // several page borders.
  ASSERT_GT(all.size(), 14u);
  std::vector<std::string> paged;
  // Offsets run from 0 to 98, which covers the 100 rows asked for above; pages past the end come
  // back empty. Joined together the pages must equal the single list, so a row repeated or skipped
  // at a border fails the test. The seed has to keep the matches for "a" at 100 or fewer.
  for (int offset = 0; offset < 100; offset += 7) {
    const auto page = Nicknames(store_->SearchUsers("a", offset, 7));
    EXPECT_LE(page.size(), 7u);
    paged.insert(paged.end(), page.begin(), page.end());
  }
  EXPECT_EQ(paged, all);
}

TEST_F(StoreTest, SmsCodeIsUsedUpExpiresAndStaysWithItsPurpose) {
  const std::int64_t now = 1'700'000'000;
  store_->SaveSmsCode("13800000003", "verify", "4242", now + 300);
  // Neither the wrong purpose here nor the wrong digits on the next line use up the code: the
  // third call still accepts it. Success does use it up, so the same call made again is refused.
  EXPECT_EQ(store_->CheckSmsCode("13800000003", "login", "4242", now), SmsCheck::kWrong);
  EXPECT_EQ(store_->CheckSmsCode("13800000003", "verify", "1111", now), SmsCheck::kWrong);
  EXPECT_EQ(store_->CheckSmsCode("13800000003", "verify", "4242", now), SmsCheck::kAccepted);
  EXPECT_EQ(store_->CheckSmsCode("13800000003", "verify", "4242", now), SmsCheck::kWrong);

  store_->SaveSmsCode("13800000003", "verify", "5151", now + 300);
  // One second past the end of the code's life. The digits are right, so the answer is kExpired
  // and not kWrong.
  EXPECT_EQ(store_->CheckSmsCode("13800000003", "verify", "5151", now + 301), SmsCheck::kExpired);
  // No code was saved for this number; the demo code is accepted without one.
  EXPECT_EQ(store_->CheckSmsCode("13900000000", "verify", std::string(protocol::kDemoSmsCode), now),
            SmsCheck::kAccepted);
}

TEST(SmsCodeTest, FourRandomDecimalDigits) {
  std::set<std::string> seen;
  // With 10000 possible codes, 200 draws give about 198 different ones on average, so the bound of
  // 150 below does not fail by chance but does catch a constant or barely changing code.
  for (int i = 0; i < 200; ++i) {
    const std::string code = RandomSmsCode();
    // The length check covers leading zeros: a drawn 42 has to come out as "0042".
    ASSERT_EQ(code.size(), 4u) << code;
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << code;
    seen.insert(code);
  }
  EXPECT_GT(seen.size(), 150u) << "codes are drawn at random";
}

TEST_F(StoreTest, AuthTokenServesOnceAndExpires) {
  const std::int64_t now = 1'700'000'000;
  const std::string token = store_->IssueAuthToken("13800000003", now + 300);
  // Taking a token returns the mobile number it was issued for and removes it, so the same call on
  // the next line gets nothing although the token has not expired.
  EXPECT_EQ(store_->TakeAuthToken(token, now), std::string("13800000003"));
  EXPECT_EQ(store_->TakeAuthToken(token, now), std::nullopt);
  const std::string late = store_->IssueAuthToken("13800000003", now + 300);
  EXPECT_EQ(store_->TakeAuthToken(late, now + 301), std::nullopt);
}

TEST_F(StoreTest, CataloguesHoldPaidAndFreeGiftsAndEmoji) {
  // The argument picks one half of the catalogue: true for free gifts, false for paid ones. The
  // price is text, and "0" marks a free gift.
  auto paid = store_->Gifts(false);
  auto free = store_->Gifts(true);
  ASSERT_FALSE(paid.empty());
  ASSERT_FALSE(free.empty());
  for (const auto& gift : free) EXPECT_EQ(gift.price, "0");
  for (const auto& gift : paid) EXPECT_NE(gift.price, "0");
  EXPECT_FALSE(store_->Emojis().empty());
  EXPECT_EQ(store_->Emojis().front().need_unlock, "0");
}

TEST_F(StoreTest, OneOwnerHasNoAvatarPicture) {
  const auto room = store_->FindRoom("100010");
  ASSERT_TRUE(room);
  // The room still names a picture address for this owner although no such file exists, so whoever
  // loads it has to cope with a missing image.
  EXPECT_NE(room->owner_avatar.find("/static/avatar/10014.png"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "static/avatar/10014.png"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "static/avatar/10013.png"));
}

TEST_F(StoreTest, BenchRoomsFillATabOfTheirOwnAndAreReplacedOnEachStart) {
  store_->ReplaceBenchRooms(dir_ / "static", 30);
  const auto tabs = store_->RoomTabs();
  // The six seeded tabs and the bench tab, which comes last.
  ASSERT_EQ(tabs.size(), 7u);
  EXPECT_EQ(tabs.back().template_name, kBenchTabName);
  EXPECT_EQ(tabs.back().template_id, std::to_string(kBenchTemplet));

  const auto bench = store_->ListRooms({RoomQuery::Kind::kTemplate, kBenchTemplet});
  ASSERT_EQ(bench.size(), 30u);
  std::set<std::string> owners, avatars;
  for (const auto& room : bench) {
    owners.insert(room.owner_token);
    avatars.insert(room.owner_avatar);
    // Skips the eight characters of "/static/", leaving the path below the static folder, so the
    // picture address can be checked against the file on disk.
    const auto file = room.owner_avatar.substr(room.owner_avatar.find("/static/") + 8);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "static" / file)) << file;
  }
  // As many different owners and pictures as rooms, so no two bench rooms share either.
  EXPECT_EQ(owners.size(), 30u);
  EXPECT_EQ(avatars.size(), 30u);
  for (const auto& room : store_->ListRooms({RoomQuery::Kind::kHot})) {
    EXPECT_NE(room.templet, kBenchTemplet) << room.room_id;
  }

  // The call replaces the earlier set and does not add to it: 30 rooms become 5, not 35. With zero
  // the tab goes as well, and the count falls from seven back to six.
  store_->ReplaceBenchRooms(dir_ / "static", 5);
  EXPECT_EQ(store_->ListRooms({RoomQuery::Kind::kTemplate, kBenchTemplet}).size(), 5u);
  store_->ReplaceBenchRooms(dir_ / "static", 0);
  EXPECT_TRUE(store_->ListRooms({RoomQuery::Kind::kTemplate, kBenchTemplet}).empty());
  EXPECT_EQ(store_->RoomTabs().size(), 6u);
  EXPECT_FALSE(store_->FindUserByMobile("13900000001"));
}

TEST_F(StoreTest, BenchGiftsFollowTheDemoCatalogueWithPicturesOfTheirOwnAndAreReplacedOnEachStart) {
  // Counted before the bench gifts are added, so the test does not depend on the size of the demo
  // catalogue. Bench gifts follow the demo ones, which makes this count the index of the first.
  const std::size_t demo = store_->Gifts(false).size();
  store_->ReplaceBenchGifts(dir_ / "static", 12);
  const auto gifts = store_->Gifts(false);
  ASSERT_EQ(gifts.size(), demo + 12);
  std::set<std::string> pictures;
  for (std::size_t i = demo; i < gifts.size(); ++i) {
    // Ids rise by one from kBenchFirstGiftId: the gift at index demo has that id, and the one at
    // demo + 11 has it plus 11.
    EXPECT_EQ(gifts[i].id, std::to_string(kBenchFirstGiftId + static_cast<int>(i - demo))) << "in order";
    EXPECT_EQ(gifts[i].free, 0);
    EXPECT_TRUE(gifts[i].animation_url.empty());
    pictures.insert(gifts[i].gift_img);
    const auto file = gifts[i].gift_img.substr(gifts[i].gift_img.find("/static/") + 8);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "static" / file)) << file;
  }
  EXPECT_EQ(pictures.size(), 12u);
  EXPECT_TRUE(store_->Gifts(true).size() > 0) << "the free gifts stay";

  store_->ReplaceBenchGifts(dir_ / "static", 3);
  EXPECT_EQ(store_->Gifts(false).size(), demo + 3);
  store_->ReplaceBenchGifts(dir_ / "static", 0);
  EXPECT_EQ(store_->Gifts(false).size(), demo);
}

TEST_F(StoreTest, AFolderOfAnOlderDemoVersionIsSeededAnew) {
  // Closes the store first, so the direct edit below does not compete with its connection. The
  // inner block closes the second connection in turn before the store is opened again.
  store_.reset();
  {
    SqliteDb db(dir_ / "service.db");
    // Removing a seeded room leaves a visible gap: finding 100009 again after the reopen shows
    // that the data was seeded anew and not just given a new version number.
    db.Exec("DELETE FROM rooms WHERE room_id = '100009'");
    db.Exec("UPDATE meta SET value = '1' WHERE key = 'schema_version'");
  }
  store_ = std::make_unique<Store>(dir_ / "service.db", dir_ / "static");
  EXPECT_TRUE(store_->FindRoom("100009"));
  EXPECT_EQ(store_->RoomTabs().size(), 6u);
}

// The page's one statement agrees with the per-room lookups of the room and the collection,
// for every list and viewer, and a kept statement sees the changes made since its last use.
TEST_F(StoreTest, AListPageCarriesTheViewersCollectedFlagsAndEachRoomsAdminsInOrder) {
  const auto owner = store_->FindUserByMobile("13800000001");
  const auto admin = store_->FindUserByMobile("13800000003");
  const auto second = store_->FindUserByMobile("13800000006");
  // Gives room 100001 a second admin, because the order of the admins cannot be checked with one.
  ASSERT_TRUE(store_->SetRoomAdmin("100001", second->uid, true));
  const RoomQuery queries[] = {{RoomQuery::Kind::kAll},
                               {RoomQuery::Kind::kHot},
                               {RoomQuery::Kind::kTemplate, 1},
                               {RoomQuery::Kind::kCollected, 0, owner->uid},
                               {RoomQuery::Kind::kAll, 0, 0, 3, 2}};
  // The first round ends by changing two collections, and the second repeats the same queries. A
  // statement that kept rows or bound values from its earlier use would then disagree with the
  // direct lookups.
  for (int round = 0; round < 2; ++round) {
    for (const auto& query : queries) {
      // The collected query is bound to the owner, but the page is also read as the admin: the
      // list then holds the owner's rooms while the flags have to be the admin's.
      for (const auto& viewer : {owner, admin}) {
        const auto page = store_->ListRoomPage(query, viewer->uid);
        EXPECT_EQ(page.size(), store_->ListRooms(query).size());
        for (const auto& listed : page) {
          SCOPED_TRACE(listed.room.room_id + " for " + viewer->mobile);
          EXPECT_EQ(listed.collected, store_->IsCollected(viewer->uid, listed.room.room_id));
          EXPECT_EQ(listed.room.admin_tokens, store_->FindRoom(listed.room.room_id)->admin_tokens);
          EXPECT_EQ(listed.room.owner_token, store_->FindRoom(listed.room.room_id)->owner_token);
        }
      }
    }
    store_->SetCollected(admin->uid, "100001", true);
    store_->SetCollected(owner->uid, "100004", false);
  }
  std::map<std::string, ListedRoom> by_id;
  for (auto& listed : store_->ListRoomPage({RoomQuery::Kind::kAll}, admin->uid)) {
    by_id.emplace(listed.room.room_id, listed);
  }
  EXPECT_EQ(by_id.at("100001").room.admin_tokens, (std::vector<std::string>{admin->token, second->token}));
  EXPECT_TRUE(by_id.at("100001").collected);
  // A room without admins has an empty list, not a list holding one empty token.
  EXPECT_TRUE(by_id.at("100002").room.admin_tokens.empty());
  EXPECT_FALSE(by_id.at("100002").collected);
}

TEST_F(StoreTest, GiftsAddToTheRoomsSeededIncomeAndTheTotalIsKept) {
  const RoomRecord room = store_->ListRooms({RoomQuery::Kind::kHot}).front();
  // The total is kept as text in the record, while AddRoomIncome takes and returns numbers. It
  // returns the new total, so adding 10 and then 5 gives seeded + 10 and then seeded + 15.
  const std::int64_t seeded = std::stoll(room.total_income);
  EXPECT_EQ(store_->AddRoomIncome(room.room_id, 10), seeded + 10);
  EXPECT_EQ(store_->AddRoomIncome(room.room_id, 5), seeded + 15);
  // The old store is destroyed before a new one opens the same file, so the total checked below
  // comes from the disk.
  store_.reset();
  store_ = std::make_unique<Store>(dir_ / "service.db", dir_ / "static");
  EXPECT_EQ(store_->FindRoom(room.room_id)->total_income, std::to_string(seeded + 15));
}

TEST_F(StoreTest, ReopeningKeepsStateAndDoesNotSeedAgain) {
  const auto before = store_->FindUserByMobile("13800000001");
  // Renewed after seeding, so the reopened store can know this value only if it was written to the
  // file.
  const std::string access = store_->RenewAccessToken(before->uid);
  store_.reset();
  store_ = std::make_unique<Store>(dir_ / "service.db", dir_ / "static");
  const auto after = store_->FindUserByMobile("13800000001");
  EXPECT_EQ(after->token, before->token);
  EXPECT_EQ(after->access_token, access);
  EXPECT_EQ(store_->RoomTabs().size(), 6u);
}

// Runs `read` on `readers` threads while this one makes `writes` writes (`write(i)` makes the
// i-th) until the writer is done, and a few reads after. `read` gets how many writes were made
// before it began and answers what it found wrong ("" for nothing); each reader's first
// failure is returned.
std::vector<std::string> ReadWhileWriting(int readers, int writes,
                                          const std::function<std::string(int)>& read,
                                          const std::function<void(int)>& write) {
  // Raised after a write has returned, so it may lag behind the database but does not run ahead of
  // it. That makes it a lower bound for what a read started now has to see.
  std::atomic<int> committed{0};
  std::atomic<bool> writing{true};
  // One slot for each reader and no resizing while they run, so the threads write to different
  // strings and need no lock.
  std::vector<std::string> failures(readers);
  std::vector<std::thread> threads;
  for (int r = 0; r < readers; ++r) {
    // r is captured by value because the loop goes on changing it; the rest is shared by reference
    // and outlives the threads, which are joined before the return.
    threads.emplace_back([&, r] {
      int reads = 0;
      // Bounded by the writer's writes.
      for (bool last = false; (!last || reads < 5) && failures[r].empty(); ++reads) {
        // Read before the count below. Once this sees the writer finished, the count is final, so
        // at least one read is checked against all the writes. A reader without failures also
        // makes five reads or more, even if the writer is done before it starts.
        last = !writing.load();
        failures[r] = read(committed.load());
      }
    });
  }
  for (int i = 0; i < writes; ++i) {
    write(i);
    // Has to follow the write: counting first would let a reader demand a row that is not
    // committed yet.
    committed = i + 1;
  }
  writing = false;
  // After the join no reader touches failures any more, so it can be returned without a lock.
  for (auto& thread : threads) thread.join();
  return failures;
}

// Requests read side by side on connections of their threads' own while another thread
// writes: every read sees each write committed before it began, and whole pages only.
TEST_F(StoreTest, ReadsOnManyThreadsSeeEveryWriteCommittedBeforeThem) {
  constexpr int kRooms = 40;
  constexpr int kReaders = 6;
  constexpr int kFirstBenchRoom = 200001;
  store_->ReplaceBenchRooms(dir_ / "static", kRooms);
  const auto viewer = store_->FindUserByMobile("13800000002");
  ASSERT_TRUE(viewer);
  // The page size of 200 is above the 40 rooms that will be collected, so the size of the page
  // gives the number of writes seen.
  const RoomQuery collected{RoomQuery::Kind::kCollected, 0, viewer->uid, 0, 200};
  ASSERT_TRUE(store_->ListRoomPage(collected, viewer->uid).empty());
  const auto hot = store_->ListRoomPage({RoomQuery::Kind::kHot}, viewer->uid);
  ASSERT_FALSE(hot.empty());

  const auto failures = ReadWhileWriting(
      kReaders, kRooms,
      [&](int before) -> std::string {
        // The reader reports problems as text and leaves the expectations to the main thread,
        // which checks them after the join.
        const auto page = store_->ListRoomPage(collected, viewer->uid);
        const auto user = store_->FindUserByToken(viewer->token);
        // More rows than counted is fine, since a write may be committed during the read or before
        // the counter is raised. Fewer means that a finished write was missed.
        if (static_cast<int>(page.size()) < before) {
          return "saw " + std::to_string(page.size()) + " of " + std::to_string(before);
        }
        for (const auto& listed : page) {
          if (!listed.collected || listed.room.owner_token.empty()) return "half a row";
        }
        if (!user || user->uid != viewer->uid) return "lost the account";
        // The hot list leaves out bench rooms and collecting does not change it, so its size has
        // to hold while the writer runs.
        if (store_->ListRoomPage({RoomQuery::Kind::kHot}, viewer->uid).size() != hot.size()) {
          return "hot page changed";
        }
        return "";
      },
      [&](int i) { store_->SetCollected(viewer->uid, std::to_string(kFirstBenchRoom + i), true); });
  for (int r = 0; r < kReaders; ++r) EXPECT_EQ(failures[r], "") << "reader " << r;
  EXPECT_EQ(store_->ListRoomPage(collected, viewer->uid).size(), static_cast<std::size_t>(kRooms));
}

// The follow and fans lists and the user search read on the request threads' own connections
// too: each read sees every follow and rename committed before it began.
TEST_F(StoreTest, FollowsFansAndSearchOnManyThreadsSeeEveryWriteCommittedBeforeThem) {
  constexpr int kFollows = 30;
  constexpr int kReaders = 6;
  const auto viewer = store_->FindUserByMobile("13800000002");
  ASSERT_TRUE(viewer);
  std::vector<std::int64_t> targets;
  // The targets are 30 seeded accounts with the numbers 13700000101 to 13700000130.
  for (int i = 0; i < kFollows; ++i) {
    const auto user = store_->FindUserByMobile("13700000" + std::to_string(101 + i));
    ASSERT_TRUE(user);
    targets.push_back(user->uid);
  }
  // Both lists have to start empty, because the reader compares their sizes directly with the
  // number of writes.
  ASSERT_TRUE(store_->Followees(viewer->uid).empty());
  ASSERT_TRUE(store_->SearchUsers("追随", 0, 100).empty());

  const auto failures = ReadWhileWriting(
      kReaders, kFollows,
      [&](int before) -> std::string {
        const auto followees = store_->Followees(viewer->uid);
        const auto found = store_->SearchUsers("追随", 0, 100);
        if (static_cast<int>(followees.size()) < before || static_cast<int>(found.size()) < before) {
          return "saw " + std::to_string(followees.size()) + " follows and " +
                 std::to_string(found.size()) + " renamed of " + std::to_string(before);
        }
        // With no write counted yet there is no last target, and the index below would be -1.
        if (before == 0) return "";
        // Checks the latest counted follow from the other side: with before at 3, the viewer has
        // to be among the fans of targets[2].
        const auto fans = store_->Fans(targets[before - 1], 0, 100);
        const bool fan = std::any_of(fans.begin(), fans.end(),
                                     [&](const FollowRecord& f) { return f.uid == viewer->uid; });
        return fan ? "" : "not a fan of " + std::to_string(before - 1);
      },
      [&](int i) {
        // Two separate changes make up one counted write. A reader may see the follow without the
        // rename, so it compares each list with the count and not the two with each other.
        store_->SetFollow(viewer->uid, targets[i], true);
        EXPECT_TRUE(store_->UpdateProfile(targets[i], "追随" + std::to_string(i), std::nullopt));
      });
  for (int r = 0; r < kReaders; ++r) EXPECT_EQ(failures[r], "") << "reader " << r;
  EXPECT_EQ(store_->Followees(viewer->uid).size(), static_cast<std::size_t>(kFollows));
}

// An answer and an account are kept on their thread until a commit of the store may have
// changed what they were read from.
TEST_F(StoreTest, KeptAnswersAndAccountsLastUntilTheNextCommit) {
  const auto viewer = store_->FindUserByMobile("13800000002");
  ASSERT_TRUE(viewer);
  // Counts how often the answer is really built, which tells a kept answer from one built again
  // with the same text.
  int made = 0;
  // The text joins the size of the collection and the nickname, so it depends on two kinds of
  // data. The key stays the same, so nothing but a commit or another thread makes it build again.
  auto answer = [&] {
    return store_->KeptAnswer("key", [&] {
      ++made;
      return std::to_string(store_->ListRoomPage({RoomQuery::Kind::kCollected, 0, viewer->uid}, viewer->uid).size()) +
             " " + store_->FindUserByToken(viewer->token)->nickname;
    });
  };
  const struct {
    const char* change;
    std::function<void()> write;  // nothing: no commit
    std::string expected;
    int made;
  } steps[] = {
      {"first call", {}, "0 星河", 1},
      {"nothing committed", {}, "0 星河", 1},
      {"a read", [&] { store_->RoomTabs(); }, "0 星河", 1},
      {"collected", [&] { store_->SetCollected(viewer->uid, "100001", true); }, "1 星河", 2},
      {"renamed", [&] { store_->UpdateProfile(viewer->uid, std::string("星河2"), std::nullopt); }, "1 星河2", 3},
      {"a write of a transaction", [&] { store_->ReplaceBenchRooms(dir_ / "static", 1); }, "1 星河2", 4},
      {"renamed again", [&] { store_->UpdateProfile(viewer->uid, std::string("星河3"), std::nullopt); }, "1 星河3", 5},
  };
  for (const auto& step : steps) {
    // An empty std::function tests as false, so the first two steps just ask again.
    if (step.write) step.write();
    EXPECT_EQ(answer(), step.expected) << step.change;
    EXPECT_EQ(made, step.made) << step.change;
  }
  // Another thread keeps its own.
  std::thread([&] { EXPECT_EQ(answer(), "1 星河3"); }).join();
  // Five answers built on this thread and one on the other, which had none kept although the key
  // was the same.
  EXPECT_EQ(made, 6);
  EXPECT_EQ(store_->FindUserByToken(viewer->token)->nickname, "星河3");
}

}  // namespace
}  // namespace talvo::service
