/*
 * Carries per-session record lists between a map in memory and text rows in the account's
 * database. Load parses each row into the map and notes the account; Save checks that account,
 * turns the whole map back into rows and hands them over in one replace. The database is looked up
 * afresh on each call, and both directions stop with a log line when it is not loaded.
 */
#include "im/force_push_manager.h"

#include <json/value.h>

#include <memory>
#include <utility>

#include "app/log/log.h"
#include "common/json/json_read.h"
#include "common/json/json_write.h"
#include "im/im_account.h"
#include "im/user_db.h"
#include "platform/base/json_reader.h"
#include "platform/base/string_util.h"

namespace nim_comp {
namespace {

constexpr char kKeyMsgBody[] = "msg_body";
constexpr char kKeyId[] = "id";
constexpr char kKeyUuid[] = "uuid";

constexpr wchar_t kLogLoad[] = L"ForcePushManager::Load: {0} sessions";
constexpr wchar_t kLogNoDatabase[] = L"ForcePushManager::{0}: no readable database";
constexpr wchar_t kLogSave[] = L"ForcePushManager::Save: {0} sessions";
constexpr wchar_t kLogSaveSkipped[] = L"ForcePushManager::Save: nothing loaded for this account";
constexpr wchar_t kLogSaveFailed[] = L"ForcePushManager::Save: rows kept as they were";

std::string StringMember(const Json::Value& element, const char* key) {
  const Json::Value& member = JsonMember(element, key);
  return member.isString() ? member.asString() : std::string();
}

}  // namespace

ForcePushManager* ForcePushManager::GetInstance() {
  // The lambda defers UserDB::GetInstance to each Load or Save, so creating this instance does not
  // touch the database.
  static ForcePushManager instance([] { return UserDB::GetInstance(); });
  return &instance;
}

ForcePushManager::ForcePushManager(DatabaseSource database) : database_(std::move(database)) {}

ForcePushManager::~ForcePushManager() = default;

std::string ForcePushManager::ToStoredText(const std::vector<ForcePushInfo>& records,
                                           bool first_empty) {
  // The text of an empty list depends on its place in the save. Lists of 0, 2 and 0 records in map
  // order are stored as "null", an array of two objects and "[]".
  if (records.empty()) return first_empty ? "null" : "[]";
  Json::Value array(Json::arrayValue);
  for (const ForcePushInfo& info : records) {
    Json::Value element(Json::objectValue);
    element[kKeyId] = info.id;
    element[kKeyMsgBody] = info.msg_body;
    element[kKeyUuid] = info.uuid;
    array.append(std::move(element));
  }
  return WriteCompactJson(array);
}

std::vector<ForcePushInfo> ForcePushManager::FromStoredText(const std::string& data) {
  std::vector<ForcePushInfo> records;
  const std::optional<Json::Value> value = nbase::ReadJson(data);
  if (!value || !value->isArray()) return records;
  for (const Json::Value& element : *value) {
    // The braces fill ForcePushInfo by position: msg_body, id, uuid. All three are strings, so a
    // changed order would still compile and swap the texts.
    records.push_back({StringMember(element, kKeyMsgBody), StringMember(element, kKeyId),
                       StringMember(element, kKeyUuid)});
  }
  return records;
}

void ForcePushManager::Load() {
  UserDB* db = database_ ? database_() : nullptr;
  if (!db || !db->IsLoaded()) {
    QLOG_ERR(kLogNoDatabase) << L"Load";
    return;
  }
  UserDB::RowMap rows;
  db->QueryAllForcePushData(rows);
  for (const auto& [session_id, data] : rows) sessions_[session_id] = FromStoredText(data);
  // Reached only after the rows were read; this is what later allows Save to replace the table.
  loaded_account_ = GetImAccount();
  QLOG_APP(kLogLoad) << static_cast<int64_t>(rows.size());
}

void ForcePushManager::Save() {
  // The empty test is needed on its own: with no account source GetImAccount also answers "", and
  // the two would compare equal.
  if (loaded_account_.empty() || loaded_account_ != GetImAccount()) {
    QLOG_APP(kLogSaveSkipped);
    return;
  }
  UserDB* db = database_ ? database_() : nullptr;
  if (!db || !db->IsLoaded()) {
    QLOG_ERR(kLogNoDatabase) << L"Save";
    return;
  }
  UserDB::RowMap rows;
  bool entries_before = false;
  for (const auto& [session_id, records] : sessions_) {
    // The flag is read before this list updates it, so a list's own records do not count as
    // earlier entries.
    rows[session_id] = ToStoredText(records, !entries_before);
    entries_before = entries_before || !records.empty();
  }
  if (db->ReplaceForcePushData(rows)) {
    QLOG_APP(kLogSave) << static_cast<int64_t>(rows.size());
  } else {
    QLOG_ERR(kLogSaveFailed);
  }
}

}  // namespace nim_comp
