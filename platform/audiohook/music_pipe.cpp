/*
 * Makes a named pipe in a private folder for the sound server to write to, and reads whole audio
 * frames from it. MusicPipe owns the folder and the pipe and removes both when it goes; OpenFeed
 * gives out a PipeFeed that owns its own descriptor. Reads do not block, so a caller without sound
 * gets 0 bytes at once.
 */
#include "platform/audiohook/music_pipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace audiohook {

namespace {

// Module arguments split at blanks and take quotes: a path of plain characters needs neither.
bool PlainPath(const std::string& path) {
  // The unsigned type matters: isalnum is undefined for a negative char, which a byte above 127
  // could be.
  return !path.empty() && std::all_of(path.begin(), path.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-';
  });
}

}  // namespace

std::optional<MusicPipe> MusicPipe::Make(const std::string& base) {
  if (base.empty() || base.front() != '/') return std::nullopt;
  std::string pattern = base + (base.back() == '/' ? "" : "/") + "talvo-music-XXXXXX";
  std::vector<char> folder(pattern.begin(), pattern.end());
  folder.push_back('\0');
  if (!::mkdtemp(folder.data())) return std::nullopt;  // made 0700
  // The object owns the folder from here on, so a failure on the next line removes it again.
  MusicPipe pipe(folder.data(), std::string(folder.data()) + "/music");
  if (!PlainPath(pipe.path_) || ::mkfifo(pipe.path_.c_str(), 0600) != 0) return std::nullopt;
  return pipe;
}

// exchange leaves the source with empty names, so its destructor deletes nothing that now belongs
// here.
MusicPipe::MusicPipe(MusicPipe&& other) noexcept
    : folder_(std::exchange(other.folder_, {})), path_(std::exchange(other.path_, {})) {}

MusicPipe& MusicPipe::operator=(MusicPipe&& other) noexcept {
  if (this != &other) {
    Remove();
    folder_ = std::exchange(other.folder_, {});
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

MusicPipe::~MusicPipe() { Remove(); }

// The pipe goes first, as rmdir only removes an empty folder.
void MusicPipe::Remove() {
  if (!path_.empty()) ::unlink(path_.c_str());
  if (!folder_.empty()) ::rmdir(folder_.c_str());
  path_.clear();
  folder_.clear();
}

std::unique_ptr<MusicFeed> MusicPipe::OpenFeed() const {
  // Non-blocking: opening waits for no writer, and reads never wait for sound.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  // Sound left from before this recording is thrown away. The loop ends when the pipe is empty or
  // has no writer.
  std::uint8_t stale[4096];
  while (::read(fd, stale, sizeof stale) > 0) {
  }
  return std::make_unique<PipeFeed>(fd);
}

PipeFeed::~PipeFeed() {
  if (fd_ >= 0) ::close(fd_);
}

// Returns whole frames only and keeps the rest for the next call. With 4-byte frames, 2 bytes kept
// and 9 read make 11: 8 are returned and 3 kept.
std::size_t PipeFeed::Take(std::span<std::uint8_t> out) {
  if (out.size() < kFrameBytes) return 0;
  std::memcpy(out.data(), part_, part_size_);
  ssize_t got;
  do {
    got = ::read(fd_, out.data() + part_size_, out.size() - part_size_);
  } while (got < 0 && errno == EINTR);
  // Nothing yet (EAGAIN), the server gone (0), or an error: what was kept stays for later.
  if (got <= 0) return 0;
  const std::size_t total = part_size_ + static_cast<std::size_t>(got);
  const std::size_t whole = total / kFrameBytes * kFrameBytes;
  part_size_ = total - whole;
  std::memcpy(part_, out.data() + whole, part_size_);
  return whole;
}

}  // namespace audiohook
