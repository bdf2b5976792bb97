/*
 * Runs the gift player as a child program and feeds it tasks through a socket. AppendTask queues
 * under lock_; on the misc thread a repeated SendNextTask copies the head, sends it, and removes
 * it unless the player was absent or busy. Failed sends lead to RestartDeadPlayer, which starts a
 * new player once the old one is gone and the restart interval has passed. SetPlayerRunning begins
 * and ends all this, and must cancel the poll before it stops the player.
 */
#include "ruzerazo/window/gift_player/gift_player_link.h"

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "app/log/log.h"
#include "app/threads.h"
#include "platform/os/folders.h"
#include "platform/os/process.h"

namespace {

constexpr char kPlayerProgram[] = "vremo";
constexpr wchar_t kLogTaskDone[] = L"---- Gift player add task\u3010{0}\u3011done ----";
constexpr wchar_t kLogPlayerMissing[] = L"---- Find Gift player failed ----";
constexpr wchar_t kLogPlayerFound[] = L"---- Gift player found ----";
constexpr wchar_t kLogTaskRefused[] = L"---- Gift player refused task\u3010{0}\u3011 ----";
constexpr wchar_t kLogPathTooLong[] = L"---- Gift task\u3010{0}\u3011not queued: file path of {1} bytes ----";
constexpr wchar_t kLogQueueFull[] = L"---- Gift task\u3010{0}\u3011dropped: {1} tasks wait ----";
constexpr wchar_t kLogDropStreak[] = L"---- Gift tasks dropped in a row: {0} ----";
constexpr wchar_t kLogLaunchFailed[] = L"---- Gift player {0} could not be started ----";
constexpr wchar_t kLogNoSocket[] = L"---- Gift player has no private socket folder ----";
// How long the closing window waits for the player to take its "QUIT".
constexpr int kQuitAnswerTimeoutMs = 300;

// The arguments of a running process, from /proc.
std::vector<std::string> ProcessArguments(pid_t pid) {
  // The kernel separates the arguments with NUL bytes. A process that is gone or has already
  // exited gives no text, hence an empty list, which OwnPlayerRuns takes as not running.
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

}  // namespace

GiftPlayerLink::Options GiftPlayerLink::DefaultOptions() {
  Options options;
  options.program = nos::GetProgramDir() + kPlayerProgram;
  options.socket_path = nos::GiftPlayerSocketPath(::getpid());
  return options;
}

GiftPlayerLink::GiftPlayerLink() : GiftPlayerLink(DefaultOptions()) {}

GiftPlayerLink::GiftPlayerLink(Options options) : options_(std::move(options)) {
  SetPlayerRunning(true);
}

GiftPlayerLink::~GiftPlayerLink() {
  // Comes first, so that no poll can touch the queue or the socket during the rest of the
  // teardown.
  SetPlayerRunning(false);
  LogDrops(/*ending=*/true);
  // The folder goes when it is empty; a player still ending removes it itself.
  size_t slash = options_.socket_path.rfind('/');
  if (slash != std::string::npos) ::rmdir(options_.socket_path.substr(0, slash).c_str());
}

bool GiftPlayerLink::AppendTask(std::string_view name, std::string_view id, std::string_view path) {
  GiftPlayerTask task(name, id, path);
  if (!GiftPlayerTask::PathFits(path)) {
    QLOG_APP(kLogPathTooLong) << task.Name() << path.size();
    return false;
  }
  std::lock_guard<std::mutex> guard(lock_);
  if (tasks_.size() < kMaxWaitingTasks) {
    tasks_.push_back(task);
    return true;
  }
  // Just the first drop of a streak stores its name; later ones raise the count, which LogDrops
  // reports from the poll.
  if (drops_.count++ == 0) {
    drops_.first_name = task.Name();
    drops_.waiting = tasks_.size();
  }
  return false;
}

void GiftPlayerLink::LogDrops(bool ending) {
  std::optional<std::pair<std::string, size_t>> first;
  size_t ended = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (drops_.count == 0) return;
    // Three drops before one poll log the first name; two more before the next raise the count to
    // 5 without a line; a third poll sees 5 again, logs 5 and resets the streak.
    if (!drops_.first_logged) {
      first.emplace(drops_.first_name, drops_.waiting);
      drops_.first_logged = true;
    } else if (drops_.count == drops_.count_seen) {
      ending = true;
    }
    drops_.count_seen = drops_.count;
    if (ending) {
      ended = drops_.count;
      drops_ = {};
    }
  }
  // Written after the lock is released, so that a slow log does not hold up AppendTask.
  if (first) QLOG_APP(kLogQueueFull) << first->first << first->second;
  if (ended) QLOG_APP(kLogDropStreak) << ended;
}

size_t GiftPlayerLink::WaitingTasks() const {
  std::lock_guard<std::mutex> guard(lock_);
  return tasks_.size();
}

pid_t GiftPlayerLink::player_pid() const {
  std::lock_guard<std::mutex> guard(player_mutex_);
  return player_pid_;
}

void GiftPlayerLink::SetPlayerRunning(bool run) {
  // Waits for a poll step or start running on the misc thread; none starts afterwards.
  weak_flag_.Cancel();
  // Also done when starting, so a second call with true replaces the running player instead of
  // adding another.
  StopOwnPlayer();
  if (!run) return;
  if (options_.socket_path.empty()) {
    QLOG_APP(kLogNoSocket);
    return;
  }
  // With the default delays the poll begins at 100 ms and the player starts at 1 s. The polls in
  // between find no player, and RestartDeadPlayer leaves them alone because last_launch_ is still
  // empty.
  PostDelayedTask(kThreadGlobalMisc, weak_flag_.ToWeakCallback([this] { LaunchPlayer(); }),
                  options_.launch_delay_us);
  PostRepeatedTask(kThreadGlobalMisc, weak_flag_.ToWeakCallback([this] { SendNextTask(); }),
                   options_.poll_interval_us, -1);
}

void GiftPlayerLink::LaunchPlayer() {
  std::lock_guard<std::mutex> guard(player_mutex_);
  // Set before the start is tried, so a program that cannot be started is also retried at the
  // restart interval and not at each poll.
  last_launch_ = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // The socket path and our pid go last, where OwnPlayerRuns looks for them.
  if (!nos::StartProcess({options_.program, options_.socket_path, std::to_string(::getpid())}, &pid)) {
    QLOG_APP(kLogLaunchFailed) << options_.program;
    player_pid_ = 0;
    return;
  }
  player_pid_ = pid;
}

void GiftPlayerLink::SendNextTask() {
  LogDrops(/*ending=*/false);
  std::optional<GiftPlayerTask> task;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (tasks_.empty()) return;
    // Copied so that lock_ is free during the send and the window can go on appending.
    task = tasks_.front();
  }
  // Only this thread removes tasks, so the head stays the one copied while we send.
  nos::GiftPlayerSendResult result = nos::SendToGiftPlayer(options_.socket_path, task->Bytes());
  switch (result) {
    case nos::GiftPlayerSendResult::kQueued:
    case nos::GiftPlayerSendResult::kRefused:
    case nos::GiftPlayerSendResult::kTimeout: {
      // Sent: never sent twice, whatever the answer.
      std::lock_guard<std::mutex> guard(lock_);
      tasks_.pop_front();
      break;
    }
    // Not taken by the player: the task stays at the head and the next poll tries it again.
    case nos::GiftPlayerSendResult::kNoPlayer:
    case nos::GiftPlayerSendResult::kBusy:
      break;
  }
  if (result == nos::GiftPlayerSendResult::kQueued) {
    NotePlayer(PlayerSeen::kFound);
    QLOG_APP(kLogTaskDone) << task->Name();
  } else if (result == nos::GiftPlayerSendResult::kRefused) {
    NotePlayer(PlayerSeen::kFound);
    QLOG_APP(kLogTaskRefused) << task->Name();
  } else {
    // A timeout and a busy player are noted as missing too, but a player that still runs is not
    // replaced, because RestartDeadPlayer checks the process first.
    NotePlayer(PlayerSeen::kMissing);
    RestartDeadPlayer();
  }
}

void GiftPlayerLink::NotePlayer(PlayerSeen seen) {
  std::lock_guard<std::mutex> guard(player_mutex_);
  // Logs changes only; otherwise an absent player would add a line at each poll while a task
  // waits.
  if (seen == player_seen_) return;
  player_seen_ = seen;
  QLOG_APP(seen == PlayerSeen::kFound ? kLogPlayerFound : kLogPlayerMissing);
}

void GiftPlayerLink::RestartDeadPlayer() {
  {
    // The scope must end before the calls below: OwnPlayerRuns and LaunchPlayer take player_mutex_
    // themselves, and locking it twice on one thread would deadlock.
    std::lock_guard<std::mutex> guard(player_mutex_);
    // Not started yet: the first start is still to come.
    if (!last_launch_) return;
    if (std::chrono::steady_clock::now() - *last_launch_ < options_.restart_interval) return;
  }
  if (OwnPlayerRuns()) return;
  LaunchPlayer();
}

// The pid is ours only while it runs the arguments we started it with: an id handed to
// another process since is never signalled.
bool GiftPlayerLink::OwnPlayerRuns() const {
  pid_t pid = player_pid();
  if (pid <= 0) return false;
  std::vector<std::string> args = ProcessArguments(pid);
  // The size is tested first, since size() - 2 would wrap on a short list. Comparing the last two
  // arguments also matches a player run through an interpreter, which puts extra arguments in
  // front.
  return args.size() >= 3 && args[args.size() - 2] == options_.socket_path &&
         args.back() == std::to_string(::getpid());
}

void GiftPlayerLink::StopOwnPlayer() {
  if (player_pid() <= 0) return;
  const std::string_view quit = nos::kGiftPlayerQuit;
  // Asks before forcing: the player gets a bounded time to take the message, and SIGTERM follows
  // only if the process is still there.
  nos::SendToGiftPlayer(options_.socket_path,
                        {reinterpret_cast<const uint8_t*>(quit.data()), quit.size()},
                        kQuitAnswerTimeoutMs);
  if (OwnPlayerRuns()) ::kill(player_pid(), SIGTERM);
  std::lock_guard<std::mutex> guard(player_mutex_);
  player_pid_ = 0;
  player_seen_ = PlayerSeen::kUnknown;
  // Back to the state before any start, so that a new run again waits for its delayed first
  // launch.
  last_launch_.reset();
}
