// The service's state in SQLite (DIR/service.db): accounts, rooms, tabs, catalogues and the
// short-lived SMS codes and authentication tokens. Seeded with the demo data on first open.
// Every operation is whole and safe to call from any thread. Writes share one connection under
// one lock; the reads that every request makes (finding its caller, room tabs and list pages)
// run on a connection of the calling thread's own, without that lock (WAL: a read sees every
// write committed before it began and never waits for a writer).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "service/records.h"
#include "service/sqlite_db.h"

namespace talvo::service {

enum class SmsCheck { kAccepted, kWrong, kExpired };

struct RoomQuery {
  enum class Kind { kAll, kHot, kCollected, kTemplate } kind = Kind::kAll;
  int templet = 0;               // for kTemplate
  std::int64_t user_uid = 0;     // for kCollected
  int offset = 0;
  int limit = 200;
};

// A room of a list page, with the asker's collected flag.
struct ListedRoom {
  RoomRecord room;
  bool collected = false;
};

class Store {
 public:
  // Opens or creates the database; a new one gets the schema and the demo data, whose images
  // are written below static_dir.
  Store(const std::filesystem::path& db_path, const std::filesystem::path& static_dir);

  std::optional<UserRecord> FindUserByMobile(std::string_view mobile);
  std::optional<UserRecord> FindUserByToken(std::string_view token);
  // The account whose current access token this is (nobody for an empty text).
  std::optional<UserRecord> FindUserByAccessToken(std::string_view access_token);
  // The account of a public number (the Agora voice engine's uid).
  std::optional<UserRecord> FindUserByWekNo(std::string_view wek_no);
  // The rooms an account has entered and not left (what a voice login into a room needs
  // unless the account owns the room); kept across restarts.
  void MarkRoomEntered(std::int64_t uid, std::string_view room_id, bool entered);
  bool HasEnteredRoom(std::int64_t uid, std::string_view room_id);
  std::optional<UserRecord> FindUserByUid(std::int64_t uid);
  // The accounts whose public number is the text or whose nickname holds it (Latin letters
  // of either case), the number's owner first, then by uid; from `offset` on, at most
  // `limit`. Nobody for an empty text.
  std::vector<UserRecord> SearchUsers(std::string_view text, std::int64_t offset, int limit);
  // Sets the nickname and the avatar URL that are given; the account as it is then, or nullopt
  // when there is no such account.
  std::optional<UserRecord> UpdateProfile(std::int64_t uid, const std::optional<std::string>& nickname,
                                          const std::optional<std::string>& avatar);
  // Gives the account a new access token and returns it.
  std::string RenewAccessToken(std::int64_t uid);
  // The account's access token ends (its logout): requests carrying it act for nobody.
  void EndAccessToken(std::int64_t uid);

  // SMS codes per mobile number and purpose; a new code replaces the previous one.
  void SaveSmsCode(std::string_view mobile, std::string_view purpose, std::string_view code,
                   std::int64_t expires_at);
  // A right code is used up; the demo code is accepted for every number.
  SmsCheck CheckSmsCode(std::string_view mobile, std::string_view purpose, std::string_view code,
                        std::int64_t now);
  // One-time token proving a checked SMS code, exchanged for a login.
  std::string IssueAuthToken(std::string_view mobile, std::int64_t expires_at);
  // The mobile number the token was issued for, when it is valid; the token is used up.
  std::optional<std::string> TakeAuthToken(std::string_view token, std::int64_t now);

  // Replaces the benchmark tab with `count` rooms of their own owners (none for 0); the hot
  // list never shows them.
  void ReplaceBenchRooms(const std::filesystem::path& static_dir, int count);
  // Replaces the benchmark gifts with `count` paid gifts after the demo catalogue (none for 0).
  void ReplaceBenchGifts(const std::filesystem::path& static_dir, int count);
  // The session-list benchmark's peers (seed.h, SeedBenchPeers): the first `count` of them.
  std::vector<UserRecord> ReplaceBenchPeers(const std::filesystem::path& static_dir, int count);

  std::vector<RoomTabRecord> RoomTabs();
  std::vector<RoomRecord> ListRooms(const RoomQuery& query);
  // The page as ListRooms has it, each room with whether `viewer_uid` collected it: one
  // statement, kept prepared, for the rooms, their owners, hosts, admins and the flags.
  std::vector<ListedRoom> ListRoomPage(const RoomQuery& query, std::int64_t viewer_uid);
  // An answer made of nothing but reads of the store, kept on the calling thread under `key`
  // until the store commits anything: `make` runs on the first call and after a commit changed
  // what it may have read. (The service writes its database through the store alone.)
  std::string KeptAnswer(std::string_view key, const std::function<std::string()>& make);
  // By room id, or by chat-room id as room commands name it.
  std::optional<RoomRecord> FindRoom(std::string_view room_id);
  std::optional<RoomRecord> FindRoomByChatRoom(std::int64_t chat_room_id);
  // Opens (1) or closes (0) the room; false when there is no such room.
  bool SetRoomStatus(std::string_view room_id, int status);
  // The account's room, opened with this title and template: reopened when it has one, else a
  // new room of its own (numbers after the highest).
  RoomRecord OpenOwnRoom(std::int64_t uid, std::string_view title, int templet);
  // The account's own room, open or not.
  std::optional<RoomRecord> FindOwnRoom(std::int64_t uid);
  // The open command: title, tag and template of the room, which is opened.
  void UpdateRoomInfo(std::string_view room_id, std::string_view title, std::string_view tag,
                      int templet);
  // Makes the account an admin of the room or no longer one; false when nothing changed.
  bool SetRoomAdmin(std::string_view room_id, std::int64_t uid, bool admin);
  void SetRoomPassword(std::string_view room_id, std::string_view password);
  // The account may not enter the room's chat room.
  bool IsBlacklisted(std::string_view room_id, std::int64_t uid);
  // Puts the account on the room's blacklist with the ban's reason (a second ban keeps the
  // later reason) or takes it off; false when nothing changed.
  bool SetBlacklisted(std::string_view room_id, std::int64_t uid, bool listed,
                      std::string_view reason = {});
  // The reason of the account's ban in the room; nothing when he is not banned there.
  std::optional<std::string> BanReason(std::string_view room_id, std::int64_t uid);
  // The room's blacklist, in the order listed.
  std::vector<UserRecord> Blacklist(std::string_view room_id);
  // The hosts the owner added to the room's host list (beside the host of the host seat), in
  // the order added; false when nothing changed. A host added is pending until confirmed.
  bool SetListedHost(std::string_view room_id, std::int64_t uid, bool listed);
  // Confirms a pending host; false when the account is not a pending host of the room.
  bool ConfirmListedHost(std::string_view room_id, std::int64_t uid);
  // Whether the listed host still waits for his confirmation; nothing when he is not listed.
  std::optional<bool> ListedHostPending(std::string_view room_id, std::int64_t uid);
  std::vector<UserRecord> ListedHosts(std::string_view room_id);
  // Rooms whose number equals the text or whose title contains it.
  std::vector<RoomRecord> SearchRooms(std::string_view text);
  bool IsCollected(std::int64_t uid, std::string_view room_id);
  // Adds the room to the account's collection or takes it out (either may be a no-op).
  void SetCollected(std::int64_t uid, std::string_view room_id, bool collected);
  // The room's listed host; 0 leaves it without one.
  void SetRoomHost(std::string_view room_id, std::int64_t host_uid);
  // The status of the room the account owns (1 open, 0 closed), or nullopt when it owns none.
  std::optional<int> OwnRoomStatus(std::int64_t uid);

  // Follows: an account follows another; two who follow each other are friends, and each may
  // give the other an alias.
  void SetFollow(std::int64_t follower, std::int64_t followee, bool on);
  bool Follows(std::int64_t follower, std::int64_t followee);
  // Since when (seconds since 1970) `follower` follows `followee`; nullopt when he does not.
  std::optional<std::int64_t> FollowSince(std::int64_t follower, std::int64_t followee);
  // The service categories the account offers, in its order (empty for one who offers none).
  std::vector<GodCategoryRecord> GodCategories(std::int64_t uid);
  // The accounts `uid` follows, in the order it followed them; mutual: they follow it back.
  std::vector<FollowRecord> Followees(std::int64_t uid);
  // The accounts that follow `uid`, the latest first, from `offset` on, at most `limit`.
  std::vector<FollowRecord> Fans(std::int64_t uid, std::int64_t offset, int limit);
  std::vector<FriendRecord> Friends(std::int64_t uid);
  // False when `friend_uid` is not followed by `uid`.
  bool SetFriendAlias(std::int64_t uid, std::int64_t friend_uid, const std::string& alias);

  std::vector<GiftRecord> Gifts(bool free);
  // Takes `diamonds` from the account's balance when it holds that many; false (nothing taken)
  // otherwise.
  bool TakeDiamonds(std::int64_t uid, std::int64_t diamonds);
  // Adds `diamonds` (0 or more) to the balance; false, nothing added, when the sum would not fit.
  bool AddDiamonds(std::int64_t uid, std::int64_t diamonds);
  // The operator's command: the balance becomes `diamonds`.
  void SetBalance(std::int64_t uid, std::int64_t diamonds);
  // Adds a gift's worth to the room's total income (its "总人气") and returns the new total.
  std::int64_t AddRoomIncome(std::string_view room_id, std::int64_t diamonds);
  std::vector<EmojiRecord> Emojis();
  std::optional<EmojiRecord> FindEmoji(std::string_view id);
  // Takes `price` diamonds and holds the emoji for `days` more days (0: for ever); false, with
  // nothing taken, when the balance is short.
  bool BuyEmoji(std::int64_t uid, std::string_view emoji_id, std::int64_t price, int days);
  // The account holds the emoji and its time has not run out.
  bool HoldsEmoji(std::int64_t uid, std::string_view emoji_id);
  // The operator's command: how many of the emojis to unlock the account has unlocked today.
  void SetEmojiAllowance(std::int64_t uid, int emoji_count);
  // The operator's command: the purchase ends at `expires_at` (seconds since 1970; 0 never).
  void SetEmojiPurchase(std::int64_t uid, std::string_view emoji_id, std::int64_t expires_at);

  // The room's notice and welcome message (empty texts when it has none).
  RoomNoticeRecord RoomNotice(std::string_view room_id);
  // The owner's edit: the room's title and its notice's content and welcome message at once.
  void UpdateRoomNotice(std::string_view room_id, std::string_view title, std::string_view content,
                        std::string_view welcome_message);
  // The account's emoji allowance; the mark of a newly unlocked emoji is given once.
  EmojiAllowanceRecord TakeEmojiAllowance(std::int64_t uid);
  // The guards of the host's radio room, gold first, then silver, then bronze.
  std::vector<GuardSeatRecord> GuardSeats(std::int64_t host_uid);
  // The account's guard seat for the host while days are left on it.
  std::optional<GuardSeatRecord> GuardSeatOf(std::int64_t host_uid, std::int64_t uid);
  // Buys `days` of a level: the same level runs on, another replaces it (one seat per host).
  void AddGuardSeatDays(std::int64_t host_uid, std::int64_t uid, std::string_view level, int days);
  // The operator's command: the seat of that level with `days` left (0 expires it).
  void SetGuardSeat(std::int64_t host_uid, std::int64_t uid, std::string_view level, int days);

  // Dispatch orders (store_orders.cpp).
  DispatchOrderRecord StartDispatchOrder(std::string_view room_id, std::int64_t host_uid,
                                         std::string_view cat_name, std::string_view god_gender,
                                         int god_num, std::int64_t now);
  std::optional<DispatchOrderRecord> FindDispatchOrder(std::string_view id);
  // Every order, or those of one room, in the order started.
  std::vector<DispatchOrderRecord> DispatchOrders(std::string_view room_id);
  void SetDispatchPages(std::string_view id, int pages);
  void StopDispatchOrder(std::string_view id, std::string_view reason);
  // The host's orders in the room started at or after `since`.
  int CountDispatchOrders(std::string_view room_id, std::int64_t host_uid, std::int64_t since);
  // Records the audition of `uid` for the order (a later type replaces an earlier).
  // The keys of an order's push of `page` as they came (a JSON object's text); one per page.
  void SaveDispatchPush(std::string_view dispatch_id, int page, std::string_view keys);
  // "dispatch_id page keys" of every push of the order (of every order for ""), in order.
  std::vector<DispatchPushRecord> DispatchPushes(std::string_view dispatch_id);
  // How many players of the gender ("1" male, "0" female) listen for orders: `fallback` until
  // set.
  int DispatchPlayers(std::string_view gender, int fallback);
  void SetDispatchPlayers(std::string_view gender, int players);
  void SaveAuditionRecord(std::string_view dispatch_id, std::int64_t uid, int type);
  // Every record, or those of one order, in the order saved.
  std::vector<AuditionRecord> AuditionRecords(std::string_view dispatch_id);

  // Order bosses and their ratings (store_ratings.cpp).
  // The room's running order, the latest started when there are several.
  std::optional<DispatchOrderRecord> RunningDispatchOrder(std::string_view room_id);
  // `uid` took the order's boss seat while it ran.
  void AddOrderBoss(std::string_view dispatch_id, std::int64_t uid);
  bool IsOrderBoss(std::string_view dispatch_id, std::int64_t uid);
  // Stores the boss's rating; false (nothing changed) when he rated the order before.
  bool SaveOrderRating(std::string_view dispatch_id, std::int64_t uid, std::string_view room_id, int score,
                       std::string_view advise, std::int64_t now);
  // The ratings of the room's orders, in the order rated.
  std::vector<OrderRatingRecord> OrderRatings(std::string_view room_id);

 private:
  // Empties the database of an older demo version before it is seeded again.
  void DropAllTables();
  std::vector<RoomRecord> QueryRooms(std::string_view where_order, const std::vector<std::string>& args);
  // The room of one id or chat-room id, read on the thread's own connection without the lock.
  std::optional<RoomRecord> ReadRoom(std::string_view id);
  std::optional<UserRecord> FindUser(std::string_view column, std::string_view value);
  // Adds the (room_id, uid) row to the table or takes it out; false when nothing changed.
  bool SetRoomUser(std::string_view table, std::string_view room_id, std::int64_t uid, bool on);
  // The accounts of a (room_id, uid) table's room, in the order inserted.
  std::vector<UserRecord> RoomUsers(std::string_view table, std::string_view room_id);
  // One SQLite connection and the statements kept on it.
  struct Connection {
    explicit Connection(const std::filesystem::path& path) : db(path) {}
    // The statement of `sql`, prepared once and kept, reset for new bindings.
    SqliteStatement& Kept(const std::string& sql);

    // Empties the answers and accounts kept when the store committed since they were read
    // (`commits`, the store's count of them, moved on).
    void ForgetWhenChanged(std::uint64_t commits);

    SqliteDb db;
    std::map<std::string, std::unique_ptr<SqliteStatement>, std::less<>> kept;  // after db: closed first
    // Kept as of the store's `commits`th commit: answers by key, accounts by column and value.
    std::uint64_t commits = 0;
    bool kept_any = false;
    std::map<std::string, std::string, std::less<>> answers;
    std::size_t answer_bytes = 0;  // of the answers kept
    std::map<std::string, std::optional<UserRecord>, std::less<>> users;
  };
  // Reads the account of the statement's row with its category logos, on the statement's
  // connection.
  static UserRecord ReadUser(Connection& connection, const SqliteStatement& s);
  // Follow rows of `sql` (uid, limit, offset bound in that order) on the thread's own connection.
  std::vector<FollowRecord> ReadFollows(const std::string& sql, std::int64_t uid, std::int64_t offset,
                                        int limit);
  // The writer's: the lock is held.
  UserRecord ReadUser(const SqliteStatement& s) { return ReadUser(writer_, s); }
  SqliteStatement& Kept(const std::string& sql) { return writer_.Kept(sql); }
  // The calling thread's own connection for reads, opened on its first read.
  Connection& Reader();

  const std::filesystem::path db_path_;
  const std::uint64_t serial_;  // tells this store's readers from those of one gone before
  std::mutex mutex_;
  // The writer's commits, counted once each is done: a thread's kept reads are as old as the
  // count they were read at. Read without a lock: a read transaction on every request lined up
  // the request threads on the database's shared-memory locks.
  std::atomic<std::uint64_t> commits_{0};
  Connection writer_;
  SqliteDb& db_ = writer_.db;
  std::mutex readers_mutex_;
  std::map<std::thread::id, std::unique_ptr<Connection>> readers_;
};

// A random lower-case hex text of 2 * bytes digits.
std::string RandomHex(int bytes);
// A random code of four decimal digits.
std::string RandomSmsCode();

}  // namespace talvo::service
