#include "app/process_util.h"

#include <chrono>
#include <list>
#include <mutex>

#include "app/app_dirs.h"
#include "app/log/log.h"
#include "platform/base/path_util.h"
#include "platform/base/string_util.h"
#include "platform/os/folders.h"
#include "platform/os/lock_file.h"
#include "platform/os/process.h"

namespace {

// PATH_MAX: a longer path names no file the system can open.
constexpr size_t kMaxPathChars = 4096;

// Takes a lock this process then holds until it ends.
nos::LockStatus HoldLock(const std::string& name, std::chrono::milliseconds wait) {
  static std::mutex mutex;
  static std::list<nos::LockFile> held;
  const std::string path = DataFolderLockPath(name);
  std::lock_guard<std::mutex> guard(mutex);
  held.emplace_back();
  nos::LockStatus status = held.back().TryAcquire(path, wait);
  if (status != nos::LockStatus::kAcquired) held.pop_back();
  if (status == nos::LockStatus::kError) QLOG_ERR(L"cannot use lock file {0}") << path;
  return status;
}

}  // namespace

std::string DataFolderLockPath(const std::string& name) {
  const std::wstring folder = GetAppDataDir();
  if (folder.empty()) return {};
  // A folder that cannot be made leaves a path no acquire can open: the caller logs it.
  nbase::CreateDirectories(folder);
  return nos::LockFilePathInFolder(nbase::WideToUTF8(folder), name);
}

bool IsAnotherInstanceRunning() {
  std::string name = nbase::FilePathApartFileName(nos::GetExecutablePath());
  auto wait = nos::TakeRelaunchMark() ? std::chrono::milliseconds(kRelaunchLockWaitMs)
                                      : std::chrono::milliseconds::zero();
  // A lock file that cannot be used says nothing about other copies: run rather than refuse.
  return HoldLock(name, wait) == nos::LockStatus::kBusy;
}

bool HoldNamedLock(const std::string& name) {
  return HoldLock(name, std::chrono::milliseconds::zero()) == nos::LockStatus::kAcquired;
}

bool RelaunchSelf(const std::wstring& params) {
  if (params.empty()) return nos::RelaunchSelf({});
  return nos::RelaunchSelf({nbase::WideToUTF8(params)});
}

uint32_t FindProcessIdByPath(const std::wstring& path) {
  return static_cast<uint32_t>(nos::FindProcessIdByPath(nbase::WideToUTF8(path)));
}

bool IsStartablePlayerPath(const std::wstring& path) {
  if (path.empty() || path.front() != L'/' || path.size() >= kMaxPathChars) return false;
  // Only Unicode scalar values: a lone surrogate or a code beyond U+10FFFF names no file.
  for (wchar_t c : path) {
    const auto code = static_cast<uint32_t>(c);
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  }
  return nos::IsOtherExecutable(nbase::WideToUTF8(path));
}

bool KillProcessesByPath(const std::wstring& path) {
  if (!IsStartablePlayerPath(path)) return false;
  return nos::KillProcessesByPath(nbase::WideToUTF8(path));
}

bool StartProgram(const std::wstring& path) {
  if (path.empty()) return false;
  return nos::StartProcess({nbase::WideToUTF8(path)});
}

bool StartProcess(const std::wstring& command_line) {
  return nos::StartProcess(nos::SplitCommandLine(nbase::WideToUTF8(command_line)));
}
