// Which processes are the player's: the executable is the same file as the player path
// (links resolved), or the process descends from the player the kit started itself.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace audiohook {

// The file a path names (device and inode), links resolved; nullopt when it names no
// executable regular file.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};
std::optional<FileId> ExecutableFileId(const std::string& path);

class PlayerMatch {
 public:
  PlayerMatch(FileId player, pid_t started) : player_(player), started_(started) {}

  bool IsPlayerProcess(pid_t pid) const;

 private:
  FileId player_;
  pid_t started_;  // 0: the kit started none
};

// The parent of a process, 0 when unknown.
pid_t ParentOf(pid_t pid);

}  // namespace audiohook
