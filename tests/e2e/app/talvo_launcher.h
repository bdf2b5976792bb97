// Starts the real `talvo` program headless in a fresh home, data and runtime folder, and
// watches what it reports through its ready file and its standard output.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "file_util.h"
#include "scoped_temp_dir.h"
#include "wait_until.h"

namespace talvo_test {

struct ReadyReport {
  pid_t pid = 0;
  std::string window;
  std::string detail;
};

class TalvoLauncher {
 public:
  TalvoLauncher() {
    for (const char* sub : {"/home", "/data", "/run"}) mkdir((root_ + sub).c_str(), 0700);
    // Relaunched copies are orphans of the program; they become ours so we can reap them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    env_ = {
        {"HOME", root_ + "/home"},
        {"XDG_DATA_HOME", root_ + "/data"},
        {"XDG_RUNTIME_DIR", root_ + "/run"},
        {"QT_QPA_PLATFORM", "offscreen"},
        {"TALVO_TEST_READY_FILE", ReadyPath()},
        {"PATH", "/usr/bin:/bin"},
    };
  }
  ~TalvoLauncher() {
    for (pid_t pid : AllDescendants()) kill(pid, SIGKILL);
    while (waitpid(-1, nullptr, WNOHANG) > 0) {}
  }

  static std::string ProgramDir() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  }

  const std::string& root() const { return root_; }
  std::string ReadyPath() const { return root_ + "/ready"; }
  std::string OutputPath() const { return root_ + "/out.txt"; }
  std::string DumpDir() const { return root_ + "/data/ZiDedaVevu/"; }
  void SetEnv(const std::string& name, const std::string& value) { env_[name] = value; }

  // Starts the program (stdout and stderr appended to OutputPath()).
  pid_t Start(const std::vector<std::string>& args = {},
              const std::string& program = ProgramDir() + "/talvo") {
    std::vector<std::string> argv_s{program};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<std::string> env_s;
    for (const auto& [k, v] : env_) env_s.push_back(k + "=" + v);
    pid_t pid = fork();
    if (pid == 0) {
      int out = open(OutputPath().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      dup2(out, 1);
      dup2(out, 2);
      std::vector<char*> argv, envp;
      for (auto& a : argv_s) argv.push_back(a.data());
      argv.push_back(nullptr);
      for (auto& e : env_s) envp.push_back(e.data());
      envp.push_back(nullptr);
      execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    started_.push_back(pid);
    return pid;
  }

  ReadyReport ReadReady() const {
    ReadyReport r;
    std::ifstream in(ReadyPath());
    std::string pid;
    if (!std::getline(in, pid)) return r;
    r.pid = static_cast<pid_t>(std::atoi(pid.c_str()));
    std::getline(in, r.window);
    std::getline(in, r.detail);
    return r;
  }

  // Waits until the ready file names `window` (and a pid other than `not_pid`).
  bool WaitReady(const std::string& window, pid_t not_pid = 0,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
    return WaitUntil([&] {
      ReadyReport r = ReadReady();
      return r.pid > 0 && r.pid != not_pid && r.window == window;
    }, timeout);
  }

  // Reaps `pid` (a child or an adopted orphan) within the timeout; the wait status, or -1.
  int WaitExit(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    int status = -1;
    bool done = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout);
    return done ? status : -1;
  }

  // Reaps every process the program left behind, within the timeout; how many there were.
  int ReapAll(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    int reaped = 0;
    WaitUntil([&] {
      for (;;) {
        pid_t pid = waitpid(-1, nullptr, WNOHANG);
        if (pid > 0) {
          ++reaped;
          continue;
        }
        return pid < 0;  // ECHILD: nothing left
      }
    }, timeout);
    return reaped;
  }

  std::string Output() const { return ReadFile(OutputPath()); }

  std::vector<std::string> Dumps() const {
    std::vector<std::string> dumps;
    if (!std::filesystem::exists(DumpDir())) return dumps;
    for (const auto& e : std::filesystem::directory_iterator(DumpDir())) {
      if (e.path().extension() == ".dmp") dumps.push_back(e.path().string());
    }
    return dumps;
  }

 private:
  // Processes whose parent is this test (started or adopted).
  std::vector<pid_t> AllDescendants() const {
    std::vector<pid_t> pids;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
      const std::string name = e.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream stat(e.path() / "stat");
      std::string line;
      std::getline(stat, line);
      auto close = line.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      std::string state;
      pid_t ppid = 0;
      rest >> state >> ppid;
      if (ppid == getpid()) pids.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return pids;
  }

  ScopedTempDir temp_;  // removed after the destructor has ended every process
  std::string root_ = std::filesystem::path(temp_.path()).parent_path().string();
  std::map<std::string, std::string> env_;
  std::vector<pid_t> started_;
};

}  // namespace talvo_test
