// Demo data of a fresh service: accounts, rooms of every template in the lobby tabs, gifts,
// room emoji and their pictures. See service/README.md for the accounts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "service/sqlite_db.h"

namespace talvo::service {

// Password of every demo account.
inline constexpr std::string_view kDemoPassword = "talvo123";

// Fills an empty database (inside the caller's transaction) and writes the pictures below
// static_dir.
void SeedDemoData(SqliteDb& db, const std::filesystem::path& static_dir);

// The service's own account: its token is one of the system accounts the client lists apart
// (notices and customer service), so `ctl message` can write as one. It logs in like the others.
inline constexpr std::string_view kSystemMobile = "13800000015";
inline constexpr std::string_view kSystemAccountToken = "3c9a1f1a0d5e4b8f9a2c6e7d1b0f4a21";

// The players who listen for dispatch orders: how many of each gender ("1" male, "0" female).
inline constexpr int kDispatchPlayersMale = 720;
inline constexpr int kDispatchPlayersFemale = 760;
// The dispatch categories: id, name and the price steps offered.
struct DispatchCategorySeed {
  const char* id;
  const char* name;
  const char* prices[3];
};
inline constexpr DispatchCategorySeed kDispatchCategories[] = {
    {"1", "王者荣耀", {"10-20", "20-50", "50以上"}},
    {"2", "英雄联盟", {"10-30", "30-60", "60以上"}},
    {"3", "绝地求生", {"15-30", "30-80", "80以上"}},
    {"4", "声优聊天", {"5-10", "10-30", "30以上"}},
    {"5", "和平精英", {"10-20", "20-40", "40以上"}},
};
// The categories beyond the usual ones (the trade host's "more" list), in groups: each group's
// parent name and its categories (id, name). Ids apart from the usual categories'.
struct MoreDispatchCategorySeed {
  const char* id;
  const char* name;
};
struct MoreDispatchGroupSeed {
  const char* parent_name;
  MoreDispatchCategorySeed categories[4];
  int count;
};
inline constexpr MoreDispatchGroupSeed kMoreDispatchGroups[] = {
    {"手游", {{"11", "原神"}, {"12", "蛋仔派对"}, {"13", "金铲铲之战"}, {"14", "光遇"}}, 4},
    {"端游", {{"21", "永劫无间"}, {"22", "CS2"}, {"23", "守望先锋"}}, 3},
    {"娱乐", {{"31", "唱歌"}, {"32", "哄睡"}}, 2},
};
// The guard seats offered in a radio room: level (1 gold, 2 silver, 3 bronze), name, diamonds
// and days.
struct GuardSeatOffer {
  int level;
  const char* level_name;  // as the store keeps it
  const char* name;
  int price;
  int days;
};
inline constexpr GuardSeatOffer kGuardSeatOffers[] = {
    {1, "gold", "金牌守护", 520, 30},
    {2, "silver", "银牌守护", 330, 30},
    {3, "bronze", "铜牌守护", 130, 30},
};

// The game emoji's outcomes: how many the emoji has (0: not a game emoji), and the picture of
// each, below the static folder ("emoji/ID_result_N.png", N from 1).
int EmojiGameOutcomes(std::string_view emoji_id);
std::string EmojiResultPicturePath(std::string_view emoji_id, int outcome);
// The address of a picture below the static folder.
std::string StaticPictureUrl(const std::string& relative);

// The benchmark tab (talvo-service --bench-rooms N): rooms of a template of their own, so they
// show in that tab only, each owned by an account of its own with its own avatar picture.
inline constexpr int kBenchTemplet = 9;
inline constexpr const char* kBenchTabName = "压测";
inline constexpr std::int64_t kBenchFirstUid = 20001;

// The peers of the session-list benchmark (talvo-service --bench-sessions N): uid
// kBenchPeerFirstUid.., mobile 136 followed by the peer's index in 8 digits, nickname 会话N.
inline constexpr std::int64_t kBenchPeerFirstUid = 40001;
// Keeps the first `count` peers (inside the caller's transaction), making the missing ones and
// removing the others; a peer kept keeps his token, so his conversations stay his.
void SeedBenchPeers(SqliteDb& db, const std::filesystem::path& static_dir, int count);

// The gift panel's benchmark (talvo-service --bench-gifts N): paid gifts kBenchFirstGiftId..,
// after the demo catalogue, each with a picture of its own and no animation.
inline constexpr int kBenchFirstGiftId = 10001;
// Replaces the benchmark gifts (inside the caller's transaction) with `count` of them; 0
// removes them.
void SeedBenchGifts(SqliteDb& db, const std::filesystem::path& static_dir, int count);

// Replaces the benchmark tab and its rooms and owners (inside the caller's transaction) with
// `count` open rooms; 0 removes them.
void SeedBenchRooms(SqliteDb& db, const std::filesystem::path& static_dir, int count);

}  // namespace talvo::service
