// One operator's command to the running service of a data folder, over its "ctl.sock": what
// `talvo-service ctl` sends, and what tests send without starting that command line for each
// command (they poll the service this way). Inline, so a test needs no library of the service.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <json/json.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/json_reader.h"
#include "service/ctl/ctl_protocol.h"

namespace talvo::service::ctl {

struct Answer {
  enum class Status { kDone, kRefused, kUnreached };
  Status status = Status::kUnreached;
  // The service's output, or for kUnreached why it was not reached.
  std::string text;
};

namespace detail {

inline bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

inline std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Closes the socket whatever way the command ends.
struct SocketFd {
  int fd = -1;
  ~SocketFd() {
    if (fd >= 0) ::close(fd);
  }
};

inline Answer Unreached(std::string why) { return {Answer::Status::kUnreached, std::move(why)}; }

}  // namespace detail

// The service's answer line as the client reads it; kUnreached for anything else.
inline Answer ReadAnswer(const std::string& text) {
  const std::optional<Json::Value> answer = nbase::ReadJson(text);
  if (!answer || !answer->isObject() || !(*answer)[kKeyOk].isBool() ||
      !(*answer)[kKeyOutput].isString()) {
    return detail::Unreached("no answer from the service");
  }
  return {(*answer)[kKeyOk].asBool() ? Answer::Status::kDone : Answer::Status::kRefused,
          (*answer)[kKeyOutput].asString()};
}

// `command`: the command's name, then its arguments.
inline Answer Ask(const std::filesystem::path& data_dir, const std::vector<std::string>& command) {
  const std::string path = (data_dir / kSocketName).string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return detail::Unreached("socket path too long: " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  Json::Value request(Json::arrayValue);
  for (const std::string& word : command) request.append(word);
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  const std::string line = Json::writeString(writer, request) + "\n";

  const detail::SocketFd socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  const int fd = socket.fd;
  if (fd < 0) return detail::Unreached(std::strerror(errno));
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return detail::Unreached("no service at " + path + ": " + std::strerror(errno));
  }
  if (!detail::WriteAll(fd, line)) return detail::Unreached("cannot send the command");
  ::shutdown(fd, SHUT_WR);
  return ReadAnswer(detail::ReadAll(fd));
}

// How `talvo-service ctl` ends on the answer: 0 done, 1 refused by the service, 2 not reached.
inline int ExitCode(const Answer& answer) {
  switch (answer.status) {
    case Answer::Status::kDone: return 0;
    case Answer::Status::kRefused: return 1;
    case Answer::Status::kUnreached: break;
  }
  return 2;
}

// The line it prints for the answer (on stdout when done, else on stderr).
inline std::string PrintedLine(const Answer& answer) {
  if (answer.status == Answer::Status::kUnreached) return "talvo-service ctl: " + answer.text;
  return answer.text;
}

}  // namespace talvo::service::ctl
