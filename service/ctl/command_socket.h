// Serves the operator's commands on a Unix socket, on the listener's thread (so a command sees
// the gateway as its links do). A stale socket file from an earlier run is replaced.
#pragma once

#include <filesystem>
#include <memory>

#include "service/ctl/command_table.h"

namespace boost::asio {
class io_context;
}  // namespace boost::asio

namespace talvo::service {

class CommandSocket {
 public:
  // Binds at once; throws std::runtime_error when it cannot.
  CommandSocket(boost::asio::io_context& io, const std::filesystem::path& path,
                const CommandTable& commands);
  ~CommandSocket();
  CommandSocket(const CommandSocket&) = delete;
  CommandSocket& operator=(const CommandSocket&) = delete;

  // Stops accepting and removes the socket file; on the listener's thread.
  void Close();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace talvo::service
