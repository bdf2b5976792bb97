// Another program owning an X server's clipboard, for tests that paste from outside.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "scoped_temp_dir.h"

namespace talvo_test {

// xclip in the foreground owns the clipboard of `display` with `content` under one target
// (its default, text, when empty), until this ends.
class ClipboardOwner {
 public:
  ClipboardOwner(const std::string& display, const std::string& target, const std::string& content) {
    file_ = dir_.path() + "/clip";
    std::ofstream(file_, std::ios::binary) << content;
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::vector<std::string> args = {"xclip", "-display", display, "-quiet", "-selection", "clipboard", "-i", file_};
      if (!target.empty()) args.insert(args.end(), {"-t", target});
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp("xclip", argv.data());
      _exit(127);
    }
  }
  ~ClipboardOwner() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  ClipboardOwner(const ClipboardOwner&) = delete;
  ClipboardOwner& operator=(const ClipboardOwner&) = delete;

 private:
  ScopedTempDir dir_;
  std::string file_;
  pid_t pid_ = -1;
};

}  // namespace talvo_test
