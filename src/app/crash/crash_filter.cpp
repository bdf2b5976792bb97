#include "app/crash/crash_filter.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "app/app_constants.h"
#include "app/crash/dump_file_name.h"
#include "app/crash/minidump_writer.h"
#include "platform/os/lock_file.h"

extern char** environ;

namespace crash {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kMaxPath = 4096;
constexpr size_t kMaxEnv = 4096;

// Everything below is filled by InstallCrashFilter and only read by the handler.
char g_dump_dir[kMaxPath];
size_t g_dump_dir_len = 0;
char g_executable[kMaxPath];
char g_prefix[kMaxPath];
char g_suffix[64];
long g_utc_offset_seconds = 0;
long long g_start_monotonic_ms = 0;
long long g_startup_window_ms = 0;
bool g_is_crash_relaunch = false;
char g_relaunch_mark_item[64];
char g_crash_relaunch_item[64];
alignas(16) char g_alt_stack[128 * 1024];

std::atomic<bool> g_ui_loop_ran{false};
std::atomic<pid_t> g_handling_thread{0};

// Scratch for the handler.
char g_dump_path[kMaxPath];
char g_argument[kMaxPath + 64];
char* g_env[kMaxEnv];

bool CopyText(char* dst, size_t cap, const std::string& src) {
  if (src.size() + 1 > cap) return false;
  std::memcpy(dst, src.c_str(), src.size() + 1);
  return true;
}

size_t Append(char* dst, size_t at, size_t cap, const char* src) {
  while (*src && at + 1 < cap) dst[at++] = *src++;
  dst[at] = '\0';
  return at;
}

bool StartsWith(const char* text, const char* prefix) {
  while (*prefix) {
    if (*text++ != *prefix++) return false;
  }
  return true;
}

bool NameIs(const char* entry, const char* name) {
  return StartsWith(entry, name) && entry[std::strlen(name)] == '=';
}

// Milliseconds, not whole seconds: truncated seconds would make the start-up window anything
// from one second shorter to one second longer than asked.
long long MonotonicMilliseconds() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void BuildDumpPath(long long unix_seconds, char* out) {
  char name[kDumpFileNameSize];
  FormatDumpFileName(CivilFromSeconds(unix_seconds + g_utc_offset_seconds), name);
  size_t n = Append(out, 0, kMaxPath, g_dump_dir);
  Append(out, n, kMaxPath, name);
}

bool ShouldRelaunch() {
  if (g_executable[0] == '\0') return false;
  if (!g_is_crash_relaunch) return true;
  const bool early = MonotonicMilliseconds() - g_start_monotonic_ms < g_startup_window_ms;
  return g_ui_loop_ran.load() && !early;
}

void CloseInheritedFiles() {
#ifdef SYS_close_range
  if (syscall(SYS_close_range, 3U, ~0U, 0U) == 0) return;
#endif
  for (int fd = 3; fd < 4096; ++fd) close(fd);
}

// The child of the handler still has the handler's signal state: the fatal signals blocked, and
// whatever the crashed process ignored. exec keeps both, so without this the new copy could
// never report a crash of its own (a blocked SIGSEGV kills it without the handler).
void ResetSignalState() {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &dfl, nullptr);  // libc's own: EINVAL
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Starts the program with the dump's name; our own markers replace any inherited ones.
void Relaunch() {
  const char* name = g_dump_path + g_dump_dir_len;
  size_t n = Append(g_argument, 0, sizeof(g_argument), g_prefix);
  n = Append(g_argument, n, sizeof(g_argument), name);
  Append(g_argument, n, sizeof(g_argument), g_suffix);
  char* argv[] = {g_executable, g_argument, nullptr};

  size_t count = 0;
  for (char** e = environ; e && *e && count + 3 < kMaxEnv; ++e) {
    if (NameIs(*e, nos::kRelaunchEnvVar) || NameIs(*e, app_names::kCrashRelaunchEnvVar)) continue;
    g_env[count++] = *e;
  }
  g_env[count++] = g_relaunch_mark_item;
  g_env[count++] = g_crash_relaunch_item;
  g_env[count] = nullptr;

  // A bare clone, not fork(): fork() runs the atfork handlers, which may wait for a lock the
  // crashed thread holds.
  long pid = syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
  if (pid == 0) {
    CloseInheritedFiles();  // the single-instance lock among them
    ResetSignalState();
    setsid();
    execve(g_executable, argv, g_env);
    _exit(127);
  }
}

[[noreturn]] void DieWith(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  syscall(SYS_tgkill, getpid(), syscall(SYS_gettid), sig);
  // A signal that the default action ignores cannot reach here: all five end the process.
  _exit(128 + sig);
}

void CrashFilter(int sig, siginfo_t* info, void* ucontext) {
  const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
  pid_t expected = 0;
  if (!g_handling_thread.compare_exchange_strong(expected, tid)) {
    // A fault inside the handler ends the process at once; a second crashing thread waits
    // for the first to finish the dump and end the process.
    if (expected == tid) DieWith(sig);
    for (;;) pause();
  }

  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  BuildDumpPath(now.tv_sec, g_dump_path);
  int fd = open(g_dump_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    CrashInfo crash_info;
    crash_info.signal = sig;
    crash_info.code = info ? info->si_code : 0;
    crash_info.fault_address = info ? reinterpret_cast<uint64_t>(info->si_addr) : 0;
    crash_info.thread_id = tid;
    crash_info.context = static_cast<const ucontext_t*>(ucontext);
    WriteMiniDump(fd, crash_info);
    close(fd);
  }
  if (ShouldRelaunch()) Relaunch();
  DieWith(sig);
}

void MakeFolders(const std::string& dir) {
  for (size_t slash = dir.find('/', 1); slash != std::string::npos;
       slash = dir.find('/', slash + 1)) {
    mkdir(dir.substr(0, slash).c_str(), 0700);
  }
}

}  // namespace

bool InstallCrashFilter(const CrashFilterSettings& settings) {
  std::string dir = settings.dump_dir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  if (!CopyText(g_dump_dir, sizeof(g_dump_dir) - kDumpFileNameSize, dir) ||
      !CopyText(g_executable, sizeof(g_executable), settings.executable) ||
      !CopyText(g_prefix, sizeof(g_prefix) - kDumpFileNameSize, settings.relaunch_prefix) ||
      !CopyText(g_suffix, sizeof(g_suffix), settings.relaunch_suffix)) {
    return false;
  }
  g_dump_dir_len = dir.size();
  MakeFolders(dir);

  time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  g_utc_offset_seconds = local.tm_gmtoff;
  g_start_monotonic_ms = MonotonicMilliseconds();
  g_startup_window_ms = static_cast<long long>(settings.startup_window_seconds) * 1000;

  // The crash marker is ours to read once; no later child inherits it by accident.
  g_is_crash_relaunch = std::getenv(app_names::kCrashRelaunchEnvVar) != nullptr;
  unsetenv(app_names::kCrashRelaunchEnvVar);
  // The relaunch mark makes the new copy wait for this process to let go of its lock.
  std::string mark = std::string(nos::kRelaunchEnvVar) + "=1";
  std::string crash_mark = std::string(app_names::kCrashRelaunchEnvVar) + "=1";
  CopyText(g_relaunch_mark_item, sizeof(g_relaunch_mark_item), mark);
  CopyText(g_crash_relaunch_item, sizeof(g_crash_relaunch_item), crash_mark);

  PrepareMiniDumpWriter();

  stack_t stack {};
  stack.ss_sp = g_alt_stack;
  stack.ss_size = sizeof(g_alt_stack);
  if (sigaltstack(&stack, nullptr) != 0) return false;

  struct sigaction action {};
  action.sa_sigaction = CrashFilter;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int sig : kFatalSignals) sigaddset(&action.sa_mask, sig);
  bool ok = true;
  for (int sig : kFatalSignals) ok = sigaction(sig, &action, nullptr) == 0 && ok;
  return ok;
}

namespace {
constexpr size_t kThreadAltStackSize = 64 * 1024;
thread_local void* t_alt_stack = nullptr;
}  // namespace

void InstallThreadSignalStack() {
  if (t_alt_stack) return;
  void* stack = mmap(nullptr, kThreadAltStackSize, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (stack == MAP_FAILED) return;
  stack_t ss {};
  ss.ss_sp = stack;
  ss.ss_size = kThreadAltStackSize;
  if (sigaltstack(&ss, nullptr) != 0) {
    munmap(stack, kThreadAltStackSize);
    return;
  }
  t_alt_stack = stack;
}

void RemoveThreadSignalStack() {
  if (!t_alt_stack) return;
  stack_t ss {};
  ss.ss_flags = SS_DISABLE;
  sigaltstack(&ss, nullptr);
  munmap(t_alt_stack, kThreadAltStackSize);
  t_alt_stack = nullptr;
}

void MarkUiLoopRunning() { g_ui_loop_ran.store(true); }

bool IsCrashRelaunch() { return g_is_crash_relaunch; }

std::string DumpPathFor(long long unix_seconds) {
  char path[kMaxPath];
  BuildDumpPath(unix_seconds, path);
  return path;
}

}  // namespace crash
