#include "service/ctl/ctl_client.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <json/json.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>

#include "service/ctl/ctl_protocol.h"

namespace talvo::service {

namespace {

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string ReadAll(int fd) {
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

int Fail(const std::string& message) {
  std::cerr << "talvo-service ctl: " << message << std::endl;
  return 2;
}

}  // namespace

int RunCtl(const std::vector<std::string>& args) {
  if (args.size() < 3 || args[0] != "--data-dir" || args[1].empty()) return Fail(kCtlUsage);
  const std::string path = (std::filesystem::path(args[1]) / ctl::kSocketName).string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return Fail("socket path too long: " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  Json::Value request(Json::arrayValue);
  for (std::size_t i = 2; i < args.size(); ++i) request.append(args[i]);
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  const std::string line = Json::writeString(writer, request) + "\n";

  const SocketFd socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  const int fd = socket.fd;
  if (fd < 0) return Fail(std::strerror(errno));
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return Fail("no service at " + path + ": " + std::strerror(errno));
  }
  if (!WriteAll(fd, line)) return Fail("cannot send the command");
  ::shutdown(fd, SHUT_WR);
  const std::string text = ReadAll(fd);

  Json::Value answer;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &answer, &errors) ||
      !answer.isObject() || !answer[ctl::kKeyOk].isBool()) {
    return Fail("no answer from the service");
  }
  const std::string output = answer[ctl::kKeyOutput].asString();
  if (!answer[ctl::kKeyOk].asBool()) {
    std::cerr << output << std::endl;
    return 1;
  }
  std::cout << output << std::endl;
  return 0;
}

}  // namespace talvo::service
