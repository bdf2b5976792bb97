// The service's state in SQLite (DIR/service.db): accounts, rooms, tabs, catalogues and the
// short-lived SMS codes and authentication tokens. Seeded with the demo data on first open.
// Every operation is whole and safe to call from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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

  std::vector<RoomTabRecord> RoomTabs();
  std::vector<RoomRecord> ListRooms(const RoomQuery& query);
  // The page as ListRooms has it, each room with whether `viewer_uid` collected it: one
  // statement, kept prepared, for the rooms, their owners, hosts, admins and the flags.
  std::vector<ListedRoom> ListRoomPage(const RoomQuery& query, std::int64_t viewer_uid);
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
  // Puts the account on the room's blacklist or takes it off; false when nothing changed.
  bool SetBlacklisted(std::string_view room_id, std::int64_t uid, bool listed);
  // The room's blacklist, in the order listed.
  std::vector<UserRecord> Blacklist(std::string_view room_id);
  // The hosts the owner added to the room's host list (beside the host of the host seat), in
  // the order added; false when nothing changed.
  bool SetListedHost(std::string_view room_id, std::int64_t uid, bool listed);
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
  // Adds a gift's worth to the room's total income (its "总人气") and returns the new total.
  std::int64_t AddRoomIncome(std::string_view room_id, std::int64_t diamonds);
  std::vector<EmojiRecord> Emojis();

  // The room's notice and welcome message (empty texts when it has none).
  RoomNoticeRecord RoomNotice(std::string_view room_id);
  // The account's emoji allowance; the mark of a newly unlocked emoji is given once.
  EmojiAllowanceRecord TakeEmojiAllowance(std::int64_t uid);
  // The guards of the host's radio room, gold first, then silver, then bronze.
  std::vector<GuardSeatRecord> GuardSeats(std::int64_t host_uid);

 private:
  // Empties the database of an older demo version before it is seeded again.
  void DropAllTables();
  std::vector<RoomRecord> QueryRooms(std::string_view where_order, const std::vector<std::string>& args);
  std::optional<UserRecord> FindUser(std::string_view column, std::string_view value);
  // Adds the (room_id, uid) row to the table or takes it out; false when nothing changed.
  bool SetRoomUser(std::string_view table, std::string_view room_id, std::int64_t uid, bool on);
  // The accounts of a (room_id, uid) table's room, in the order inserted.
  std::vector<UserRecord> RoomUsers(std::string_view table, std::string_view room_id);
  // Reads the account of the statement's row with its category logos; the lock is held.
  UserRecord ReadUser(const SqliteStatement& s);
  // The statement of `sql`, prepared once and kept, reset for new bindings; the lock is held.
  SqliteStatement& Kept(const std::string& sql);

  std::mutex mutex_;
  SqliteDb db_;
  std::map<std::string, std::unique_ptr<SqliteStatement>> kept_;  // after db_: closed first
};

// A random lower-case hex text of 2 * bytes digits.
std::string RandomHex(int bytes);
// A random code of four decimal digits.
std::string RandomSmsCode();

}  // namespace talvo::service
