/*
 * Holds the tables of voice sessions and streams and turns each received datagram into the
 * datagrams to send for it, leaving the sending to the caller. Sessions and streams name each
 * other by number from both sides: a stream knows its owner and players, a session what it
 * publishes and plays, so each change has to update both. OnPacket authenticates the sender and
 * then fans the payload out; what it refuses raises a count that Sweep later turns into log lines.
 * Drop, End and EraseStream take no lock themselves, because their callers already hold the mutex
 * and it is not recursive.
 */
#include "service/voice/relay_core.h"

#include <algorithm>

namespace talvo::service::voice {

namespace mp = media_protocol;

const char* DropReasonText(DropReason reason) {
  switch (reason) {
    case DropReason::kShort: return "too short";
    case DropReason::kLong: return "too long";
    case DropReason::kUnknownVersion: return "unknown version";
    case DropReason::kUnknownSession: return "unknown session";
    case DropReason::kBadTag: return "bad tag";
    case DropReason::kReplayed: return "replayed counter";
    case DropReason::kForeignStream: return "stream not published by the sender";
  }
  return "?";
}

std::uint32_t RelayCore::AddSession(const mp::SessionKey& key, std::string room, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  while (next_session_ == 0 || sessions_.count(next_session_)) ++next_session_;
  // Ids still in use and 0 have been skipped, so once the 32-bit counter wraps from 4294967295 to
  // 0 the next id tried is 1, and a long-lived session keeps its number.
  const std::uint32_t id = next_session_++;
  Session& session = sessions_[id];
  session.key = key;
  session.room = std::move(room);
  // Silence is measured from creation, so a client that never sends a packet is swept too.
  session.last_heard = now;
  return id;
}

// Takes the number out of each player's and the owner's set before the entry goes, so no session
// keeps a stream that AddStream might hand out again. An unknown stream is ignored.
void RelayCore::EraseStream(std::uint32_t stream) {
  auto found = streams_.find(stream);
  if (found == streams_.end()) return;
  for (std::uint32_t player : found->second.players) {
    auto session = sessions_.find(player);
    if (session != sessions_.end()) session->second.playing.erase(stream);
  }
  auto owner = sessions_.find(found->second.owner);
  if (owner != sessions_.end()) owner->second.published.erase(stream);
  streams_.erase(found);
}

EndedSession RelayCore::End(Sessions::iterator session) {
  EndedSession ended{session->first, session->second.room, {}};
  // A copy, because EraseStream removes each number from the session's own set and would
  // invalidate the iterator of a loop over it.
  const std::set<std::uint32_t> published = session->second.published;
  for (std::uint32_t stream : published) {
    ended.streams.push_back(stream);
    EraseStream(stream);
  }
  // Streams of its own that the session also played have already left this set through
  // EraseStream. The loop changes only the streams' side, so it needs no copy.
  for (std::uint32_t stream : session->second.playing) {
    auto found = streams_.find(stream);
    if (found != streams_.end()) found->second.players.erase(session->first);
  }
  sessions_.erase(session);
  return ended;
}

std::optional<EndedSession> RelayCore::RemoveSession(std::uint32_t session_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto session = sessions_.find(session_id);
  if (session == sessions_.end()) return std::nullopt;
  return End(session);
}

bool RelayCore::HasSession(std::uint32_t session_id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sessions_.count(session_id) != 0;
}

std::optional<std::uint32_t> RelayCore::AddStream(std::uint32_t session_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto session = sessions_.find(session_id);
  if (session == sessions_.end()) return std::nullopt;
  while (next_stream_ == mp::kKeepAliveStream || streams_.count(next_stream_)) ++next_stream_;
  // kKeepAliveStream is never handed out, since OnPacket stops at that number before it looks for
  // a stream.
  const std::uint32_t stream = next_stream_++;
  streams_[stream].owner = session_id;
  session->second.published.insert(stream);
  return stream;
}

void RelayCore::RemoveStream(std::uint32_t stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  EraseStream(stream);
}

bool RelayCore::Play(std::uint32_t session_id, std::uint32_t stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto session = sessions_.find(session_id);
  auto found = streams_.find(stream);
  if (session == sessions_.end() || found == streams_.end()) return false;
  auto owner = sessions_.find(found->second.owner);
  // OnPacket does not compare rooms again, so this check is what keeps a stream inside its room.
  // It holds for good because a session's room is set once, in AddSession.
  if (owner == sessions_.end() || owner->second.room != session->second.room) return false;
  session->second.playing.insert(stream);
  found->second.players.insert(session_id);
  return true;
}

// Each side is cleared on its own, so a stop for a session or stream already gone, or for one
// never played, does no harm.
void RelayCore::StopPlay(std::uint32_t session_id, std::uint32_t stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto session = sessions_.find(session_id);
  if (session != sessions_.end()) session->second.playing.erase(stream);
  auto found = streams_.find(stream);
  if (found != streams_.end()) found->second.players.erase(session_id);
}

std::vector<Outgoing> RelayCore::OnPacket(std::span<const std::uint8_t> packet, const UdpAddress& from,
                                          Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  mp::PacketHeader header;
  switch (mp::ReadHeader(packet, &header)) {
    case mp::HeaderCheck::kOk: break;
    case mp::HeaderCheck::kShort: Drop(DropReason::kShort); return {};
    case mp::HeaderCheck::kLong: Drop(DropReason::kLong); return {};
    case mp::HeaderCheck::kUnknownVersion: Drop(DropReason::kUnknownVersion); return {};
  }
  // The header is still unproven here: its session id only selects the key that the tag is checked
  // with.
  auto found = sessions_.find(header.session_id);
  if (found == sessions_.end()) {
    Drop(DropReason::kUnknownSession);
    return {};
  }
  Session& sender = found->second;
  // The counter is checked before the (dearer) tag, and recorded only once the tag holds.
  if (!sender.replay.IsFresh(header.counter)) {
    Drop(DropReason::kReplayed);
    return {};
  }
  auto payload = mp::OpenPacket(packet, sender.key, mp::Direction::kToRelay);
  if (!payload) {
    Drop(DropReason::kBadTag);
    return {};
  }
  // From here the packet is proven and may change the session. Done before the tag check, these
  // steps would let a forged packet use up a counter, put off the timeout or redirect the
  // session's traffic. The address follows the last accepted packet, so a client whose port
  // changes is reached again after its next one.
  sender.replay.Accept(header.counter);
  sender.last_heard = now;
  sender.address = from;
  // A keep-alive has done its work by now: it refreshed the time and the address, and counts
  // neither as dropped nor as forwarded.
  if (header.stream == mp::kKeepAliveStream) return {};
  auto stream = streams_.find(header.stream);
  // The packet is dropped, but it still kept its session alive, as its tag was good.
  if (stream == streams_.end() || stream->second.owner != header.session_id) {
    Drop(DropReason::kForeignStream);
    return {};
  }
  std::vector<Outgoing> out;
  out.reserve(stream->second.players.size());
  for (std::uint32_t id : stream->second.players) {
    auto receiver = sessions_.find(id);
    // A player that has not yet sent a good packet has no address, so it is passed over without
    // using up a counter.
    if (receiver == sessions_.end() || !receiver->second.address) continue;
    Session& to = receiver->second;
    // The counter belongs to the receiver and runs across all streams it plays: packets of streams
    // 4, 7 and 4 reach a new session with counters 1, 2 and 3. Sequence and timestamp stay the
    // sender's.
    const mp::PacketHeader down{id, to.next_counter++, header.stream, header.sequence, header.timestamp};
    out.push_back({*to.address, mp::SealPacket(down, *payload, to.key, mp::Direction::kFromRelay)});
  }
  // Counts datagrams out, not packets in: one packet for three reachable players adds 3.
  forwarded_ += out.size();
  return out;
}

std::vector<EndedSession> RelayCore::Sweep(Clock::time_point now) {
  std::vector<EndedSession> ended;
  // Lines are gathered under the lock and written after it is released, so a slow log does not
  // hold up packets and one that calls back into the relay does not deadlock.
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Ids are collected first because End erases from the map this loop walks.
    std::vector<std::uint32_t> silent;
    for (const auto& [id, session] : sessions_) {
      if (now - session.last_heard >= kSessionTimeout) silent.push_back(id);
    }
    // The hash map has no useful order; sorting makes the log and the result run by ascending id.
    std::sort(silent.begin(), silent.end());
    for (std::uint32_t id : silent) {
      ended.push_back(End(sessions_.find(id)));
      lines.push_back("voice relay: session " + std::to_string(id) + " ended after " +
                      std::to_string(kSessionTimeout.count()) + " s without keep-alive");
    }
    for (const auto& [reason, count] : drops_) {
      // A reason seen for the first time starts at 0. With 5 drops the first sweep logs 5 (5 in
      // all); at 8 the next logs 3 (8 in all), and an unchanged count logs nothing.
      std::uint64_t& logged = drops_logged_[reason];
      if (count == logged) continue;
      lines.push_back("voice relay: dropped " + std::to_string(count - logged) + " packet(s): " +
                      DropReasonText(reason) + " (" + std::to_string(count) + " in all)");
      logged = count;
    }
  }
  for (const std::string& line : lines) log_(line);
  return ended;
}

std::uint64_t RelayCore::dropped(DropReason reason) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = drops_.find(reason);
  return found == drops_.end() ? 0 : found->second;
}

std::uint64_t RelayCore::forwarded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return forwarded_;
}

}  // namespace talvo::service::voice
