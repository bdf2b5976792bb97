// An Xvfb server for tests that need a real X server; it picks its own display number.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "wait_until.h"

namespace talvo_test {

// An Xvfb server on a display number it picks itself; it reports the number once it accepts
// clients.
class VirtualXServer {
 public:
  VirtualXServer() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // -displayfd names a descriptor the server keeps open across exec.
      if (fds[1] == 3) {
        fcntl(3, F_SETFD, 0);
      } else {
        dup2(fds[1], 3);
      }
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten",
            "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::string number;
    talvo_test::WaitUntil([&] {
      char c;
      while (read(fds[0], &c, 1) == 1) {
        if (c == '\n') return !number.empty();
        number += c;
      }
      return false;
    }, std::chrono::seconds(20));
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualXServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    talvo_test::WaitUntil([&] { return waitpid(pid_, nullptr, WNOHANG) != 0; });
  }

  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A shell command's standard output (the X tools' answers).
inline std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

}  // namespace talvo_test
