/*
 * Keeps the login state that the rest of the program asks for, and carries the remembered login
 * between runs through the records database. Construction loads the stored record and the server
 * settings; after a password login the setters fill the state and SaveLoginData writes it back.
 * One mutex guards the texts and the loaded record, while the flags are atomics. The file also
 * reads single values from the XML settings and writes the time of the last login.
 */
#include "login/login_manager.h"

#include <ctime>
#include <exception>
#include <optional>
#include <vector>

#include <json/value.h>

#include "app/app_dirs.h"
#include "app/app_constants.h"
#include "app/config/settings.h"
#include "app/config/xml_config.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/notify_center.h"
#include "app/process_util.h"
#include "app/text_util.h"
#include "login/db/login_db.h"
#include "login/login_constants.h"
#include "login/login_input.h"
#include "platform/base/string_util.h"

LoginManager* LoginManager::GetInstance() {
  // A function-local static is built once even if two threads arrive together; the later one waits
  // until loading is done.
  static LoginManager instance(GetModuleDir(), nim_comp::LoginDB::GetInstance());
  return &instance;
}

LoginManager::LoginManager(std::wstring program_dir, nim_comp::LoginDB* login_db)
    : program_dir_(std::move(program_dir)), login_db_(login_db), sdk_log_level_(kDefaultLogLevel) {
  LoadLoginData();
  ReadServerConf();
}

std::string LoginManager::GetAccount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return account_;
}

void LoginManager::SetAccount(const std::string& account) {
  // Lower-cased before the lock is taken, which keeps the locked part to a move.
  std::string lower = login::LowerAsciiLetters(account);
  std::lock_guard<std::mutex> lock(mutex_);
  account_ = std::move(lower);
}

std::string LoginManager::GetPassword() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return password_;
}

void LoginManager::SetPassword(const std::string& password) {
  std::lock_guard<std::mutex> lock(mutex_);
  password_ = password;
}

std::string LoginManager::GetLoginMobile() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return login_mobile_;
}

void LoginManager::SetLoginMobile(const std::string& mobile) {
  std::lock_guard<std::mutex> lock(mutex_);
  login_mobile_ = mobile;
}

void LoginManager::SetLinkActive(bool active) {
  // Stored before the notification, so a receiver that asks IsLinkActive gets the new value.
  link_active_.store(active);
  Json::Value value(Json::objectValue);
  value["link"] = active;
  nim_comp::NotifyCenter::GetInstance()->InvokeNotify(nim_comp::kNotifyLinkState, value);
}

LoginData LoginManager::GetLoginData() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return login_data_;
}

bool LoginManager::IsSelf(const std::string& account) const {
  // Only the argument needs lowering, since SetAccount stored the other side that way. GetAccount
  // takes the mutex itself, so it must not be held here.
  return login::LowerAsciiLetters(account) == GetAccount();
}

std::string LoginManager::ReadGlobalConf(const char* key) const {
  return ReadXmlRootAttribute(program_dir_ + app_names::kGlobalConfFile, key).value_or("");
}

void LoginManager::CreateSingletonMutex() {
  const std::string check = ReadGlobalConf(login::kCheckSingletonKey);
  // A missing or empty value leaves the lock on; "0" turns it off.
  if (!check.empty() && ParseLeadingInt(check) == 0) return;
  // The account becomes part of the file name, so it has to be set before this call.
  const std::string path = DataFolderLockPath(login::kAccountLockPrefix + GetAccount());
  if (account_lock_.TryAcquire(path) != nos::LockStatus::kAcquired) {
    // The lock is named after the account, which the log must not show.
    std::string shown = path;
    const std::string account = GetAccount();
    // The search runs from the end because the account closes the lock's name, while a folder
    // earlier in the path might contain the same text. An empty account would match at the very
    // end, hence the separate test.
    if (const size_t at = account.empty() ? std::string::npos : shown.rfind(account);
        at != std::string::npos) {
      shown.replace(at, account.size(), MaskAccount(account));
    }
    QLOG_WAR(L"account lock {0} not taken") << shown;
  }
}

void LoginManager::LoadLoginData() {
  // This runs inside the constructor, so a database error is logged here and the program starts
  // without a remembered login.
  try {
    // A first run has no records: the database is made when a login is saved.
    if (!login_db_->LoadExisting()) return;
    std::vector<LoginData> records;
    login_db_->QueryAll(records);
    for (const LoginData& record : records) {
      if (record.status != kLoginStatusLatest) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      login_data_ = record;
      break;
    }
  } catch (const std::exception& e) {
    QLOG_ERR(L"LoadLoginData: {0}") << std::string(e.what());
  }
}

void LoginManager::SaveLoginData() {
  LoginData current;
  {
    // The mutex is held only to update the record and copy it; the database work below uses the
    // copy, so readers of the account do not wait for the disk.
    std::lock_guard<std::mutex> lock(mutex_);
    // Fields not set here, such as `autologin`, keep what LoadLoginData found.
    login_data_.uid = account_;
    login_data_.password = password_;
    login_data_.remember = remember_.load() ? 1 : 0;
    login_data_.status = kLoginStatusLatest;
    current = login_data_;
  }
  if (!login_db_->IsLoaded()) login_db_->Load();
  LoginData stored;
  if (login_db_->QueryByUid(current, stored)) {
    // Comes before this login's record is written, here and in the insert branch. LoadLoginData
    // takes the first record marked latest, so the call for all records must not follow the one
    // that marks this login.
    login_db_->SetAllStatus();
    bool password_changed = false;
    // Also fills `password_changed`, which Update is then given.
    if (login_db_->IsLoginDataChanged(stored, current, password_changed)) {
      login_db_->Update(current, password_changed);
    } else {
      login_db_->SetStatus(current);
    }
    login_db_->SetRemember(current, current.remember);
    login_db_->SetAutoLogin(current, current.autologin);
  } else {
    login_db_->SetAllStatus();
    login_db_->Insert(current);
  }
}

void LoginManager::ReadServerConf() {
  const std::wstring path = program_dir_ + app_names::kServerConfFile;
  sdk_log_level_ = ReadServerConfLogLevel(path);
  // Without the attribute the limit keeps its initial 15.
  if (std::optional<std::string> limit =
          ReadXmlRootAttribute(path, app_names::kServerConfLimitFileSize)) {
    limit_file_size_ = ParseLeadingInt(*limit);
  }
}

std::string GetConfigValue(const std::string& key) {
  return ReadXmlRootAttribute(GetModuleDir() + app_names::kGlobalConfFile, key.c_str())
      .value_or("");
}

std::string FormatLoginTime(int year, int month, int day, int hour, int minute, int second) {
  return nbase::StringPrintf(login::kLoginTimeFormat, year, month, day, hour, minute, second);
}

void SaveLoginTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fills the local struct instead of the shared buffer that plain localtime returns.
  localtime_r(&now, &local);
  // `tm_year` counts from 1900 and `tm_mon` from 0: 124 and 2 become 2024 and 3, for March 2024.
  const std::string text = FormatLoginTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                           local.tm_hour, local.tm_min, local.tm_sec);
  WriteGlobalConfig(app_names::kLoginTime, nbase::UTF8ToWide(text));
}
