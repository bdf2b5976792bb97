// The room window's link to its gift-animation player: starts the player program, queues
// animation tasks, and hands them over one per poll on the misc thread through the player's
// socket. Owned by the room window; the window's UI thread appends, the misc thread sends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/callback.h"
#include "ruzerazo/window/gift_player/gift_player_task.h"

// The download cache's resource type of gift animations.
inline constexpr int kGiftAnimationResourceType = 5;

class GiftPlayerLink {
 public:
  // At most this many tasks wait; more are dropped (a player gone for long must not make the
  // queue grow without bound).
  static constexpr size_t kMaxWaitingTasks = 50;

  struct Options {
    std::string program;      // the player program
    std::string socket_path;  // its socket ("" when no private folder can be had)
    int64_t launch_delay_us = 1'000'000;
    int64_t poll_interval_us = 100'000;
    // A dead player is started again no sooner than this after the last start.
    std::chrono::milliseconds restart_interval{5000};
  };
  // The program folder's "vremo" on the socket of this process.
  static Options DefaultOptions();

  GiftPlayerLink();
  explicit GiftPlayerLink(Options options);
  ~GiftPlayerLink();
  GiftPlayerLink(const GiftPlayerLink&) = delete;
  GiftPlayerLink& operator=(const GiftPlayerLink&) = delete;

  // From the owner's thread. False when the path does not fit its field (a cut path names
  // another file; logged) or the queue is full. Drops are not logged here but by the poll
  // (see LogDrops), so that a burst costs the appending thread no log writes.
  bool AppendTask(std::string_view name, std::string_view id, std::string_view path);
  size_t WaitingTasks() const;

  void SetPlayerRunning(bool run);
  void LaunchPlayer();
  // One poll step: runs on the misc thread only.
  void SendNextTask();

  // The player this link started last, or 0.
  pid_t player_pid() const;

 private:
  enum class PlayerSeen { kUnknown, kFound, kMissing };
  // Tasks refused by the full queue since the last poll that found none refused.
  struct DropStreak {
    std::string first_name;
    size_t waiting = 0;      // the queue's length at the first drop
    size_t count = 0;
    size_t count_seen = 0;   // at the last poll
    bool first_logged = false;
  };
  // One line for the streak's first drop, at the first poll after it, and one with its count at
  // the first poll that finds no new drop, or when the link ends (`ending`).
  void LogDrops(bool ending);
  void NotePlayer(PlayerSeen seen);
  void RestartDeadPlayer();
  bool OwnPlayerRuns() const;
  void StopOwnPlayer();

  const Options options_;
  std::deque<GiftPlayerTask> tasks_;
  DropStreak drops_;
  mutable std::mutex lock_;  // guards tasks_ and drops_
  nbase::WeakCallbackFlag weak_flag_;
  // The rest belongs to the misc thread while the poll runs, and to the stopping thread after
  // the poll is cancelled; player_mutex_ covers the hand-over.
  mutable std::mutex player_mutex_;
  PlayerSeen player_seen_ = PlayerSeen::kUnknown;
  pid_t player_pid_ = 0;
  std::optional<std::chrono::steady_clock::time_point> last_launch_;
};
