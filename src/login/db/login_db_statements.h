// The login-records database's file, keys and statements. The whitespace runs inside the
// schema statements are part of the texts stored in the database's schema.
#pragma once

namespace nim_comp::login_db {

inline constexpr char kFileName[] = "app_login_data.db";

// Page-codec key of the whole file.
inline constexpr char kDatabaseKey[] = "7f3e9d1c5b8a2f6e4d0c9b7a3e5f1d8c";
// Password-column key; AES-128 takes its first 16 characters as bytes.
inline constexpr char kPasswordKey[] = "9e7c5a3f1d8b6e4c2a0f9d7b5e3c1a8f";

inline constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS logindata(uid TEXT PRIMARY KEY,"
    "                                   "
    "name TEXT, password TEXT, type INTEGER, status INTEGER, remember INTEGER, autologin INTEGER)",
    "CREATE INDEX IF NOT EXISTS logindatauidindex ON logindata(uid)",
    "CREATE TABLE IF NOT EXISTS proxysettingdata(proxytype INTEGER PRIMARY KEY, "
    "\t\t\t\t\t\t\t\t "
    "address TEXT, port TEXT,name TEXT, password TEXT, domain TEXT,valid INTEGER)",
    "CREATE INDEX IF NOT EXISTS proxydataindex ON proxysettingdata(proxytype)",
    "CREATE TABLE IF NOT EXISTS foreignarea(id INTEGER PRIMARY KEY, searchcode TEXT)",
    "CREATE TABLE IF NOT EXISTS loginforeigncode(uid TEXT PRIMARY KEY, code TEXT)",
};

inline constexpr char kInsert[] =
    "INSERT INTO logindata(uid, name, password, type, status, remember, autologin) "
    "VALUES (?, ?, ?, ?, ?, ?, ?);";
// Every value is bound, so a quote in a uid or name cannot change a statement.
inline constexpr char kUpdateWithPassword[] =
    "UPDATE OR ROLLBACK logindata SET name = ?, password = ?, type = ?, status = ? "
    "\t\t\t\t\t\t\t\t\t   WHERE uid = ?";
inline constexpr char kUpdateWithoutPassword[] =
    "UPDATE OR ROLLBACK logindata SET name = ?, type = ?, status = ? "
    "\t\t\t\t\t\t\t\t\t   WHERE uid = ?";
inline constexpr char kSetStatus[] =
    "UPDATE OR ROLLBACK logindata SET status = ? \t\t\t\t\t\t\t\t   WHERE uid = ?";
inline constexpr char kSetRemember[] =
    "UPDATE OR ROLLBACK logindata SET remember = ? \t\t\t\t\t\t\t\t   WHERE uid = ?";
inline constexpr char kSetAutoLogin[] =
    "UPDATE OR ROLLBACK logindata SET autologin = ? \t\t\t\t\t\t\t\t   WHERE uid = ?";
inline constexpr char kSetAllStatus[] = "UPDATE OR ROLLBACK logindata SET status = ?";
inline constexpr char kQueryByUid[] = "SELECT * FROM logindata WHERE uid=?";
inline constexpr char kQueryAll[] = "SELECT * FROM logindata";

}  // namespace nim_comp::login_db
