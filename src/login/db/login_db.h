// The remembered logins of this computer: "app_login_data.db" in the program's data folder,
// encrypted as a whole by the page codec, with the password column enciphered on its own.
//
// Every operation holds the object's lock for its whole run. Without an open database
// (before Load, or after a Load that failed) every operation answers false, and QueryAll 0
// with an empty list, so the login window simply offers no remembered login. A statement
// that fails on an open database (damaged file, read-only folder) answers false too and is
// logged; no value of a record is logged.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "db/sqlite_db.h"
#include "login/db/login_data.h"

namespace nim_comp {

class LoginDB {
 public:
  // The program's one instance, created on first use.
  static LoginDB* GetInstance();

  // The program uses GetInstance; tests make their own.
  LoginDB();
  virtual ~LoginDB();
  LoginDB(const LoginDB&) = delete;
  LoginDB& operator=(const LoginDB&) = delete;

  // Opens (or creates) the database in GetAppDataDir() and makes sure of its schema.
  bool Load();
  // The same in another folder (UTF-8, ending in "/"). A file that cannot be opened or is
  // not this database under its key is logged and left untouched; the database then stays
  // closed.
  bool LoadFromFolder(const std::string& folder);
  // Loads the database of GetAppDataDir() only when its file is there, and answers whether it
  // is open. A first run has no file: it is made by the first Load, when there is a login to
  // remember, so that showing the login window neither creates nor reads anything.
  bool LoadExisting();
  bool LoadExistingFromFolder(const std::string& folder);
  // Whether a Load has opened the database.
  bool IsLoaded();

  bool Insert(const LoginData& data);
  // Writes name, type and status 1, and the password too when `update_password`.
  bool Update(const LoginData& data, bool update_password);
  // Marks the record of `data.uid` as the most recent login.
  bool SetStatus(const LoginData& data);
  bool SetRemember(const LoginData& data, uint8_t remember);
  bool SetAutoLogin(const LoginData& data, uint8_t autologin);
  // Marks every record as an earlier login.
  bool SetAllStatus();
  // On a stored record, fills `out` and answers true; otherwise leaves `out` as it was.
  bool QueryByUid(const LoginData& key, LoginData& out);
  // Replaces `out` with every record, in SQLite's order; returns how many.
  uint32_t QueryAll(std::vector<LoginData>& out);
  // True when the password (then `password_changed` is set), the name or the type differ.
  // Uses neither the database nor the lock.
  bool IsLoginDataChanged(const LoginData& stored, const LoginData& current,
                          bool& password_changed) const;

  const std::string& path() const { return path_; }

 private:
  // Prepares `sql`, lets `bind` bind its values, steps once; a failure is logged under the
  // operation's name `what`.
  template <typename Bind>
  bool RunStatement(const char* what, const char* sql, Bind bind);
  void LogFailure(const char* what, int rc);

  std::string path_;
  ndb::SQLiteDB db_;
  std::mutex lock_;
};

}  // namespace nim_comp
