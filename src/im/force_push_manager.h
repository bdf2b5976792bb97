// nim_comp::ForcePushManager: the force-push (mention) records of each private-chat session,
// carried from run to run in table force_push_data of the account's nim_comp::UserDB. The
// login layer loads them after the IM login and saves them on the logout road; nothing else
// adds, clears or reads records. UI thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/base/callback.h"

namespace nim_comp {

class UserDB;

// One record; the three texts are kept and written back as read.
struct ForcePushInfo {
  std::string msg_body;  // "msg_body"
  std::string id;        // "id"
  std::string uuid;      // "uuid"
};

class ForcePushManager : public nbase::SupportWeakCallback {
 public:
  using SessionMap = std::map<std::string, std::vector<ForcePushInfo>>;
  using DatabaseSource = std::function<UserDB*()>;

  // The program's store, over UserDB::GetInstance.
  static ForcePushManager* GetInstance();

  explicit ForcePushManager(DatabaseSource database);
  ~ForcePushManager() override;

  // Replaces the records of every session found in the database and remembers the account
  // they belong to.
  void Load();
  // Writes the whole map back, replacing the table in one transaction. Only after Load ran
  // for the logged-in account in this run and read the database: otherwise (a closed login
  // window, a failed IM login, an unreadable file) the stored rows are left alone.
  void Save();

  const SessionMap& sessions() const { return sessions_; }

  // The stored form of a session's records: a compact JSON array of objects with "id",
  // "msg_body" and "uuid" ("null" for an empty list that no earlier list of the same save had
  // entries before, else "[]").
  static std::string ToStoredText(const std::vector<ForcePushInfo>& records, bool first_empty);
  // Data that is not a JSON array gives no records; elements that are not objects and
  // members that are not strings give empty texts.
  static std::vector<ForcePushInfo> FromStoredText(const std::string& data);

 private:
  DatabaseSource database_;
  SessionMap sessions_;
  std::string loaded_account_;  // "" until Load read a database
};

}  // namespace nim_comp
