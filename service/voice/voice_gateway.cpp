/*
 * Turns voice control frames into changes of the relay and answers the requests by code. OnMessage
 * filters a frame, then passes it to OnLogin or, once the link has a session, to the handler of
 * its type. Three maps hold the shared state: links_ by link id, session_links_ from relay session
 * to link, and streams_ by room key and stream id. Every session ends in EndSession, which brings
 * all three and the relay back in step, and Notify tells a room's other sessions of stream
 * changes.
 */
#include "service/voice/voice_gateway.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "platform/base/encoding_util.h"
#include "platform/media/protocol/media_packet.h"

namespace talvo::service::voice {

namespace vc = voice_control;
namespace mp = media_protocol;

namespace {

// Rooms that take a voice session: open (status 1).
constexpr int kRoomOpen = 1;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Takes one to ten digits. The empty check is needed because std::all_of is true for an empty
// range; "12345" passes, "12a" and an eleven-digit text do not.
bool IsDecimal(const std::string& text) {
  return !text.empty() && text.size() <= 10 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

VoiceGateway::VoiceGateway(ServiceContext& context, RelayCore& relay, std::uint16_t relay_port,
                           Logger diagnostics)
    : context_(context), relay_(relay), relay_port_(relay_port),
      diagnostics_(std::move(diagnostics)) {}

void VoiceGateway::OnOpen(const WebSocketPtr& socket) { links_[socket->id()] = Link{socket, {}}; }

void VoiceGateway::OnMessage(const WebSocketPtr& socket, const std::string& message,
                             bool is_text) {
  auto found = links_.find(socket->id());
  if (found == links_.end()) return;
  Link& link = found->second;
  if (!is_text) return Drop(link, "a binary message");
  std::string error;
  const std::optional<vc::Frame> frame = im_link::ParseFrame(message, &error);
  if (!frame) return Drop(link, error);
  // An answer repeats the request id, and 0 marks the service's own notices, so a request needs an
  // id above 0.
  if (frame->rid <= 0) return Drop(link, "a " + frame->type + " without a request id");
  if (frame->code) return Drop(link, "a " + frame->type + " with a code");
  const std::string& type = frame->type;
  if (type == vc::kTypePing) return Answer(link, *frame, vc::kCodeOk);
  if (type == vc::kTypeLogin) return OnLogin(link, *frame);
  using Handler = void (VoiceGateway::*)(Link&, const vc::Frame&);
  // These handlers read link.session without testing it; the check after the lookup makes that
  // hold, so a handler that must run without a session does not belong here.
  static const std::map<std::string, Handler> kHandlers = {
      {vc::kTypePublish, &VoiceGateway::OnPublish}, {vc::kTypeUnpublish, &VoiceGateway::OnUnpublish},
      {vc::kTypePlay, &VoiceGateway::OnPlay},       {vc::kTypeStopPlay, &VoiceGateway::OnStopPlay},
      {vc::kTypeLogout, &VoiceGateway::OnLogout}};
  auto handler = kHandlers.find(type);
  if (handler == kHandlers.end()) return Drop(link, "unknown type " + type);
  if (!link.session) return Answer(link, *frame, vc::kCodeNotLoggedIn);
  (this->*handler->second)(link, *frame);
}

void VoiceGateway::OnClose(const WebSocketPtr& socket, const std::string& reason) {
  auto found = links_.find(socket->id());
  if (found == links_.end()) return;
  // EndSession works on the Link stored in the map, so it comes before the erase. The null reason
  // keeps it from sending to a socket that is already gone.
  EndSession(found->second, "link closed (" + reason + ")", nullptr);
  links_.erase(found);
}

// ---- Login -------------------------------------------------------------------------------------

int VoiceGateway::CheckLogin(const std::string& engine, const std::string& app_id,
                             const std::string& sign, const std::string& user,
                             const std::string& room_id, UserRecord* account) {
  std::optional<UserRecord> found;
  if (engine == vc::kEngineZego) {
    // The sign travels as hex text, so the stored bytes are turned to hex and both sides lowered:
    // "AB12" and "ab12" match.
    const std::string expected_sign = nbase::BinaryToHexString(std::string_view(
        reinterpret_cast<const char*>(vc::kZegoAppSign.data()), vc::kZegoAppSign.size()));
    if (app_id != std::to_string(vc::kZegoAppId) || Lower(sign) != Lower(expected_sign)) {
      return vc::kCodeBadApp;
    }
    found = context_.store.FindUserByToken(user);
  } else {
    // Only the given id is lowered, so the constant has to be lower case for a login to match.
    if (Lower(app_id) != vc::kAgoraAppId || !sign.empty()) return vc::kCodeBadApp;
    if (IsDecimal(user)) found = context_.store.FindUserByWekNo(user);
  }
  if (!found || found->frozen) return vc::kCodeBadUser;
  const auto room = context_.store.FindRoom(room_id);
  // The owner gets in without an entry on record. A missing room, one that is not open and a
  // missing entry share one code.
  if (!room || room->status != kRoomOpen ||
      (room->owner_token != found->token && !context_.store.HasEnteredRoom(found->uid, room_id))) {
    return vc::kCodeRoomRefused;
  }
  if (engine == vc::kEngineAgora) {
    // OnLogin turns away a link that has a session before it calls this method, so a match here
    // sits on another link.
    for (const auto& [id, other] : links_) {
      if (other.session && other.session->engine == engine && other.session->room_id == room_id &&
          other.session->uid == found->uid) {
        return vc::kCodeUidInUse;
      }
    }
  }
  *account = std::move(*found);
  return vc::kCodeOk;
}

void VoiceGateway::OnLogin(Link& link, const vc::Frame& frame) {
  const auto engine = vc::StringMember(frame.data, vc::kKeyEngine);
  const auto app_id = vc::StringMember(frame.data, vc::kKeyAppId);
  const auto sign = vc::StringMember(frame.data, vc::kKeySign);
  const auto user = vc::StringMember(frame.data, vc::kKeyUser);
  const auto room = vc::StringMember(frame.data, vc::kKeyRoom);
  // This tests for missing members, not for empty text: an empty sign passes and is judged by
  // CheckLogin.
  if (!engine || !app_id || !sign || !user || !room) {
    return Drop(link, "a login without its members or with members of the wrong type");
  }
  if (*engine != vc::kEngineZego && *engine != vc::kEngineAgora) {
    return Drop(link, "a login for an unknown engine " + *engine);
  }
  if (link.session) return Answer(link, frame, vc::kCodeAlreadyLoggedIn);
  UserRecord account;
  const int code = CheckLogin(*engine, *app_id, *sign, *user, *room, &account);
  if (code != vc::kCodeOk) {
    context_.log("voice login refused " + *engine + " room " + *room + " user " + *user +
                 ": " + std::to_string(code));
    return Answer(link, frame, code);
  }
  Session session;
  session.engine = *engine;
  session.room_id = *room;
  // The same room id under each engine gives two keys, so neither engine's sessions see the
  // other's streams.
  session.room_key = *engine + "/" + *room;
  session.uid = account.uid;
  session.user = *user;
  session.token = account.token;
  session.mobile = account.mobile;
  const mp::SessionKey key = mp::NewSessionKey();
  session.id = relay_.AddSession(key, session.room_key, RelayCore::Clock::now());
  session_links_[session.id] = link.socket->id();

  Json::Value streams(Json::arrayValue);
  for (const auto& [id, stream] : streams_[session.room_key]) streams.append(id);
  Json::Value data(Json::objectValue);
  data[vc::kKeySessionId] = Json::UInt64(session.id);
  data[vc::kKeySessionKey] = mp::SessionKeyToHex(key);
  data[vc::kKeyRelayPort] = relay_port_;
  data[vc::kKeyStreams] = streams;
  context_.log("voice login " + session.engine + " room " + session.room_id + " by " +
               session.mobile + " session " + std::to_string(session.id));
  link.session = std::move(session);
  Answer(link, frame, vc::kCodeOk, data);
}

// ---- Streams -----------------------------------------------------------------------------------

std::optional<std::string> VoiceGateway::StreamIdOf(const Link& link, const vc::Frame& frame) {
  auto id = vc::StringMember(frame.data, vc::kKeyStreamId);
  if (!id) Drop(link, "a " + frame.type + " without a stream id");
  return id;
}

void VoiceGateway::OnPublish(Link& link, const vc::Frame& frame) {
  const auto stream_id = StreamIdOf(link, frame);
  if (!stream_id) return;
  Session& session = *link.session;
  // For Zego the id must be longer than the token it starts with, so the bare token is refused;
  // letter case in the token part does not matter. For the other engine the id must equal the user
  // given at login exactly.
  const bool publishers = session.engine == vc::kEngineZego
                              ? stream_id->size() > vc::kTokenLength &&
                                    Lower(stream_id->substr(0, vc::kTokenLength)) == Lower(session.token)
                              : *stream_id == session.user;
  if (!publishers) {
    context_.log("voice publish refused " + *stream_id + " by " + session.mobile +
                 ": not the publisher's stream id");
    return Answer(link, frame, vc::kCodeBadStreamId);
  }
  auto& room = streams_[session.room_key];
  auto existing = room.find(*stream_id);
  if (existing != room.end()) {
    // An id belongs to the link that published it first. The same link publishing it again gets
    // the number it already has, without a second notice.
    if (existing->second.link_id != link.socket->id()) return Answer(link, frame, vc::kCodeStreamTaken);
    Json::Value data(Json::objectValue);
    data[vc::kKeyStream] = Json::UInt64(existing->second.number);
    return Answer(link, frame, vc::kCodeOk, data);
  }
  // A session has one published stream at a time. If the relay refuses the new stream after this,
  // the session is left publishing nothing.
  if (session.published) Unpublish(link);
  const std::optional<std::uint32_t> number = relay_.AddStream(session.id);
  if (!number) {
    // The relay ended the session a moment ago; its sweep's notice is on the way.
    return Answer(link, frame, vc::kCodeNotLoggedIn);
  }
  // The room is looked up afresh instead of through the reference above: Unpublish erases a room's
  // map when its last stream goes, which would leave that reference dangling.
  streams_[session.room_key][*stream_id] = RoomStream{*number, link.socket->id()};
  session.published = *stream_id;
  Json::Value data(Json::objectValue);
  data[vc::kKeyStream] = Json::UInt64(*number);
  Answer(link, frame, vc::kCodeOk, data);
  Notify(link.socket->id(), session.room_key, vc::kTypeStreamsAdded, *stream_id);
}

void VoiceGateway::Unpublish(Link& link) {
  Session& session = *link.session;
  if (!session.published) return;
  const std::string stream_id = *session.published;
  session.published.reset();
  auto& room = streams_[session.room_key];
  auto found = room.find(stream_id);
  if (found != room.end()) {
    relay_.RemoveStream(found->second.number);
    // Played entries map an id to a relay number. The same id can later be published under a new
    // number, and a stale entry would make OnStopPlay pass the old one to the relay.
    for (auto& [id, other] : links_) {
      if (other.session && other.session->room_key == session.room_key) other.session->playing.erase(stream_id);
    }
    room.erase(found);
  }
  if (room.empty()) streams_.erase(session.room_key);
  Notify(link.socket->id(), session.room_key, vc::kTypeStreamsRemoved, stream_id);
}

void VoiceGateway::OnUnpublish(Link& link, const vc::Frame& frame) {
  const auto stream_id = StreamIdOf(link, frame);
  if (!stream_id) return;
  // An empty optional is unequal to any string, so this also covers a session that publishes
  // nothing.
  if (link.session->published != *stream_id) return Answer(link, frame, vc::kCodeNotPublishing);
  Unpublish(link);
  Answer(link, frame, vc::kCodeOk);
}

void VoiceGateway::OnPlay(Link& link, const vc::Frame& frame) {
  const auto stream_id = StreamIdOf(link, frame);
  if (!stream_id) return;
  Session& session = *link.session;
  auto room = streams_.find(session.room_key);
  if (room == streams_.end() || !room->second.count(*stream_id)) {
    return Answer(link, frame, vc::kCodeNoStream);
  }
  const std::uint32_t number = room->second.at(*stream_id).number;
  if (!relay_.Play(session.id, number)) return Answer(link, frame, vc::kCodeNoStream);
  session.playing[*stream_id] = number;
  Json::Value data(Json::objectValue);
  data[vc::kKeyStream] = Json::UInt64(number);
  Answer(link, frame, vc::kCodeOk, data);
}

void VoiceGateway::OnStopPlay(Link& link, const vc::Frame& frame) {
  const auto stream_id = StreamIdOf(link, frame);
  if (!stream_id) return;
  Session& session = *link.session;
  auto playing = session.playing.find(*stream_id);
  // A stream that is not being played still gets kCodeOk: its publisher may have removed it a
  // moment before, when Unpublish took the entry away.
  if (playing != session.playing.end()) {
    relay_.StopPlay(session.id, playing->second);
    session.playing.erase(playing);
  }
  Answer(link, frame, vc::kCodeOk);
}

void VoiceGateway::OnLogout(Link& link, const vc::Frame& frame) {
  // The null reason holds EndSession back from sending a notice and closing, so the answer goes
  // out first and Close follows what is queued.
  EndSession(link, "logout", nullptr);
  Answer(link, frame, vc::kCodeOk);
  link.socket->Close();
}

// ---- Ends --------------------------------------------------------------------------------------

void VoiceGateway::EndSession(Link& link, const std::string& why, const char* reason) {
  if (!link.session) return;
  Unpublish(link);
  const Session session = std::move(*link.session);
  // A moved-from optional still holds a value; without the reset a second call, such as the one
  // from OnClose, would end the session again.
  link.session.reset();
  relay_.RemoveSession(session.id);
  session_links_.erase(session.id);
  context_.log("voice session " + std::to_string(session.id) + " of " + session.mobile +
               " in " + session.room_key + " ended: " + why);
  if (reason) {
    Json::Value data(Json::objectValue);
    data[vc::kKeyReason] = reason;
    link.socket->Send(im_link::BuildFrame(vc::kTypeEnded, 0, std::nullopt, data));
    link.socket->Close();
  }
}

void VoiceGateway::OnRelayEnded(const EndedSession& ended) {
  // The session may have ended here, by logout or a closed link, while the relay's notice was on
  // its way; its id is then gone from the map and the notice is ignored.
  auto found = session_links_.find(ended.session_id);
  if (found == session_links_.end()) return;
  auto link = links_.find(found->second);
  if (link == links_.end()) return;
  EndSession(link->second, "no keep-alive", vc::kReasonKeepAlive);
}

void VoiceGateway::EndAccount(std::int64_t uid) {
  // EndSession changes the link but does not erase it from links_, which OnClose does later, so
  // the loop's iterator stays valid.
  for (auto& [id, link] : links_) {
    if (link.session && link.session->uid == uid) {
      EndSession(link, "the account's session ended", vc::kReasonAccount);
    }
  }
}

void VoiceGateway::EndRoom(const std::string& room_id) {
  for (auto& [id, link] : links_) {
    if (link.session && link.session->room_id == room_id) {
      EndSession(link, "the room closed", vc::kReasonRoomClosed);
    }
  }
}

// ---- Frames ------------------------------------------------------------------------------------

void VoiceGateway::Notify(std::uint64_t except_link, const std::string& room_key, const char* type,
                          const std::string& stream_id) {
  Json::Value data(Json::objectValue);
  data[vc::kKeyStreams] = vc::StringsJson({stream_id});
  // Request id 0 and no code mark this as a notice, not an answer. The text is built once for all
  // receivers.
  const std::string text = im_link::BuildFrame(type, 0, std::nullopt, data);
  for (auto& [id, link] : links_) {
    if (id != except_link && link.session && link.session->room_key == room_key) {
      link.socket->Send(text);
    }
  }
}

void VoiceGateway::Answer(Link& link, const vc::Frame& request, int code, const Json::Value& data) {
  link.socket->Send(im_link::BuildFrame(request.type, request.rid, code, data));
}

// The frame is logged and nothing else happens: the client gets no answer and the link stays open.
void VoiceGateway::Drop(const Link& link, const std::string& why) {
  diagnostics_("voice link " + std::to_string(link.socket->id()) + ": dropped " + why);
}

// ---- Operator ----------------------------------------------------------------------------------

Json::Value VoiceGateway::Sessions() const {
  Json::Value all(Json::arrayValue);
  for (const auto& [id, link] : links_) {
    if (!link.session) continue;
    const Session& session = *link.session;
    Json::Value item(Json::objectValue);
    item["session_id"] = Json::UInt64(session.id);
    item["engine"] = session.engine;
    item["room"] = session.room_id;
    item["user"] = session.user;
    item["mobile"] = session.mobile;
    item["published"] = session.published ? Json::Value(*session.published) : Json::Value();
    Json::Value playing(Json::arrayValue);
    for (const auto& [stream_id, number] : session.playing) playing.append(stream_id);
    item["playing"] = playing;
    all.append(item);
  }
  return all;
}

int VoiceGateway::CutLinks(std::int64_t uid) {
  int count = 0;
  for (auto& [id, link] : links_) {
    if (link.session && link.session->uid == uid) {
      // Cut only breaks the connection. The session stays until OnClose arrives and ends it like a
      // link lost by itself, so the room hears of it then.
      link.socket->Cut();
      ++count;
    }
  }
  return count;
}

}  // namespace talvo::service::voice
