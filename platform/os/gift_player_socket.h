// The local socket between the client and its gift-animation player: a SOCK_SEQPACKET socket
// named "WekGiftPlayer" in a folder of the runtime folder that belongs to one client process.
// One connection carries one packet: a task record of exactly kGiftPlayerRecordSize bytes, or
// kGiftPlayerQuit. The player answers one byte once the packet is queued (or refused).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace nos {

inline constexpr char kGiftPlayerSocketName[] = "WekGiftPlayer";
inline constexpr size_t kGiftPlayerRecordSize = 375;
inline constexpr char kGiftPlayerQuit[] = "QUIT";
// How long a sender waits for the connection and the answer together.
inline constexpr int kGiftPlayerAnswerTimeoutMs = 1000;
// The answer bytes.
inline constexpr uint8_t kGiftPlayerQueued = 1;
inline constexpr uint8_t kGiftPlayerRefused = 0;

// The private folder (mode 0700, created when missing) for the player of `client_pid`:
// <runtime folder>giftplayer-<pid>/. "" when it cannot be had or is not a private folder of
// this user.
std::string GiftPlayerFolder(pid_t client_pid);
// The socket's path in that folder; "" when the folder is "" or the path is too long for a
// socket address.
std::string GiftPlayerSocketPath(pid_t client_pid);

enum class GiftPlayerSendResult {
  kQueued,    // the player answered that it queued the packet
  kRefused,   // the player answered that it refused it
  kNoPlayer,  // nobody listens on the path, or the listener is another user's
  kBusy,      // the player takes no more connections now: nothing was sent
  kTimeout,   // sent, but no answer within the bound: the player counts as missing
};

// Connects to `socket_path`, sends `packet` and waits for the answer, kGiftPlayerAnswerTimeoutMs
// (or `timeout_ms`) at most in all.
GiftPlayerSendResult SendToGiftPlayer(const std::string& socket_path,
                                      std::span<const uint8_t> packet,
                                      int timeout_ms = kGiftPlayerAnswerTimeoutMs);

// The player's side: the listening socket.
class GiftPlayerListener {
 public:
  // Binds `socket_path` (a stale socket there is replaced), non-blocking; null on failure with
  // the reason in `error`.
  static std::unique_ptr<GiftPlayerListener> Listen(const std::string& socket_path,
                                                    std::string* error);
  ~GiftPlayerListener();
  GiftPlayerListener(const GiftPlayerListener&) = delete;
  GiftPlayerListener& operator=(const GiftPlayerListener&) = delete;

  int fd() const { return fd_; }
  // Accepts one waiting connection: its fd (non-blocking, close-on-exec), or -1 when none
  // waits. A connection of another user is closed at once and -1 returned with `refused` set.
  int Accept(bool* refused = nullptr);

 private:
  GiftPlayerListener(int fd, std::string path, ino_t inode);
  int fd_;
  std::string path_;
  ino_t inode_;
};

// Reads the one packet of a connection. Its real size goes to `size` (also when larger than
// the buffer, whose bytes are then cut). False when nothing is there yet or the peer is gone
// (`gone` tells which).
bool ReadGiftPlayerPacket(int fd, std::span<uint8_t> buffer, size_t* size, bool* gone);
// Answers a packet; the connection stays the caller's to close.
void AnswerGiftPlayerPacket(int fd, uint8_t answer);

}  // namespace nos
