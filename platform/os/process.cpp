/*
 * Starts, finds and ends programs using fork, exec and the /proc file system. A start goes through
 * two forks, and a close-on-exec pipe carries the outcome back, so the caller learns of an exec
 * failure before the call returns. Finding compares the /proc exe links with a resolved path, and
 * ending builds on that by signalling the matches and scanning again until they are gone or the
 * grace period is over. Relaunching and opening files are thin layers over the same start routine.
 */
#include "platform/os/process.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/base/path_util.h"
#include "platform/os/folders.h"
#include "platform/os/lock_file.h"

extern char** environ;

namespace nos {

namespace {

// What the starter processes report back through the pipe.
struct StartReport {
  // A report is far smaller than PIPE_BUF, so those of the two starter processes cannot mix in the
  // pipe.
  int32_t kind;  // kReportPid or kReportErrno
  int32_t value;
};
constexpr int32_t kReportPid = 1;
constexpr int32_t kReportErrno = 2;

std::string FindOnPath(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // "<=" lets a trailing ":" yield one last empty entry. An empty entry means the current
  // directory: "/bin:" tries "/bin/x" and then "./x".
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// The pointers lead into the strings of `items`, so the vector must outlive the result and stay
// unchanged while it is used. The closing null is what execve needs to find the end.
std::vector<char*> PointerArray(std::vector<std::string>& items) {
  std::vector<char*> pointers;
  pointers.reserve(items.size() + 1);
  for (std::string& item : items) pointers.push_back(item.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Runs in forked processes, hence the bare write. A lost pid report makes the parent count the
// start as failed.
void Report(int fd, int32_t kind, int32_t value) {
  StartReport report{kind, value};
  ssize_t ignored = ::write(fd, &report, sizeof(report));
  (void)ignored;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view command_line) {
  std::vector<std::string> args;
  std::string current;
  bool in_argument = false;
  bool in_quotes = false;
  size_t i = 0;
  while (i < command_line.size()) {
    char c = command_line[i];
    if (c == '\\') {
      size_t backslashes = 0;
      while (i < command_line.size() && command_line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      in_argument = true;
      if (i < command_line.size() && command_line[i] == '"') {
        // Three backslashes and a quote give one backslash and a literal quote, which is skipped
        // here. Two backslashes and a quote give one backslash, and the quote is left for the next
        // pass, where it opens or closes a group.
        current.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          current.push_back('"');
          ++i;
        }
      } else {
        current.append(backslashes, '\\');
      }
      continue;
    }
    if (c == '"') {
      in_quotes = !in_quotes;
      // Set for the quote itself, so that "" produces an empty argument instead of nothing.
      in_argument = true;
    } else if ((c == ' ' || c == '\t') && !in_quotes) {
      if (in_argument) args.push_back(std::move(current));
      current.clear();
      in_argument = false;
    } else {
      current.push_back(c);
      in_argument = true;
    }
    ++i;
  }
  // An unclosed quote runs to the end of the line, and what was gathered still becomes an
  // argument.
  if (in_argument) args.push_back(std::move(current));
  return args;
}

bool StartProcess(const std::vector<std::string>& argv, pid_t* pid,
                  const std::vector<std::string>& extra_env) {
  if (argv.empty() || argv[0].empty()) return false;
  std::string program = FindOnPath(argv[0]);
  if (program.empty()) return false;

  // Everything the starters need is prepared here: after fork only async-signal-safe calls.
  std::vector<std::string> args = argv;
  std::vector<char*> arg_pointers = PointerArray(args);
  std::vector<std::string> env;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string item(*entry);
    bool replaced = false;
    for (const std::string& extra : extra_env) {
      size_t equals = extra.find('=');
      // The comparison includes the "=", so "A=1" replaces an inherited "A=0" but leaves "AB=0"
      // alone. An entry without "=" replaces nothing and is just appended.
      if (equals != std::string::npos && item.compare(0, equals + 1, extra, 0, equals + 1) == 0) {
        replaced = true;
      }
    }
    if (!replaced) env.push_back(std::move(item));
  }
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  // Taken after the last insertion, because growing the vector could move the strings and leave
  // the pointers dangling.
  std::vector<char*> env_pointers = PointerArray(env);
  // A signal mask survives exec; the new program gets an empty one, so signals blocked in the
  // calling thread are not blocked there.
  sigset_t empty_mask;
  sigemptyset(&empty_mask);

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;

  // Two forks: the middle process exits at once, so the program is adopted by init and never
  // left as a zombie of ours.
  pid_t middle = ::fork();
  if (middle < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return false;
  }
  if (middle == 0) {
    ::close(pipe_fds[0]);
    pid_t child = ::fork();
    if (child == 0) {
      ::setsid();
      ::sigprocmask(SIG_SETMASK, &empty_mask, nullptr);
      ::execve(program.c_str(), arg_pointers.data(), env_pointers.data());
      // execve returns only on failure; on success the pipe end closes without an error report.
      Report(pipe_fds[1], kReportErrno, errno);
      ::_exit(127);
    }
    if (child < 0) {
      Report(pipe_fds[1], kReportErrno, errno);
      ::_exit(1);
    }
    Report(pipe_fds[1], kReportPid, child);
    ::_exit(0);
  }

  ::close(pipe_fds[1]);
  // Reaps the middle process, which does not wait for the program, so this does not block for the
  // program's lifetime.
  while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  // The pipe closes when the program has been executed (close-on-exec) or has failed.
  bool started = false;
  bool failed = false;
  StartReport report{};
  // The pid and an exec error come from different processes and can arrive in either order, so
  // reading goes on to the end of the pipe. A failed exec usually brings both reports, so `pid`
  // may be filled in although the result is false.
  while (true) {
    ssize_t n = ::read(pipe_fds[0], &report, sizeof(report));
    if (n < 0 && errno == EINTR) continue;
    if (n != static_cast<ssize_t>(sizeof(report))) break;
    if (report.kind == kReportPid) {
      started = true;
      if (pid) *pid = report.value;
    } else {
      failed = true;
    }
  }
  ::close(pipe_fds[0]);
  return started && !failed;
}

std::vector<pid_t> FindProcessesByPath(const std::string& executable_path) {
  std::vector<pid_t> ids;
  if (executable_path.empty()) return ids;
  // The kernel's link names the file with its links resolved: so must the path.
  char resolved[PATH_MAX];
  const std::string wanted = ::realpath(executable_path.c_str(), resolved) ? resolved : executable_path;
  DIR* proc = ::opendir("/proc");
  if (!proc) return ids;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    long id = std::strtol(entry->d_name, &end, 10);
    // Skips entries that are not process ids, such as "self", which strtol turns into 0.
    if (id <= 0 || *end != '\0') continue;
    char link[64];
    std::snprintf(link, sizeof(link), "/proc/%ld/exe", id);
    char target[4096];
    ssize_t n = ::readlink(link, target, sizeof(target) - 1);
    if (n <= 0) continue;  // gone, a kernel thread, or not ours to read
    // readlink adds no terminating null, so the length it returned bounds the comparison.
    if (wanted.compare(0, std::string::npos, target, static_cast<size_t>(n)) == 0) {
      ids.push_back(static_cast<pid_t>(id));
    }
  }
  ::closedir(proc);
  return ids;
}

// The first is in the order /proc lists them, which need not be the oldest.
pid_t FindProcessIdByPath(const std::string& executable_path) {
  std::vector<pid_t> ids = FindProcessesByPath(executable_path);
  return ids.empty() ? 0 : ids.front();
}

namespace {

// A process that has ended in the meantime fails the stat and counts as not ours.
bool OwnProcess(pid_t id) {
  struct stat info {};
  return ::stat(("/proc/" + std::to_string(id)).c_str(), &info) == 0 && info.st_uid == ::geteuid();
}

// The ids of `ids` whose process is still running that executable (a zombie has no exe link).
std::vector<pid_t> StillRunning(const std::vector<pid_t>& ids, const std::string& executable_path) {
  // A fresh scan also drops an id that now belongs to a different program, so the later SIGKILL is
  // not aimed at it.
  const std::vector<pid_t> now = FindProcessesByPath(executable_path);
  std::vector<pid_t> left;
  for (pid_t id : ids) {
    if (std::find(now.begin(), now.end(), id) != now.end()) left.push_back(id);
  }
  return left;
}

}  // namespace

bool KillProcessesByPath(const std::string& executable_path) {
  std::vector<pid_t> ids = FindProcessesByPath(executable_path);
  // This process is taken out, so a program can end the other instances of itself.
  std::erase_if(ids, [](pid_t id) { return id == ::getpid() || !OwnProcess(id); });
  for (pid_t id : ids) ::kill(id, SIGTERM);
  // Polled with a bound: the caller goes on once they have ended.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kKillGraceMs);
  std::vector<pid_t> left = StillRunning(ids, executable_path);
  while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Narrows the earlier list, so instances started after the SIGTERM are neither waited for nor
    // killed.
    left = StillRunning(left, executable_path);
  }
  for (pid_t id : left) ::kill(id, SIGKILL);
  return !ids.empty();
}

bool IsOtherExecutable(const std::string& path) {
  struct stat target {};
  struct stat self {};
  if (path.empty() || ::access(path.c_str(), X_OK) != 0 || ::stat(path.c_str(), &target) != 0 ||
      !S_ISREG(target.st_mode)) {
    return false;
  }
  if (::stat("/proc/self/exe", &self) != 0) return false;
  // Device and inode identify the file itself, so a symbolic or hard link to this program counts
  // as the same executable.
  return target.st_dev != self.st_dev || target.st_ino != self.st_ino;
}

bool RelaunchSelf(const std::vector<std::string>& arguments) {
  std::string self = GetExecutablePath();
  if (self.empty()) return false;
  std::vector<std::string> argv{self};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return StartProcess(argv, nullptr, {std::string(kRelaunchEnvVar) + "=1"});
}

bool ShellOpen(const std::string& target) {
  // A leading "-" would be taken as an option by the opener.
  if (target.empty() || target.front() == '-') return false;
  // gio is tried when xdg-open cannot be started. An opener that starts and then fails is not
  // noticed, because StartProcess does not wait for its exit.
  return StartProcess({"xdg-open", target}) || StartProcess({"gio", "open", target});
}

}  // namespace nos
