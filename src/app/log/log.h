// The application log: one UTF-8 file per account, one line per record.
//
//   QLOG_APP(L"Reward ret = {0} response_code = {1} reply = {2}") << ret << code << reply;
//
// A LogMessage fills the numbered placeholders "{0}".."{20}" in order and hands the line to
// LogFile when it goes out of scope (at the end of the statement above). Every line is echoed
// to standard output; it reaches the file once InitAppLog has named the account, and only when
// its level is at most the writer's level.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>

#include "platform/base/lock.h"
#include "platform/base/no_destructor.h"

enum LogLevel {
  kLogError = 0,
  kLogWarning = 1,
  kLogApp = 2,
  kLogVerbose = 3,
};

// Level limit used when "server_conf.txt" does not give one.
inline constexpr int kDefaultLogLevel = kLogApp;
// The first trim runs this long after a successful login, then every kAppLogTrimIntervalUs.
inline constexpr int64_t kAppLogFirstTrimDelayUs = 60'000'000;
inline constexpr int64_t kAppLogTrimIntervalUs = 600'000'000;

class LogFile {
 public:
  // A log larger than this is cut down to its last kTrimKeepBytes.
  static constexpr uint64_t kTrimThresholdBytes = 10'485'760;
  static constexpr uint64_t kTrimKeepBytes = 4'194'304;

  static LogFile* GetInstance();

  // Path and level are set together under the writer's lock.
  void Configure(const std::wstring& path, int level);
  std::wstring GetLogFile();
  int GetLogLevel();

  // Masks every known secret value in the line (MaskKnownSecrets), echoes it to standard
  // output (whole and at once, also when that is a pipe or a file), then appends it to the
  // file when the level passes and a file is set. A new file starts with a UTF-8 byte-order mark. A line that cannot be
  // written is dropped.
  void Write(int level, const std::wstring& line);
  // Cuts a log over kTrimThresholdBytes down to its last kTrimKeepBytes.
  void Trim();

  // From now on every line shows `account` (the logged-in IM account, which is the session
  // token) only masked (MaskAccount), wherever it stands: the paths of the account's folders
  // name it too. A name shorter than kHiddenAccountMinLength is not hidden, since it could
  // stand for ordinary text; "" hides nothing.
  static constexpr size_t kHiddenAccountMinLength = 8;
  void HideAccount(const std::string& account);

 private:
  friend class nbase::NoDestructor<LogFile>;
  LogFile() = default;

  nbase::NLock lock_;
  std::string hidden_account_;
  std::string masked_account_;
  std::wstring path_;
  std::string utf8_path_;  // path_ as the file calls take it, made once per Configure
  int level_ = 0;
};

class LogMessage {
 public:
  LogMessage();
  ~LogMessage();
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;

  // Sets the level and the format text with its placeholders.
  LogMessage& VLog(int level, std::wstring format);

  LogMessage& operator<<(const std::wstring& value);
  LogMessage& operator<<(const std::string& value);  // UTF-8
  LogMessage& operator<<(const wchar_t* value) { return *this << std::wstring(value ? value : L""); }
  LogMessage& operator<<(const char* value) { return *this << std::string(value ? value : ""); }
  LogMessage& operator<<(int64_t value);
  template <std::integral T>
  LogMessage& operator<<(T value) {
    return *this << static_cast<int64_t>(value);
  }

 private:
  void Append(const std::wstring& value);

  std::wstring fmt_;
  size_t fmt_pos_ = 0;  // where the part of fmt_ not yet in text_ starts
  std::wstring text_;   // the time prefix, then the filled format up to fmt_pos_
  int index_ = 0;
  int level_ = kLogVerbose;
};

#define QLOG_ERR(fmt) LogMessage().VLog(kLogError, fmt)
#define QLOG_WAR(fmt) LogMessage().VLog(kLogWarning, fmt)
#define QLOG_APP(fmt) LogMessage().VLog(kLogApp, fmt)
#define QLOG_PRO(fmt) LogMessage().VLog(kLogVerbose, fmt)

// Points the writer at GetAppDataDir() + "TALVO/" + account and sets its level limit (the
// log level of "server_conf.txt", see ReadServerConfLogLevel). A folder that cannot be made,
// or an account that cannot name a file, is logged and leaves the file unset. From then on
// the account is hidden in every line (LogFile::HideAccount).
void InitAppLog(const std::string& account_id, int level);

// Runs on kThreadGlobalMisc: trims the log, then posts itself again after
// kAppLogTrimIntervalUs. Start it with
//   PostDelayedTask(kThreadGlobalMisc, TrimAppLogTask, kAppLogFirstTrimDelayUs);
void TrimAppLogTask();
