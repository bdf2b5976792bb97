/*
 * Serves lines over a Unix socket with one accepting thread and one thread for each connection.
 * All of them block in the same poll helper, which watches their own descriptor together with a
 * shared eventfd. Stopping writes to that eventfd and nothing reads it back, so it stays readable
 * and wakes every thread, however many there are. The connection list is shared under the mutex,
 * and descriptors are closed only after the threads using them are joined.
 */
#include "server/line_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace talvo_driver {

namespace {

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  // A stream socket may take only part of the data, so sending goes on from where it stopped.
  // MSG_NOSIGNAL turns a vanished client into an error return instead of a SIGPIPE that would end
  // the program.
  while (done < data.size()) {
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool LineServer::Start(const std::string& path, Handler handler, std::string* error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for its terminating null, which the copy below includes.
  if (path.empty() || path.size() >= sizeof(address.sun_path)) {
    *error = "socket path empty or too long: " + path;
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ::unlink(path.c_str());
  struct stat info{};
  if (listen_fd_ < 0 || wake_fd_ < 0 ||
      ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listen_fd_, 8) != 0 || ::stat(path.c_str(), &info) != 0) {
    *error = "cannot listen at " + path + ": " + std::strerror(errno);
    Stop();
    return false;
  }
  // Set only once listening has succeeded, since a non-empty path is what makes Stop() consider
  // removing the file. Device and inode identify the file made here.
  path_ = path;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  handler_ = std::move(handler);
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void LineServer::Stop() {
  if (wake_fd_ >= 0) {
    const uint64_t one = 1;
    (void)!::write(wake_fd_, &one, sizeof(one));
  }
  // The acceptor goes first: only it adds connections, so after this join the list is complete.
  if (acceptor_.joinable()) acceptor_.join();
  std::list<std::unique_ptr<Connection>> connections;
  {
    std::lock_guard lock(mutex_);
    connections.swap(connections_);
  }
  for (auto& c : connections) {
    if (c->thread.joinable()) c->thread.join();
    ::close(c->fd);
  }
  if (!path_.empty()) {
    struct stat info{};
    if (::stat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_) {
      ::unlink(path_.c_str());
    }
    path_.clear();
  }
  for (int* fd : {&listen_fd_, &wake_fd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

bool LineServer::WaitReadable(int fd) const {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  for (;;) {
    const int n = ::poll(fds, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    // The wake descriptor is checked first, so stopping wins over waiting data. An error or
    // hang-up on `fd` counts as readable, and the caller's next accept or recv meets it.
    if (n < 0 || fds[1].revents != 0) return false;
    return true;
  }
}

void LineServer::ReapFinished() {
  std::lock_guard lock(mutex_);
  for (auto it = connections_.begin(); it != connections_.end();) {
    // The flag is the last thing a connection's thread sets, so the join here hardly waits.
    if ((*it)->finished) {
      (*it)->thread.join();
      ::close((*it)->fd);
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

void LineServer::AcceptLoop() {
  while (WaitReadable(listen_fd_)) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Ended connections are collected as the next one arrives; any left over are closed by Stop().
    ReapFinished();
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    Connection* raw = connection.get();
    std::lock_guard lock(mutex_);
    connections_.push_back(std::move(connection));
    raw->thread = std::thread([this, raw] { Serve(raw); });
  }
}

void LineServer::Serve(Connection* connection) {
  std::string buffer;
  char chunk[4096];
  while (WaitReadable(connection->fd)) {
    const ssize_t n = ::recv(connection->fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    buffer.append(chunk, static_cast<size_t>(n));
    size_t end;
    bool open = true;
    // One read may bring several lines or a part of one: "a\nb" answers "a" and keeps "b" for the
    // next read.
    while (open && (end = buffer.find('\n')) != std::string::npos) {
      const std::string line = buffer.substr(0, end);
      buffer.erase(0, end + 1);
      open = WriteAll(connection->fd, handler_(line) + "\n");
    }
    // With the whole lines answered, what is left is one unfinished line; beyond 1048576 bytes the
    // connection ends.
    if (!open || buffer.size() > kMaxLine) break;
  }
  connection->finished = true;
}

}  // namespace talvo_driver
