// LoginManager: the process-wide login state. Who is logged in (account and password), where
// the login stands (login::LoginStatus), whether the IM link is up, the login remembered on
// this computer and the log level of "server_conf.txt". It also holds the per-account lock.
//
// The status and the link flag change on the UI thread. The account is also read on other
// threads (the download cache, the own-message test of chats), so the texts sit behind a lock
// and the getters return copies.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "login/db/login_data.h"
#include "platform/os/lock_file.h"

namespace nim_comp {
class LoginDB;
}

class LoginManager {
 public:
  // The program's one instance: created on first use (the login window's start), with the
  // remembered login loaded and "server_conf.txt" read.
  static LoginManager* GetInstance();

  // The program uses GetInstance; tests make their own over a program folder (ending in "/",
  // where the XML files lie) and a records database of their own.
  LoginManager(std::wstring program_dir, nim_comp::LoginDB* login_db);
  LoginManager(const LoginManager&) = delete;
  LoginManager& operator=(const LoginManager&) = delete;

  // The account is kept lower-cased (A to Z): the mobile number after a password login, the
  // IM account (the session token) from the IM login on.
  std::string GetAccount() const;
  void SetAccount(const std::string& account);
  std::string GetPassword() const;
  void SetPassword(const std::string& password);
  // The mobile number the user logged in with, as typed (trimmed). A restart pre-fills it,
  // never the IM account.
  std::string GetLoginMobile() const;
  void SetLoginMobile(const std::string& mobile);
  bool IsRemember() const { return remember_.load(); }
  void SetRemember(bool remember) { remember_.store(remember); }

  int GetLoginStatus() const { return status_.load(); }
  void SetLoginStatus(int status) { status_.store(status); }

  bool IsLinkActive() const { return link_active_.load(); }
  // Stores the flag and publishes {"link": flag} (notification type 0) on this thread.
  void SetLinkActive(bool active);

  // The remembered login (the first stored record of the most recent login), or an empty one.
  LoginData GetLoginData() const;
  // The log level limit of "server_conf.txt" ("kNIMSDKLogLevel"), 2 without one.
  int GetSdkLogLevel() const { return sdk_log_level_; }

  // True when the account, lower-cased, is the stored one.
  bool IsSelf(const std::string& account) const;

  // After a successful IM login: unless "global_conf.txt" turns it off ("check_singleton"
  // with a leading 0), takes the lock "Netease.IM.PC.Instance." + account in the data folder
  // (DataFolderLockPath) and holds it until the process ends. Another holder is only logged.
  void CreateSingletonMutex();
  bool HoldsAccountLock() const { return account_lock_.IsHeld(); }

  // Loads the remembered login from the records database (at construction), when there is
  // one: a first run leaves the database unmade.
  void LoadLoginData();
  // After a password login: the account, password and remember flag become the most recent
  // remembered login. Makes the records database if there is none yet.
  void SaveLoginData();
  // Reads the log level (and the unused size limit) from "server_conf.txt".
  void ReadServerConf();

 private:
  // The root attribute `key` of "global_conf.txt" in the program folder, "" when absent.
  std::string ReadGlobalConf(const char* key) const;

  const std::wstring program_dir_;
  nim_comp::LoginDB* const login_db_;

  mutable std::mutex mutex_;
  std::string account_;
  std::string password_;
  std::string login_mobile_;
  LoginData login_data_;

  std::atomic<bool> remember_{false};
  std::atomic<int> status_{0};
  std::atomic<bool> link_active_{true};
  int sdk_log_level_;
  int limit_file_size_ = 15;
  nos::LockFile account_lock_;
};

// The root attribute `key` of "global_conf.txt" next to the program, read anew on each call;
// "" when the file cannot be read or lacks it.
std::string GetConfigValue(const std::string& key);

// Writes the local time as the global setting "LTIME" ("2024-03-05 08:07:09").
void SaveLoginTime();
// The text SaveLoginTime writes for a broken-down local time.
std::string FormatLoginTime(int year, int month, int day, int hour, int minute, int second);
