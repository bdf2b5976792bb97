#include "ui/http/image_file_check.h"

#include <sys/stat.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/base/string_util.h"
#include "platform/ui/core/image.h"

namespace nim_comp {

namespace {

// Enough for every picture of a long session; past it the oldest answers are simply dropped.
constexpr size_t kMaxRememberedFiles = 4096;

// What tells one state of a file from another without reading it.
struct FileStamp {
  uint64_t size = 0;
  int64_t modified_ns = 0;
  dev_t device = 0;
  ino_t inode = 0;  // a file renamed over the old one is another file

  bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> StampOf(const std::wstring& path) {
  struct stat info {};
  if (path.empty() || ::stat(nbase::WideToUTF8(path).c_str(), &info) != 0 ||
      !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  return FileStamp{static_cast<uint64_t>(info.st_size),
                   static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                   info.st_dev, info.st_ino};
}

class CheckedFiles {
 public:
  static CheckedFiles& Get() {
    static CheckedFiles files;
    return files;
  }

  std::optional<bool> Find(const std::wstring& path, const FileStamp& stamp) {
    std::lock_guard lock(mutex_);
    auto it = answers_.find(path);
    if (it == answers_.end() || !(it->second.stamp == stamp)) return std::nullopt;
    return it->second.valid;
  }

  void Remember(const std::wstring& path, const FileStamp& stamp, bool valid) {
    std::lock_guard lock(mutex_);
    if (answers_.size() >= kMaxRememberedFiles && !answers_.contains(path)) {
      answers_.erase(answers_.begin());
    }
    answers_[path] = {stamp, valid};
  }

 private:
  struct Answer {
    FileStamp stamp;
    bool valid = false;
  };
  std::mutex mutex_;
  std::unordered_map<std::wstring, Answer> answers_;
};

}  // namespace

bool DecodesAsImage(const std::wstring& path) {
  if (!StampOf(path)) return false;
  ui::Image image;  // decoded and dropped at once
  return image.Load(path);
}

bool IsValidImageFile(const std::wstring& path) {
  const std::optional<FileStamp> before = StampOf(path);
  if (!before) return false;
  if (std::optional<bool> known = CheckedFiles::Get().Find(path, *before)) return *known;
  ui::Image image;
  const bool valid = image.Load(path);
  // A file that changed while it was read gets no lasting answer.
  if (StampOf(path) == before) CheckedFiles::Get().Remember(path, *before, valid);
  return valid;
}

void RememberValidImageFile(const std::wstring& path) {
  if (const std::optional<FileStamp> stamp = StampOf(path)) {
    CheckedFiles::Get().Remember(path, *stamp, true);
  }
}

}  // namespace nim_comp
