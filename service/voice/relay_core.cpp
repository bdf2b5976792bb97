#include "service/voice/relay_core.h"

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
  while (next_session_ == 0 || sessions_.count(next_session_)) ++next_session_;
  const std::uint32_t id = next_session_++;
  Session& session = sessions_[id];
  session.key = key;
  session.room = std::move(room);
  session.last_heard = now;
  return id;
}

EndedSession RelayCore::End(std::map<std::uint32_t, Session>::iterator session) {
  EndedSession ended{session->first, session->second.room, {}};
  for (auto it = stream_owner_.begin(); it != stream_owner_.end();) {
    if (it->second == session->first) {
      ended.streams.push_back(it->first);
      it = stream_owner_.erase(it);
    } else {
      ++it;
    }
  }
  sessions_.erase(session);
  for (auto& [id, other] : sessions_) {
    for (std::uint32_t stream : ended.streams) other.playing.erase(stream);
  }
  return ended;
}

std::optional<EndedSession> RelayCore::RemoveSession(std::uint32_t session_id) {
  auto session = sessions_.find(session_id);
  if (session == sessions_.end()) return std::nullopt;
  return End(session);
}

bool RelayCore::HasSession(std::uint32_t session_id) const { return sessions_.count(session_id) != 0; }

std::optional<std::uint32_t> RelayCore::AddStream(std::uint32_t session_id) {
  if (!sessions_.count(session_id)) return std::nullopt;
  while (next_stream_ == mp::kKeepAliveStream || stream_owner_.count(next_stream_)) ++next_stream_;
  const std::uint32_t stream = next_stream_++;
  stream_owner_[stream] = session_id;
  return stream;
}

void RelayCore::RemoveStream(std::uint32_t stream) {
  stream_owner_.erase(stream);
  for (auto& [id, session] : sessions_) session.playing.erase(stream);
}

bool RelayCore::Play(std::uint32_t session_id, std::uint32_t stream) {
  auto session = sessions_.find(session_id);
  auto owner = stream_owner_.find(stream);
  if (session == sessions_.end() || owner == stream_owner_.end() ||
      sessions_.at(owner->second).room != session->second.room) {
    return false;
  }
  session->second.playing.insert(stream);
  return true;
}

void RelayCore::StopPlay(std::uint32_t session_id, std::uint32_t stream) {
  auto session = sessions_.find(session_id);
  if (session != sessions_.end()) session->second.playing.erase(stream);
}

std::vector<Outgoing> RelayCore::OnPacket(std::span<const std::uint8_t> packet, const UdpAddress& from,
                                          Clock::time_point now) {
  mp::PacketHeader header;
  switch (mp::ReadHeader(packet, &header)) {
    case mp::HeaderCheck::kOk: break;
    case mp::HeaderCheck::kShort: Drop(DropReason::kShort); return {};
    case mp::HeaderCheck::kLong: Drop(DropReason::kLong); return {};
    case mp::HeaderCheck::kUnknownVersion: Drop(DropReason::kUnknownVersion); return {};
  }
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
  sender.replay.Accept(header.counter);
  sender.last_heard = now;
  sender.address = from;
  if (header.stream == mp::kKeepAliveStream) return {};
  auto owner = stream_owner_.find(header.stream);
  if (owner == stream_owner_.end() || owner->second != header.session_id) {
    Drop(DropReason::kForeignStream);
    return {};
  }
  std::vector<Outgoing> out;
  for (auto& [id, receiver] : sessions_) {
    if (receiver.room != sender.room || !receiver.address || !receiver.playing.count(header.stream)) continue;
    const mp::PacketHeader down{id, receiver.next_counter++, header.stream, header.sequence, header.timestamp};
    out.push_back({*receiver.address, mp::SealPacket(down, *payload, receiver.key, mp::Direction::kFromRelay)});
  }
  forwarded_ += out.size();
  return out;
}

std::vector<EndedSession> RelayCore::Sweep(Clock::time_point now) {
  std::vector<EndedSession> ended;
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    auto current = it++;
    if (now - current->second.last_heard >= kSessionTimeout) {
      ended.push_back(End(current));
      log_("voice relay: session " + std::to_string(ended.back().session_id) + " ended after " +
           std::to_string(kSessionTimeout.count()) + " s without keep-alive");
    }
  }
  for (const auto& [reason, count] : drops_) {
    std::uint64_t& logged = drops_logged_[reason];
    if (count == logged) continue;
    log_("voice relay: dropped " + std::to_string(count - logged) + " packet(s): " + DropReasonText(reason) +
         " (" + std::to_string(count) + " in all)");
    logged = count;
  }
  return ended;
}

std::uint64_t RelayCore::dropped(DropReason reason) const {
  auto found = drops_.find(reason);
  return found == drops_.end() ? 0 : found->second;
}

}  // namespace talvo::service::voice
