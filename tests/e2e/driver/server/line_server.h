// A Unix-socket server of lines: every line a client sends is answered with the handler's
// line. Each connection has its own thread; the handler may block. Stop() (or the
// destructor) wakes and joins every thread and removes the socket file if it is still ours
// (a relaunched copy of the program may have taken the path over).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace talvo_driver {

class LineServer {
 public:
  // Takes a line without its newline; returns the answer without one.
  using Handler = std::function<std::string(const std::string& line)>;
  static constexpr size_t kMaxLine = 1 << 20;

  LineServer() = default;
  ~LineServer() { Stop(); }
  LineServer(const LineServer&) = delete;
  LineServer& operator=(const LineServer&) = delete;

  // Listens at `path` (replacing a file left there); false with `error` set when it cannot.
  bool Start(const std::string& path, Handler handler, std::string* error);
  void Stop();

 private:
  struct Connection {
    int fd = -1;
    std::thread thread;
    std::atomic<bool> finished = false;
  };

  void AcceptLoop();
  void Serve(Connection* connection);
  // Waits until `fd` is readable; false once the server stops.
  bool WaitReadable(int fd) const;
  void ReapFinished();

  std::string path_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  Handler handler_;
  int listen_fd_ = -1;
  int wake_fd_ = -1;  // an eventfd, readable once the server stops
  std::thread acceptor_;
  std::mutex mutex_;
  std::list<std::unique_ptr<Connection>> connections_;
};

}  // namespace talvo_driver
