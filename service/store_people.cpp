// The store's accounts: finding them, their profiles and access tokens, follows and friends.
#include "service/store.h"

#include <cstdlib>
#include <utility>

#include "service/store_internal.h"

namespace talvo::service {
using namespace store_detail;

// The column name becomes part of the SQL text, so it must be a name fixed in the code, never
// input; only the value is bound.
std::optional<UserRecord> Store::FindUser(std::string_view column, std::string_view value) {
  // Every signed request finds its caller here: on the thread's own connection, the statement
  // kept, and reset once read so that no read stays open between calls. The account is kept
  // on the thread until the next commit: a client's requests come one after another.
  constexpr std::size_t kMaxKept = 1024;
  Connection& reader = Reader();
  // The commit count is loaded before the query runs. A commit that lands in between can then only
  // make the kept account newer than the count says, and it is dropped at the next call; loading
  // the count afterwards could keep an old account under a new count.
  reader.ForgetWhenChanged(commits_.load(std::memory_order_acquire));
  // The column is part of the key because the same text can be one user's mobile and another's
  // wek_no. The line break keeps the two parts apart.
  std::string key = std::string(column) + '\n' + std::string(value);
  if (auto found = reader.users.find(key); found != reader.users.end()) return found->second;
  auto& s = reader.Kept("SELECT " + ColumnList(kUserColumns) + " FROM users WHERE " +
                        std::string(column) + " = ?1");
  s.BindAll(value);
  std::optional<UserRecord> user;
  // ReadUser steps a second kept statement on this connection while this one stands on its row,
  // which works because their SQL differs.
  if (s.Step()) user = ReadUser(reader, s);
  s.Reset();
  // When the map is full it is emptied whole rather than entry by entry: the lookup that finds
  // 1024 accounts kept clears them and leaves 1 behind. That costs some repeated reads, but needs
  // no record of use.
  if (reader.users.size() >= kMaxKept) reader.users.clear();
  // A miss is kept too, as an empty optional, so repeated lookups of an unknown value don't reach
  // the database until the next commit.
  reader.users.emplace(std::move(key), user);
  return user;
}

// The logos live in a table of their own, so they take a second query, keyed by the uid just read.
// The connection passed in must be the one that owns the caller's statement, so that both reads
// stay on this thread.
UserRecord Store::ReadUser(Connection& connection, const SqliteStatement& s) {
  UserRecord user = ReadRow(s, kUserColumns);
  auto& cats = connection.Kept("SELECT cat_logo FROM god_categories WHERE uid = ?1 ORDER BY position");
  cats.BindAll(user.uid);
  while (cats.Step()) user.god_cat_logos.push_back(cats.Text(0));
  cats.Reset();
  return user;
}

std::optional<UserRecord> Store::FindUserByMobile(std::string_view mobile) {
  return mobile.empty() ? std::nullopt : FindUser("mobile", mobile);
}

std::optional<UserRecord> Store::FindUserByToken(std::string_view token) {
  return token.empty() ? std::nullopt : FindUser("token", token);
}

// The empty check matters here: EndAccessToken stores an empty token, so without it an empty
// request value would match a signed-out account. The other text lookups guard against unset
// columns in the same way.
std::optional<UserRecord> Store::FindUserByAccessToken(std::string_view access_token) {
  return access_token.empty() ? std::nullopt : FindUser("access_token", access_token);
}

std::optional<UserRecord> Store::FindUserByWekNo(std::string_view wek_no) {
  return wek_no.empty() ? std::nullopt : FindUser("wek_no", wek_no);
}

std::optional<UserRecord> Store::FindUserByUid(std::int64_t uid) {
  // FindUser binds text, so the number is passed in its decimal form, which also serves as the
  // cache key.
  return FindUser("uid", std::to_string(uid));
}

// The exact wek_no match comes first, because the comparison gives 1 for it and 0 for the rest and
// is sorted downwards; the others follow by uid. That fixed order lets offset and limit cut pages
// that don't overlap while the data is unchanged.
std::vector<UserRecord> Store::SearchUsers(std::string_view text, std::int64_t offset, int limit) {
  if (text.empty()) return {};
  // Read on the thread's own connection: searches run on the request threads.
  static const std::string kSql = "SELECT " + ColumnList(kUserColumns) +
                                  " FROM users WHERE wek_no = ?1 OR nickname LIKE ?2 ESCAPE '\\' "
                                  "ORDER BY wek_no = ?1 DESC, uid LIMIT ?3 OFFSET ?4";
  Connection& reader = Reader();
  auto& s = reader.Kept(kSql);
  s.BindAll(std::string(text), LikePattern(text), limit, offset);
  std::vector<UserRecord> users;
  while (s.Step()) users.push_back(ReadUser(reader, s));
  s.Reset();
  return users;
}

// A field passed as nullopt is left as it is, while an empty string is written. An unknown uid
// changes no row and gives nullopt from the final read.
std::optional<UserRecord> Store::UpdateProfile(std::int64_t uid,
                                               const std::optional<std::string>& nickname,
                                               const std::optional<std::string>& avatar) {
  {
    std::lock_guard lock(mutex_);
    if (nickname) {
      auto s = db_.Prepare("UPDATE users SET nickname = ?2 WHERE uid = ?1");
      s.BindAll(uid, *nickname);
      s.Run();
    }
    if (avatar) {
      auto s = db_.Prepare("UPDATE users SET avatar = ?2 WHERE uid = ?1");
      s.BindAll(uid, *avatar);
      s.Run();
    }
  }
  // Read back after the block, once the updates have run and the lock is released, because the
  // lookup goes through the thread's own connection and sees only what has been committed.
  return FindUserByUid(uid);
}

// An account holds one access token, so writing the new one ends the previous one at once. The
// token is returned even if the uid matches no row; callers need a uid that exists.
std::string Store::RenewAccessToken(std::int64_t uid) {
  std::string token = RandomHex(16);
  std::lock_guard lock(mutex_);
  db_.Prepare("UPDATE users SET access_token = ?1 WHERE uid = ?2").BindAll(token, uid).Run();
  return token;
}

void Store::EndAccessToken(std::int64_t uid) {
  std::lock_guard lock(mutex_);
  db_.Prepare("UPDATE users SET access_token = '' WHERE uid = ?1").BindAll(uid).Run();
}

// Both directions can be repeated without effect. Following again keeps the existing row with its
// since and alias, while unfollowing deletes them along with the row.
void Store::SetFollow(std::int64_t follower, std::int64_t followee, bool on) {
  std::lock_guard lock(mutex_);
  if (on) {
    db_.Prepare("INSERT OR IGNORE INTO follows (follower, followee) VALUES (?1, ?2)")
        .BindAll(follower, followee)
        .Run();
  } else {
    db_.Prepare("DELETE FROM follows WHERE follower = ?1 AND followee = ?2")
        .BindAll(follower, followee)
        .Run();
  }
}

bool Store::Follows(std::int64_t follower, std::int64_t followee) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT 1 FROM follows WHERE follower = ?1 AND followee = ?2");
  s.BindAll(follower, followee);
  return s.Step();
}

// Nullopt means no follow at all, as distinct from a follow with a small or zero time.
std::optional<std::int64_t> Store::FollowSince(std::int64_t follower, std::int64_t followee) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare("SELECT since FROM follows WHERE follower = ?1 AND followee = ?2");
  s.BindAll(follower, followee);
  if (!s.Step()) return std::nullopt;
  return s.Int(0);
}

std::vector<GodCategoryRecord> Store::GodCategories(std::int64_t uid) {
  std::lock_guard lock(mutex_);
  auto s = db_.Prepare(
      "SELECT cat_id, cat_name, cat_logo, unit, property_value, score, memo, status, cat_level, "
      "price, origin_price, unit_count, has_discount, discount_ratio FROM god_categories "
      "WHERE uid = ?1 ORDER BY position");
  s.BindAll(uid);
  std::vector<GodCategoryRecord> categories;
  while (s.Step()) {
    GodCategoryRecord c;
    c.cat_id = s.Text(0);
    c.cat_name = s.Text(1);
    c.cat_logo = s.Text(2);
    c.unit = s.Text(3);
    c.property_value = s.Text(4);
    c.score = s.Text(5);
    c.memo = s.Text(6);
    c.status = s.Text(7);
    c.cat_level = s.Text(8);
    c.price = static_cast<int>(s.Int(9));
    c.origin_price = static_cast<int>(s.Int(10));
    c.unit_count = static_cast<int>(s.Int(11));
    c.has_discount = static_cast<int>(s.Int(12));
    // SQLite gives a REAL column's text in its shortest exact form.
    c.discount_ratio = std::strtod(s.Text(13).c_str(), nullptr);
    categories.push_back(std::move(c));
  }
  return categories;
}

// The follow and fans lists run on the request threads: read on the thread's own connection.
std::vector<FollowRecord> Store::ReadFollows(const std::string& sql, std::int64_t uid,
                                             std::int64_t offset, int limit) {
  std::vector<FollowRecord> follows;
  auto& s = Reader().Kept(sql);
  // Each query passed in must take the user as ?1, the limit as ?2 and the offset as ?3, and
  // return the other user's uid, the time and the mutual flag in that order.
  s.BindAll(uid, limit, offset);
  while (s.Step()) follows.push_back({s.Int(0), s.Int(1), s.Int(2) != 0});
  s.Reset();
  return follows;
}

// The left join looks for the same pair the other way round, so the third column is 1 when the
// followee follows back. The limit of -1 means no limit in SQLite, so the whole list comes back,
// oldest follow first.
std::vector<FollowRecord> Store::Followees(std::int64_t uid) {
  static const std::string kSql =
      "SELECT f.followee, f.since, back.follower IS NOT NULL FROM follows f LEFT JOIN follows back "
      "ON back.follower = f.followee AND back.followee = f.follower WHERE f.follower = ?1 "
      "ORDER BY f.since, f.rowid LIMIT ?2 OFFSET ?3";
  return ReadFollows(kSql, uid, 0, -1);
}

// Newest first, the reverse of Followees; the rowid settles follows made in the same second so
// that pages stay in a fixed order.
std::vector<FollowRecord> Store::Fans(std::int64_t uid, std::int64_t offset, int limit) {
  static const std::string kSql =
      "SELECT f.follower, f.since, back.follower IS NOT NULL FROM follows f LEFT JOIN follows back "
      "ON back.follower = f.followee AND back.followee = f.follower WHERE f.followee = ?1 "
      "ORDER BY f.since DESC, f.rowid DESC LIMIT ?2 OFFSET ?3";
  return ReadFollows(kSql, uid, offset, limit);
}

// Friends are users who follow each other, hence the inner join of follows with itself. The alias
// comes from the caller's own row, so each side names the other independently.
std::vector<FriendRecord> Store::Friends(std::int64_t uid) {
  std::lock_guard lock(mutex_);
  std::vector<FriendRecord> friends;
  auto s = db_.Prepare(
      "SELECT f.followee, u.token, f.alias FROM follows f JOIN follows back ON "
      "back.follower = f.followee AND back.followee = f.follower JOIN users u ON u.uid = "
      "f.followee WHERE f.follower = ?1 ORDER BY f.followee");
  s.BindAll(uid);
  while (s.Step()) friends.push_back({s.Int(0), s.Text(1), s.Text(2)});
  return friends;
}

// Only the row from uid to friend_uid is changed. changes() counts matched rows, so setting the
// same alias again still returns true; false means uid doesn't follow that user. It must be asked
// under the same lock, before another write resets it.
bool Store::SetFriendAlias(std::int64_t uid, std::int64_t friend_uid, const std::string& alias) {
  std::lock_guard lock(mutex_);
  db_.Prepare("UPDATE follows SET alias = ?3 WHERE follower = ?1 AND followee = ?2")
      .BindAll(uid, friend_uid, alias)
      .Run();
  auto s = db_.Prepare("SELECT changes()");
  return s.Step() && s.Int(0) > 0;
}

}  // namespace talvo::service
