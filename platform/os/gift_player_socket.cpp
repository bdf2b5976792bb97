/*
 * Hands packets to a player process over a Unix SOCK_SEQPACKET socket. The listener binds a path
 * inside a private folder; the sender connects, sends one packet and waits for a one-byte answer.
 * Both ends check that the peer runs as the same user. On the listening side, Accept yields a
 * non-blocking descriptor, owned by the caller, from which the packet is read and on which the
 * answer is sent.
 */
#include "platform/os/gift_player_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>

#include "platform/os/folders.h"

namespace nos {

namespace {

bool FillAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof(*address));
  address->sun_family = AF_UNIX;
  // The comparison leaves room for the terminating zero supplied by the memset: with Linux's
  // 108-byte sun_path, 107 characters is the longest path that fits.
  if (path.empty() || path.size() >= sizeof(address->sun_path)) return false;
  std::memcpy(address->sun_path, path.data(), path.size());
  return true;
}

// The kernel supplies these credentials, recorded at connect for a client and at listen for a
// server; they are not data sent by the peer.
bool PeerIsThisUser(int fd) {
  ucred credentials {};
  socklen_t length = sizeof(credentials);
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
         credentials.uid == ::getuid();
}

// Waits for `events` on `fd` until `deadline`; false on time-out.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  while (true) {
    // Recomputed each round, so an interrupted poll does not lengthen the wait. Less than a whole
    // millisecond rounds down to 0 and counts as a time-out.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{fd, events, 0};
    int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
    // Errors and hang-ups also make poll return a positive count; the caller's next send or recv
    // then reports them.
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace

std::string GiftPlayerFolder(pid_t client_pid) {
  std::string runtime = GetRuntimeDir();
  if (runtime.empty() || client_pid <= 0) return {};
  std::string folder = runtime + "giftplayer-" + std::to_string(client_pid);
  ::mkdir(folder.c_str(), 0700);
  return IsPrivateFolder(folder) ? folder + "/" : std::string();
}

std::string GiftPlayerSocketPath(pid_t client_pid) {
  std::string folder = GiftPlayerFolder(client_pid);
  if (folder.empty()) return {};
  std::string path = folder + kGiftPlayerSocketName;
  sockaddr_un address{};
  return FillAddress(path, &address) ? path : std::string();
}

GiftPlayerSendResult SendToGiftPlayer(const std::string& socket_path,
                                      std::span<const uint8_t> packet, int timeout_ms) {
  // One deadline covers both waits: with 1000 ms, a send that takes 300 leaves 700 for the answer.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  sockaddr_un address{};
  if (!FillAddress(socket_path, &address)) return GiftPlayerSendResult::kNoPlayer;
  int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return GiftPlayerSendResult::kNoPlayer;
  // Closes the descriptor on every return below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    // A full backlog: the player does not keep up.
    if (errno == EAGAIN || errno == EINPROGRESS) return GiftPlayerSendResult::kBusy;
    return GiftPlayerSendResult::kNoPlayer;
  }
  if (!PeerIsThisUser(fd)) return GiftPlayerSendResult::kNoPlayer;
  while (true) {
    // Without MSG_NOSIGNAL, a player that has gone away would raise SIGPIPE, which by default ends
    // the process, instead of an error return.
    ssize_t sent = ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL);
    if (sent == static_cast<ssize_t>(packet.size())) break;
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno == EAGAIN) {
      if (!WaitFor(fd, POLLOUT, deadline)) return GiftPlayerSendResult::kBusy;
      continue;
    }
    return GiftPlayerSendResult::kNoPlayer;
  }
  while (true) {
    // By now the packet has been sent, so a time-out here does not mean the player never got it,
    // unlike kBusy above.
    if (!WaitFor(fd, POLLIN, deadline)) return GiftPlayerSendResult::kTimeout;
    uint8_t answer = 0;
    ssize_t got = ::recv(fd, &answer, 1, 0);
    if (got == 1) {
      return answer == kGiftPlayerQueued ? GiftPlayerSendResult::kQueued
                                         : GiftPlayerSendResult::kRefused;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Closed without an answer: the player went away meanwhile.
    return GiftPlayerSendResult::kNoPlayer;
  }
}

std::unique_ptr<GiftPlayerListener> GiftPlayerListener::Listen(const std::string& socket_path,
                                                               std::string* error) {
  auto fail = [error](const std::string& reason) {
    if (error) *error = reason + (errno ? std::string(": ") + std::strerror(errno) : std::string());
    return nullptr;
  };
  // The fail helper appends the text of errno when it is not 0, so a stale value is cleared before
  // checks that may set none.
  errno = 0;
  sockaddr_un address{};
  if (!FillAddress(socket_path, &address)) return fail("socket path empty or too long");
  size_t slash = socket_path.rfind('/');
  // The slash is cut off because lstat follows a link whose name ends in one, which would defeat
  // the link check.
  if (slash == std::string::npos || !IsPrivateFolder(socket_path.substr(0, slash))) {
    errno = 0;
    return fail("socket folder is not a private folder of this user");
  }
  // Bound and listening under a name of its own first, then moved into place: a client that
  // finds the socket's path never finds it refusing (bound, not yet listening).
  const std::string pending = socket_path + ".new";
  sockaddr_un pending_address{};
  // The suffix takes four more bytes, so the longest path that can be listened on is 103
  // characters.
  if (!FillAddress(pending, &pending_address)) return fail("socket path empty or too long");
  struct stat old {};
  // rename would silently replace an ordinary file, so anything but a socket stops the start here.
  // An old socket may stay, as the rename replaces it.
  if (::lstat(socket_path.c_str(), &old) == 0 && !S_ISSOCK(old.st_mode)) {
    errno = EEXIST;
    return fail("bind " + socket_path);
  }
  int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail("socket");
  // A socket left under the pending name by an interrupted start would make bind fail with
  // EADDRINUSE.
  if (::lstat(pending.c_str(), &old) == 0 && S_ISSOCK(old.st_mode)) ::unlink(pending.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&pending_address), sizeof(pending_address)) != 0 ||
      ::listen(fd, 16) != 0 || ::rename(pending.c_str(), socket_path.c_str()) != 0) {
    // close and unlink may overwrite errno, which fail still has to report.
    int saved = errno;
    ::close(fd);
    ::unlink(pending.c_str());
    errno = saved;
    return fail("bind " + socket_path);
  }
  // The inode number of the socket now at the path lets the destructor recognize it later.
  struct stat own {};
  ::lstat(socket_path.c_str(), &own);
  return std::unique_ptr<GiftPlayerListener>(new GiftPlayerListener(fd, socket_path, own.st_ino));
}

GiftPlayerListener::GiftPlayerListener(int fd, std::string path, ino_t inode)
    : fd_(fd), path_(std::move(path)), inode_(inode) {}

GiftPlayerListener::~GiftPlayerListener() {
  ::close(fd_);
  // Only our own socket is removed: a newer player may have bound the path meanwhile.
  struct stat now {};
  if (::lstat(path_.c_str(), &now) == 0 && now.st_ino == inode_) ::unlink(path_.c_str());
}

int GiftPlayerListener::Accept(bool* refused) {
  if (refused) *refused = false;
  while (true) {
    int client = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) {
      // ECONNABORTED means that this client gave up while waiting; the next one in the queue is
      // tried.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return -1;
    }
    if (!PeerIsThisUser(client)) {
      ::close(client);
      // Tells a turned-away client from an empty queue, since both return -1; after a refusal
      // others may still be waiting.
      if (refused) *refused = true;
      return -1;
    }
    return client;
  }
}

bool ReadGiftPlayerPacket(int fd, std::span<uint8_t> buffer, size_t* size, bool* gone) {
  *gone = false;
  while (true) {
    // MSG_TRUNC returns the packet's real length even when it exceeds the buffer: 150 bytes read
    // into 100 give a size of 150 with only 100 filled. Callers must compare the size with their
    // buffer before using it.
    ssize_t got = ::recv(fd, buffer.data(), buffer.size(), MSG_TRUNC);
    if (got > 0) {
      *size = static_cast<size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    // Nothing has arrived yet: false with *gone still false means the caller may try again later.
    if (got < 0 && errno == EAGAIN) return false;
    // 0 is a closed connection (an empty packet cannot be told apart from it here).
    *gone = true;
    return false;
  }
}

void AnswerGiftPlayerPacket(int fd, uint8_t answer) {
  // Best effort: it does not block, and a client that misses the answer ends with kTimeout or
  // kNoPlayer.
  ssize_t ignored = ::send(fd, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  (void)ignored;
}

}  // namespace nos
