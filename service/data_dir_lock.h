// One talvo-service per data folder: a second one on the same folder would share its database
// and overwrite its port file (and, started by scripts/run.sh, its log). The lock is a flock on
// "service.lock" in the folder, held until the process ends, which also records the holder's
// process id for the message a refused start gives.
#pragma once

#include <filesystem>
#include <string>

namespace talvo::service {

inline constexpr char kDataDirLockFile[] = "service.lock";

class DataDirLock {
 public:
  DataDirLock() = default;
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  // Takes the folder (which must exist). False when another process holds it (`holder` gets
  // its process id as it recorded it, "" when unknown) or the lock file cannot be used
  // (`holder` stays empty and `error` says why).
  bool Take(const std::filesystem::path& data_dir, std::string* holder, std::string* error);

 private:
  int fd_ = -1;
};

}  // namespace talvo::service
