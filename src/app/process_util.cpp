#include "app/process_util.h"

#include <chrono>
#include <list>
#include <mutex>

#include "platform/base/path_util.h"
#include "platform/base/string_util.h"
#include "platform/os/folders.h"
#include "platform/os/lock_file.h"
#include "platform/os/process.h"

namespace {

// Locks this process holds until it ends.
bool HoldLock(const std::string& name, std::chrono::milliseconds wait) {
  static std::mutex mutex;
  static std::list<nos::LockFile> held;
  std::lock_guard<std::mutex> guard(mutex);
  held.emplace_back();
  if (held.back().Acquire(nos::LockFilePathForName(name), wait)) return true;
  held.pop_back();
  return false;
}

}  // namespace

bool IsAnotherInstanceRunning() {
  std::string name = nbase::FilePathApartFileName(nos::GetExecutablePath());
  auto wait = nos::TakeRelaunchMark() ? std::chrono::milliseconds(kRelaunchLockWaitMs)
                                      : std::chrono::milliseconds::zero();
  return !HoldLock(name, wait);
}

bool HoldNamedLock(const std::string& name) { return HoldLock(name, std::chrono::milliseconds::zero()); }

bool RelaunchSelf(const std::wstring& params) {
  if (params.empty()) return nos::RelaunchSelf({});
  return nos::RelaunchSelf({nbase::WideToUTF8(params)});
}

uint32_t FindProcessIdByPath(const std::wstring& path) {
  return static_cast<uint32_t>(nos::FindProcessIdByPath(nbase::WideToUTF8(path)));
}

bool KillProcessesByPath(const std::wstring& path) {
  return nos::KillProcessesByPath(nbase::WideToUTF8(path));
}

bool StartProcess(const std::wstring& command_line) {
  return nos::StartProcess(nos::SplitCommandLine(nbase::WideToUTF8(command_line)));
}
