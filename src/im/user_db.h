// nim_comp::UserDB: the client's own per-account database "msg_extend.db" beside the IM SDK's
// data of the logged-in account, encrypted with the MD5 text of the account. Of its four
// tables only force_push_data is read and written (by nim_comp::ForcePushManager).
//
// Every statement holds the object's lock, so calls from several threads are serialised.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "db/sqlite_db.h"

namespace nim_comp {

class UserDB {
 public:
  using RowMap = std::map<std::string, std::string>;

  // The database of the account logged in when it is first asked for; one process serves
  // one account, so that one stays. Null while no account is known (nothing is made then).
  static UserDB* GetInstance();

  // Opens `path` (UTF-8) with `key` and creates the missing tables (Load).
  UserDB(std::string path, std::string key);
  virtual ~UserDB();
  UserDB(const UserDB&) = delete;
  UserDB& operator=(const UserDB&) = delete;

  // Opens the database and runs the schema statements; false when the file cannot be opened
  // or one statement fails (a damaged file or another key). Such a file is logged and left as
  // it is; every later statement then fails and changes nothing.
  bool Load();
  bool IsLoaded() const { return loaded_; }
  const std::string& path() const { return path_; }

  // All rows in one transaction, in key order; the first failing row is logged, stops the
  // loop and rolls back every row of the call.
  bool InsertForcePushData(const RowMap& rows);
  // Adds every row to `rows` (session id -> data), replacing entries with the same key.
  void QueryAllForcePushData(RowMap& rows);
  // Deletes every row (one statement).
  bool ClearForcePushData();
  // Deletes every row and writes `rows` in one transaction: when anything fails, or the
  // process ends half-way, the table keeps what it held.
  bool ReplaceForcePushData(const RowMap& rows);

 private:
  // Runs the inserts inside an open transaction; false after the first failing row.
  bool InsertRows(const RowMap& rows);

  const std::string path_;
  const std::string key_;
  ndb::SQLiteDB db_;
  std::mutex lock_;
  bool loaded_ = false;
};

}  // namespace nim_comp
