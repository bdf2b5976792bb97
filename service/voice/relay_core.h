// The voice relay's rules, apart from any socket: which sessions exist (each logged into one
// voice room, with its key), which streams they publish and play, and what becomes of each
// datagram. A media packet is forwarded only when it comes from a known session with a valid
// tag and a fresh counter, for a stream that session publishes; it goes, sealed again under
// each receiver's key, to the sessions of the same room that play the stream. Everything else
// is dropped and counted; the counts reach the log once a second. A session that has sent
// nothing for 10 s ends.
//
// Thread-safe: the relay's own thread reads packets and runs the voice control, which adds and
// ends sessions, streams and plays; the operator reads the counts from the listener's thread.
// Each call holds one short lock. A
// packet finds its sender and the stream's players by hash lookups, never by a scan of every
// session.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/media/protocol/media_packet.h"

namespace talvo::service::voice {

struct UdpAddress {
  std::array<std::uint8_t, 16> bytes{};  // IPv4 in the first four
  std::uint16_t port = 0;
  bool v6 = false;

  bool operator==(const UdpAddress&) const = default;
};

enum class DropReason {
  kShort,
  kLong,
  kUnknownVersion,
  kUnknownSession,
  kBadTag,
  kReplayed,
  kForeignStream,  // a stream the sender does not publish
};
inline constexpr DropReason kDropReasons[] = {DropReason::kShort,          DropReason::kLong,
                                              DropReason::kUnknownVersion, DropReason::kUnknownSession,
                                              DropReason::kBadTag,         DropReason::kReplayed,
                                              DropReason::kForeignStream};
const char* DropReasonText(DropReason reason);

struct Outgoing {
  UdpAddress to;
  std::vector<std::uint8_t> packet;
};

struct EndedSession {
  std::uint32_t session_id = 0;
  std::string room;
  std::vector<std::uint32_t> streams;  // what it published, now gone
};

inline constexpr std::chrono::seconds kSessionTimeout{10};

class RelayCore {
 public:
  using Clock = std::chrono::steady_clock;
  using Log = std::function<void(const std::string&)>;

  explicit RelayCore(Log log) : log_(std::move(log)) {}

  // A new session in `room` (an opaque key: engine and room id); its id is new and never 0.
  std::uint32_t AddSession(const media_protocol::SessionKey& key, std::string room, Clock::time_point now);
  // Ends a session (logout, link loss); what it published is returned.
  std::optional<EndedSession> RemoveSession(std::uint32_t session_id);
  bool HasSession(std::uint32_t session_id) const;

  // A new stream published by the session; its number is new and never 0.
  std::optional<std::uint32_t> AddStream(std::uint32_t session_id);
  void RemoveStream(std::uint32_t stream);
  // Only a stream published in the session's own room can be played.
  bool Play(std::uint32_t session_id, std::uint32_t stream);
  void StopPlay(std::uint32_t session_id, std::uint32_t stream);

  // What to send for one datagram received from `from`.
  std::vector<Outgoing> OnPacket(std::span<const std::uint8_t> packet, const UdpAddress& from,
                                 Clock::time_point now);

  // Once a second: ends the sessions silent for 10 s (logged), and logs the drops counted
  // since the last sweep.
  std::vector<EndedSession> Sweep(Clock::time_point now);

  std::uint64_t dropped(DropReason reason) const;
  std::uint64_t forwarded() const;

 private:
  struct Session {
    media_protocol::SessionKey key;
    std::string room;
    Clock::time_point last_heard;
    std::optional<UdpAddress> address;  // learnt from its first good packet
    media_protocol::ReplayWindow replay;
    std::uint64_t next_counter = 1;     // towards the client
    std::set<std::uint32_t> playing;
    std::set<std::uint32_t> published;
  };
  struct Stream {
    std::uint32_t owner = 0;                   // the publishing session
    std::unordered_set<std::uint32_t> players;  // sessions of the owner's room
  };
  using Sessions = std::unordered_map<std::uint32_t, Session>;

  void Drop(DropReason reason) { ++drops_[reason]; }
  // Under the lock.
  EndedSession End(Sessions::iterator session);
  void EraseStream(std::uint32_t stream);

  Log log_;
  mutable std::mutex mutex_;
  Sessions sessions_;
  std::unordered_map<std::uint32_t, Stream> streams_;
  std::uint32_t next_session_ = 1;
  std::uint32_t next_stream_ = 1;
  std::map<DropReason, std::uint64_t> drops_;
  std::map<DropReason, std::uint64_t> drops_logged_;
  std::uint64_t forwarded_ = 0;
};

}  // namespace talvo::service::voice
