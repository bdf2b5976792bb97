// Starts the real `talvo` program headless in a fresh home, data and runtime folder, and
// watches the windows it shows (through the window probe preloaded into it, see
// window_probe.cpp) and its standard output.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "file_util.h"
#include "scoped_temp_dir.h"
#include "wait_until.h"

namespace talvo_test {

// One window that a process of the program showed, as the window probe reports it.
struct ShownWindow {
  pid_t pid = 0;
  std::string window;  // the toolkit's window class, or the Qt class of a plain Qt window
  std::string title;
  std::string text;    // a message box's text
};

class TalvoLauncher {
 public:
  TalvoLauncher() {
    for (const char* sub : {"/home", "/data", "/run"}) mkdir((root_ + sub).c_str(), 0700);
    // Processes the test started before (a service shared by a suite) are not ours to end.
    spared_ = AllDescendants();
    // Relaunched copies are orphans of the program; they become ours so we can reap them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    env_ = {
        {"HOME", root_ + "/home"},
        {"XDG_DATA_HOME", root_ + "/data"},
        {"XDG_RUNTIME_DIR", root_ + "/run"},
        {"QT_QPA_PLATFORM", "offscreen"},
        {"TALVO_PROBE_SHOWN_FILE", ShownPath()},
        {"PATH", "/usr/bin:/bin"},
        // In the sanitizer build a report's frames are named by llvm-symbolizer, a child that
        // the sanitizer's run-time starts with the program's environment. The libraries
        // preloaded here are instrumented and cannot load into it, so it dies at once; the
        // program then takes SIGPIPE on its pipe and leaves the dead tries behind as orphans
        // for this test to reap. The program's reports name module and offset instead
        // (llvm-symbolizer --obj=<module> <offset> names them afterwards). The plain build
        // ignores the setting.
        {"ASAN_OPTIONS", "symbolize=0"},
    };
    Preload("libtalvo_window_probe.so");
  }
  ~TalvoLauncher() {
    // A process of the sanitizer build checks for leaks on its way out, its threads stopped
    // by the checker meanwhile: killed then, it leaves a report of a check cut short.
    WaitUntil([&] {
      const std::vector<pid_t> pids = AllDescendants();
      return std::none_of(pids.begin(), pids.end(), [&](pid_t pid) { return LeakChecked(pid); });
    }, std::chrono::seconds(30));
    for (pid_t pid : AllDescendants()) {
      if (std::find(spared_.begin(), spared_.end(), pid) != spared_.end()) continue;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  static std::string ProgramDir() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  }

  const std::string& root() const { return root_; }
  std::string ShownPath() const { return root_ + "/shown"; }
  std::string OutputPath() const { return root_ + "/out.txt"; }
  std::string DumpDir() const { return root_ + "/data/ZiDedaVevu/"; }
  void SetEnv(const std::string& name, const std::string& value) { env_[name] = value; }
  // Adds a test library of the program folder to those preloaded into the program.
  void Preload(const std::string& library) {
    std::string& list = env_["LD_PRELOAD"];
    list += (list.empty() ? "" : ":") + ProgramDir() + "/" + library;
  }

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

  // Every window shown so far, in the order shown.
  std::vector<ShownWindow> Shown() const {
    std::vector<ShownWindow> shown;
    std::ifstream in(ShownPath());
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> fields(1);
      for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\t') {
          fields.emplace_back();
        } else if (line[i] == '\\' && i + 1 < line.size()) {
          const char c = line[++i];
          fields.back() += c == 't' ? '\t' : c == 'n' ? '\n' : c;
        } else {
          fields.back() += line[i];
        }
      }
      if (fields.size() != 4) continue;
      shown.push_back({static_cast<pid_t>(std::atoi(fields[0].c_str())), fields[1], fields[2], fields[3]});
    }
    return shown;
  }

  // The first `window` shown by a process other than `not_pid`, waiting for it up to the
  // timeout.
  std::optional<ShownWindow> WaitShown(const std::string& window, pid_t not_pid = 0,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
    std::optional<ShownWindow> found;
    WaitUntil([&] {
      for (const ShownWindow& w : Shown()) {
        if (w.window == window && w.pid > 0 && w.pid != not_pid) {
          found = w;
          return true;
        }
      }
      return false;
    }, timeout);
    return found;
  }

  // True when the process showed any window.
  bool ShowedAWindow(pid_t pid) const {
    for (const ShownWindow& w : Shown()) {
      if (w.pid == pid) return true;
    }
    return false;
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
  // True while a thread of `pid` stands in a tracing stop, as the leak checker holds them.
  bool LeakChecked(pid_t pid) const {
    if (std::find(spared_.begin(), spared_.end(), pid) != spared_.end()) return false;
    std::error_code error;  // the process may end while its threads are read
    for (std::filesystem::directory_iterator task("/proc/" + std::to_string(pid) + "/task", error), end;
         !error && task != end; task.increment(error)) {
      std::ifstream stat(task->path() / "stat");
      std::string line;
      std::getline(stat, line);
      auto close = line.rfind(')');
      if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 't') return true;
    }
    return false;
  }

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
  std::vector<pid_t> spared_;
};

}  // namespace talvo_test
