/*
 * Keeps one client session with a voice service alive over a message link, and drives the media
 * engine to match. What the caller asked for (the login, one publication, the plays) is held apart
 * from what the current link has granted (stream numbers, running plays). Losing the link clears
 * only the second part; after a reconnect and a new login, SendWanted asks for the first part
 * again. Send numbers each request and keeps it in pending_ until OnAnswer or its timer settles
 * it. Results reach the caller through the SessionEvents callbacks, and a mutex-guarded snapshot
 * mirrors the state for readers.
 */
#include "platform/voicelink/session_core.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/base/encoding_util.h"

namespace voicelink {

namespace vc = voice_control;

// ---- Snapshot --------------------------------------------------------------------------------

bool SessionSnapshot::logged_in() const {
  std::lock_guard lock(mutex_);
  return logged_in_;
}

// Returns a copy made under the lock, so the caller can walk it while the session goes on
// changing. Each accessor locks by itself: two calls in a row may see different moments.
std::map<std::string, std::uint32_t> SessionSnapshot::playing() const {
  std::lock_guard lock(mutex_);
  return playing_;
}

std::uint32_t SessionSnapshot::published() const {
  std::lock_guard lock(mutex_);
  return published_;
}

void SessionSnapshot::SetLoggedIn(bool value) {
  std::lock_guard lock(mutex_);
  logged_in_ = value;
}

void SessionSnapshot::SetPlaying(std::map<std::string, std::uint32_t> playing) {
  std::lock_guard lock(mutex_);
  playing_ = std::move(playing);
}

void SessionSnapshot::SetPublished(std::uint32_t stream) {
  std::lock_guard lock(mutex_);
  published_ = stream;
}

// ---- Session ---------------------------------------------------------------------------------

namespace {

// A silent link is given up after this many ping intervals without a frame.
constexpr int kSilentTicksAllowed = 3;

const char* EngineName(EngineKind engine) {
  return engine == EngineKind::kZego ? vc::kEngineZego : vc::kEngineAgora;
}

// Accepts 1 to UINT32_MAX. 0 is refused because Publication::stream uses it for "not out yet", and
// 4294967296 is refused because the cast alone would turn it into 0.
std::optional<std::uint32_t> StreamNumber(const Json::Value& data) {
  const auto number = vc::IntMember(data, vc::kKeyStream);
  if (!number || *number <= 0 || *number > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(*number);
}

}  // namespace

// `media` and `snapshot` may be null. Whatever is passed must outlive the session, since the
// destructor's Shutdown still uses it along with `env`.
SessionCore::SessionCore(wslink::LinkEnv& env, MediaSink* media, SessionEvents events,
                         std::function<void(const std::string&)> log, TargetSource target,
                         SessionTiming timing, SessionSnapshot* snapshot)
    : env_(env),
      media_(media),
      events_(std::move(events)),
      log_(std::move(log)),
      target_source_(std::move(target)),
      timing_(timing),
      snapshot_(snapshot) {}

SessionCore::~SessionCore() { Shutdown(); }

void SessionCore::Login(const LoginParams& params) {
  // An earlier login ends with its link: the service ends a session whose link goes.
  DropLink();
  // Must come before the assignments below, because it clears login_ and login_owed_.
  Forget();
  logout_owed_ = false;
  login_ = params;
  // While this is set the outcome goes to events_.login and a failure is final; once cleared, a
  // lost link is retried instead.
  login_owed_ = true;
  backoff_ms_ = 0;
  Connect();
}

// Before the login is through, the wish is only recorded and SendWanted sends it later. One
// publication exists at a time, so another stream id first stops the old one.
void SessionCore::Publish(const std::string& stream_id, bool stereo) {
  if (!login_ || phase_ == Phase::kLoggingOut) {
    if (events_.publish) events_.publish(stream_id, vc::kCodeLoggedOut);
    return;
  }
  if (publication_ && publication_->stream_id != stream_id) StopPublishing();
  if (publication_ && publication_->stream != 0) {
    // Already out: the answer is the same.
    if (events_.publish) events_.publish(stream_id, vc::kCodeOk);
    return;
  }
  // A record with stream 0 is already waiting for an answer or for the next login. Replacing it
  // marks the event as owed again without sending a second request.
  const bool sent_already = publication_.has_value();
  publication_ = Publication{stream_id, stereo, true, 0};
  if (phase_ == Phase::kLoggedIn && !sent_already) {
    Json::Value data(Json::objectValue);
    data[vc::kKeyStreamId] = stream_id;
    Send(Request::kPublish, vc::kTypePublish, data, stream_id);
  }
}

void SessionCore::StopPublishing() {
  if (!publication_) return;
  // The copy outlives the reset, as the stream number and id are still needed for the engine and
  // the request.
  const Publication old = *publication_;
  publication_.reset();
  if (old.stream != 0 && media_) media_->StopPublishing();
  PublishSnapshot();
  if (phase_ == Phase::kLoggedIn) {
    Json::Value data(Json::objectValue);
    data[vc::kKeyStreamId] = old.stream_id;
    Send(Request::kUnpublish, vc::kTypeUnpublish, data, old.stream_id);
  }
}

void SessionCore::Play(const std::string& stream_id) {
  if (!login_ || phase_ == Phase::kLoggingOut) {
    if (events_.play) events_.play(stream_id, vc::kCodeLoggedOut);
    return;
  }
  if (playing_.count(stream_id)) {
    if (events_.play) events_.play(stream_id, vc::kCodeOk);
    return;
  }
  const bool sent_already = wanted_plays_.count(stream_id) > 0;
  // The value says whether the caller is still owed a play event. A second Play before the answer
  // shares the first request and its single event.
  wanted_plays_[stream_id] = true;
  if (phase_ == Phase::kLoggedIn && !sent_already) SendPlay(stream_id);
}

// Also withdraws a play whose answer is still on its way: OnPlayAnswer then finds no wish and
// ignores the answer. No play event follows in that case.
void SessionCore::StopPlaying(const std::string& stream_id) {
  const bool wanted = wanted_plays_.erase(stream_id) > 0;
  auto playing = playing_.find(stream_id);
  if (playing != playing_.end()) {
    if (media_) media_->StopPlaying(playing->second);
    playing_.erase(playing);
    PublishSnapshot();
  }
  if (wanted && phase_ == Phase::kLoggedIn) {
    Json::Value data(Json::objectValue);
    data[vc::kKeyStreamId] = stream_id;
    Send(Request::kStopPlay, vc::kTypeStopPlay, data, stream_id);
  }
}

// Without a logged-in link there is nobody to ask, so the logout event fires at once. Otherwise it
// waits for FinishLogout, which runs on the answer, on its timeout or when the link closes. A
// repeated call while waiting does nothing.
void SessionCore::Logout() {
  const bool logged_in = phase_ == Phase::kLoggedIn && link_;
  if (phase_ == Phase::kLoggingOut) return;
  Forget();
  if (!logged_in) {
    DropLink();
    phase_ = Phase::kIdle;
    if (events_.logout) events_.logout();
    return;
  }
  if (media_) media_->CloseSession();
  phase_ = Phase::kLoggingOut;
  logout_owed_ = true;
  Send(Request::kLogout, vc::kTypeLogout, {});
}

// Ends everything without firing an event. The phase is reset last because DropLink reads it to
// decide whether the media session must be closed.
void SessionCore::Shutdown() {
  DropLink();
  Forget();
  logout_owed_ = false;
  phase_ = Phase::kIdle;
}

// ---- Link ------------------------------------------------------------------------------------

void SessionCore::Connect() {
  // The address is asked for on each attempt, so a changed setting takes effect at the next
  // reconnect.
  std::optional<wslink::LinkTarget> target = target_source_ ? target_source_() : std::nullopt;
  if (!target) {
    Log("the configured service address cannot be used");
    LinkLost(vc::kCodeNoAddress);
    return;
  }
  target->max_message_bytes = vc::kMaxFrameBytes;
  // The login answer names only a relay port; the media relay is taken to be on the host of this
  // link.
  relay_host_ = target->connect_host;
  // This phase lasts from here until the login answer, not just until the link opens.
  phase_ = Phase::kConnecting;
  link_ = env_.Connect(*target, *this);
  connect_timer_ = env_.StartTimer(timing_.connect_timeout_ms, [this] {
    // The timer has fired, so its id is cleared before LinkLost reaches DropLink, which cancels
    // the ids it finds.
    connect_timer_ = 0;
    Log("the link was not made in time");
    LinkLost(vc::kCodeTimeout);
  });
}

// From here on the answer timer started by Send watches over the login in place of the connect
// timer.
void SessionCore::OnLinkOpen() {
  env_.CancelTimer(connect_timer_);
  connect_timer_ = 0;
  if (!login_) return;
  Json::Value data(Json::objectValue);
  data[vc::kKeyEngine] = EngineName(login_->engine);
  data[vc::kKeyAppId] = login_->app_id;
  // The signature is raw bytes, so it travels as hex text inside the JSON.
  data[vc::kKeySign] = nbase::BinaryToHexString(std::string_view(
      reinterpret_cast<const char*>(login_->sign.data()), login_->sign.size()));
  data[vc::kKeyUser] = login_->user;
  data[vc::kKeyRoom] = login_->room;
  Send(Request::kLogin, vc::kTypeLogin, data);
}

void SessionCore::OnLinkMessage(const std::string& text) {
  // Reset before parsing: even a malformed frame shows that the other side is alive.
  silent_ticks_ = 0;
  std::string error;
  const std::optional<vc::Frame> frame = im_link::ParseFrame(text, &error);
  if (!frame) {
    Log("dropped a frame: " + error);
    return;
  }
  // Answers repeat the positive number of their request; a frame without one is a notice from the
  // service.
  if (frame->rid > 0) {
    OnAnswer(*frame);
  } else {
    OnNotice(*frame);
  }
}

// A link that closes during a logout completes it; in the other phases it counts as a loss.
void SessionCore::OnLinkClosed(int code) {
  link_.reset();
  Log("the link closed (" + std::to_string(code) + ")");
  if (phase_ == Phase::kLoggingOut) {
    FinishLogout();
    return;
  }
  LinkLost(vc::kCodeLinkFailed);
}

// Returns the request number, or 0 if there is no link. A timeout means a lost link, except for a
// logout, which then counts as done. Pings get no timer because Tick judges silence by itself.
std::int64_t SessionCore::Send(Request request, const char* type, Json::Value data,
                               const std::string& stream_id) {
  if (!link_) return 0;
  const std::int64_t rid = next_rid_++;
  Pending pending{request, stream_id, 0};
  if (request != Request::kPing) {
    pending.timer = env_.StartTimer(timing_.answer_timeout_ms, [this, rid, request] {
      pending_[rid].timer = 0;
      Log(std::string("no answer in time to ") + std::to_string(rid));
      if (request == Request::kLogout) {
        FinishLogout();
      } else {
        LinkLost(vc::kCodeTimeout);
      }
    });
  }
  // Recorded before sending, so that an answer finds its request however soon it comes.
  pending_[rid] = pending;
  link_->Send(im_link::BuildFrame(type, rid, std::nullopt, data));
  return rid;
}

void SessionCore::OnAnswer(const vc::Frame& frame) {
  auto found = pending_.find(frame.rid);
  if (found == pending_.end()) {
    Log("dropped an answer to no request (" + frame.type + ")");
    return;
  }
  // A copy, because the entry is erased before the handlers run, and these may drop the link and
  // clear pending_.
  const Pending pending = found->second;
  // The request stays pending with its timer running, so unless a proper answer follows it ends as
  // a timeout.
  if (!frame.code) {
    Log("dropped an answer without a code (" + frame.type + ")");
    return;
  }
  env_.CancelTimer(pending.timer);
  pending_.erase(found);
  switch (pending.request) {
    case Request::kLogin:
      return OnLoginAnswer(frame);
    case Request::kPublish:
      return OnPublishAnswer(pending, frame);
    case Request::kPlay:
      return OnPlayAnswer(pending, frame);
    case Request::kLogout:
      return FinishLogout();
    // The local state changed when these were sent, so a refusal is only logged.
    case Request::kUnpublish:
    case Request::kStopPlay:
    case Request::kPing:
      if (*frame.code != vc::kCodeOk) {
        Log(frame.type + " " + pending.stream_id + " answered " + std::to_string(*frame.code));
      }
      return;
  }
}

// Serves the first login and the one after a reconnect. A refusal ends both without a retry: the
// first reports through events_.login, the second through events_.ended with the code as text.
void SessionCore::OnLoginAnswer(const vc::Frame& frame) {
  if (phase_ != Phase::kConnecting) return;
  const bool restore = !login_owed_;
  if (*frame.code != vc::kCodeOk) {
    const int code = *frame.code;
    Log("login refused: " + std::to_string(code));
    DropLink();
    Forget();
    phase_ = Phase::kIdle;
    if (restore) {
      if (events_.ended) events_.ended(std::to_string(code));
    } else if (events_.login) {
      events_.login(code, {});
    }
    return;
  }
  const auto session_id = vc::IntMember(frame.data, vc::kKeySessionId);
  const auto key_hex = vc::StringMember(frame.data, vc::kKeySessionKey);
  const auto port = vc::IntMember(frame.data, vc::kKeyRelayPort);
  const auto streams = vc::StringsMember(frame.data, vc::kKeyStreams);
  const auto key = key_hex ? media_protocol::ParseSessionKey(*key_hex) : std::nullopt;
  // The answer is taken whole or not at all: ids from 1 to UINT32_MAX, ports from 1 to 65535, a
  // readable key and a stream list. Otherwise a first login fails and a restored one is tried
  // again later.
  if (!session_id || *session_id <= 0 || *session_id > UINT32_MAX || !key || !port ||
      *port <= 0 || *port > 65535 || !streams) {
    Log("a login answer that does not hold together");
    LinkLost(vc::kCodeBadAnswer);
    return;
  }
  phase_ = Phase::kLoggedIn;
  // The next loss starts again from the shortest delay.
  backoff_ms_ = 0;
  silent_ticks_ = 0;
  media::SessionParams params;
  params.session_id = static_cast<std::uint32_t>(*session_id);
  params.key = *key;
  params.relay_host = relay_host_;
  params.relay_port = static_cast<std::uint16_t>(*port);
  if (media_ && !media_->OpenSession(params)) Log("the media session did not open");
  tick_timer_ = env_.StartTimer(timing_.ping_interval_ms, [this] { Tick(); });
  if (snapshot_) snapshot_->SetLoggedIn(true);

  // Sorted sets, as std::set_difference requires.
  const std::set<std::string> now(streams->begin(), streams->end());
  if (!restore) {
    login_owed_ = false;
    known_streams_ = now;
    if (events_.login) events_.login(vc::kCodeOk, *streams);
    // The login callback may itself have logged out, hence the second look at the phase.
    if (phase_ == Phase::kLoggedIn) SendWanted();
    return;
  }
  std::vector<std::string> gone;
  std::vector<std::string> added;
  // Finds what changed while the link was down. With {a, b} known and {b, c} reported now, `gone`
  // is {a} and `added` is {c}.
  std::set_difference(known_streams_.begin(), known_streams_.end(), now.begin(), now.end(),
                      std::back_inserter(gone));
  std::set_difference(now.begin(), now.end(), known_streams_.begin(), known_streams_.end(),
                      std::back_inserter(added));
  known_streams_ = now;
  // Must precede SendWanted: it removes the wishes for vanished streams, which would otherwise be
  // requested again.
  if (!gone.empty()) OnStreamsRemoved(gone);
  SendWanted();
  if (events_.link) events_.link(true);
  if (!added.empty() && events_.streams_added) events_.streams_added(added);
}

// Asks for everything wanted whether or not its event is still owed. The owed flags stay as they
// are, so a successful repeat after a reconnect is silent for the caller.
void SessionCore::SendWanted() {
  if (publication_) {
    Json::Value data(Json::objectValue);
    data[vc::kKeyStreamId] = publication_->stream_id;
    Send(Request::kPublish, vc::kTypePublish, data, publication_->stream_id);
  }
  for (const auto& [stream_id, owed] : wanted_plays_) SendPlay(stream_id);
}

void SessionCore::SendPlay(const std::string& stream_id) {
  Json::Value data(Json::objectValue);
  data[vc::kKeyStreamId] = stream_id;
  Send(Request::kPlay, vc::kTypePlay, data, stream_id);
}

// True means "carry on", not "accepted": a refusal also returns true and leaves `*stream` alone,
// so the caller must check the code. False means LinkLost has already run and the caller must
// stop.
bool SessionCore::AcceptedStream(const vc::Frame& frame, std::uint32_t* stream) {
  if (*frame.code != vc::kCodeOk) return true;
  const std::optional<std::uint32_t> number = StreamNumber(frame.data);
  if (!number) {
    // An answer that does not hold together: the link is not to be trusted.
    Log("a " + frame.type + " answer without a stream number");
    LinkLost(vc::kCodeBadAnswer);
    return false;
  }
  *stream = *number;
  return true;
}

void SessionCore::OnPublishAnswer(const Pending& pending, const vc::Frame& frame) {
  if (!publication_ || publication_->stream_id != pending.stream_id) return;  // given up since
  const int code = *frame.code;
  std::uint32_t stream = 0;
  // Leaves before the owed flag is cleared, so the request repeated after the reconnect still
  // reports to the caller.
  if (!AcceptedStream(frame, &stream)) return;
  Publication& publication = *publication_;
  const bool owed = publication.owed;
  publication.owed = false;
  if (code != vc::kCodeOk) {
    // Copied because the reset ends the life of what `publication` refers to.
    const std::string stream_id = publication.stream_id;
    publication_.reset();
    // Reported even if nothing was owed: a publication refused after a reconnect is gone, and the
    // caller must learn of it.
    if (events_.publish) events_.publish(stream_id, code);
    return;
  }
  publication.stream = stream;
  if (media_) media_->StartPublishing(stream, publication.stereo);
  PublishSnapshot();
  if (owed && events_.publish) events_.publish(publication.stream_id, vc::kCodeOk);
}

void SessionCore::OnPlayAnswer(const Pending& pending, const vc::Frame& frame) {
  auto wanted = wanted_plays_.find(pending.stream_id);
  if (wanted == wanted_plays_.end()) return;  // stopped since
  const int code = *frame.code;
  std::uint32_t stream = 0;
  if (!AcceptedStream(frame, &stream)) return;
  const bool owed = wanted->second;
  wanted->second = false;
  if (code != vc::kCodeOk) {
    // The wish goes too, or each later login would ask for the refused stream again.
    wanted_plays_.erase(wanted);
    if (events_.play) events_.play(pending.stream_id, code);
    return;
  }
  if (media_ && !media_->StartPlaying(stream)) Log("the engine did not play " + pending.stream_id);
  playing_[pending.stream_id] = stream;
  PublishSnapshot();
  if (owed && events_.play) events_.play(pending.stream_id, vc::kCodeOk);
}

void SessionCore::OnNotice(const vc::Frame& frame) {
  if (phase_ != Phase::kLoggedIn) {
    Log("dropped a notice outside a login (" + frame.type + ")");
    return;
  }
  if (frame.type == vc::kTypeStreamsAdded || frame.type == vc::kTypeStreamsRemoved) {
    const auto ids = vc::StringsMember(frame.data, vc::kKeyStreams);
    if (!ids) {
      Log("dropped a " + frame.type + " without its streams");
      return;
    }
    if (frame.type == vc::kTypeStreamsRemoved) {
      OnStreamsRemoved(*ids);
      return;
    }
    // Keeps the list current, so that the comparison after a reconnect reports only real changes.
    known_streams_.insert(ids->begin(), ids->end());
    if (events_.streams_added) events_.streams_added(*ids);
  } else if (frame.type == vc::kTypeEnded) {
    const auto reason = vc::StringMember(frame.data, vc::kKeyReason);
    if (!reason) {
      Log("dropped an ended notice without a reason");
      return;
    }
    OnEnded(*reason);
  } else {
    Log("dropped a notice of unknown type " + frame.type);
  }
}

// Called for a notice and for streams found missing after a reconnect. In the second case DropLink
// has already emptied playing_, so only the wishes are left to remove. The service is sent no stop
// request.
void SessionCore::OnStreamsRemoved(const std::vector<std::string>& ids) {
  for (const std::string& id : ids) {
    known_streams_.erase(id);
    wanted_plays_.erase(id);
    auto playing = playing_.find(id);
    if (playing == playing_.end()) continue;
    if (media_) media_->StopPlaying(playing->second);
    playing_.erase(playing);
  }
  PublishSnapshot();
  if (events_.streams_removed) events_.streams_removed(ids);
}

void SessionCore::OnEnded(const std::string& reason) {
  Log("the service ended the session: " + reason);
  DropLink();
  // With login_ gone nothing can reconnect; the event comes last, when the phase is already idle.
  Forget();
  phase_ = Phase::kIdle;
  if (events_.ended) events_.ended(reason);
}

// Three outcomes: without a login the session goes idle, a first login fails with `code`, and an
// established one is scheduled for a reconnect.
void SessionCore::LinkLost(int code) {
  // Read now, because ScheduleReconnect changes the phase. It limits link(false) to the loss
  // itself, so failed reconnect attempts do not repeat it.
  const bool was_logged_in = phase_ == Phase::kLoggedIn;
  DropLink();
  if (!login_) {
    phase_ = Phase::kIdle;
    return;
  }
  if (login_owed_) {
    // The first login never got through: it fails, nothing is retried.
    Forget();
    phase_ = Phase::kIdle;
    if (events_.login) events_.login(code, {});
    return;
  }
  ScheduleReconnect();
  if (was_logged_in && events_.link) events_.link(false);
}

void SessionCore::ScheduleReconnect() {
  phase_ = Phase::kWaiting;
  // Doubles up to the maximum. With a first delay of 1000 and a maximum of 5000, the waits are
  // 1000, 2000, 4000, then 5000 each time.
  backoff_ms_ = backoff_ms_ == 0 ? timing_.reconnect_first_ms
                                 : std::min(backoff_ms_ * 2, timing_.reconnect_max_ms);
  Log("reconnecting in " + std::to_string(backoff_ms_) + " ms");
  reconnect_timer_ = env_.StartTimer(backoff_ms_, [this] {
    reconnect_timer_ = 0;
    Connect();
  });
}

void SessionCore::Tick() {
  tick_timer_ = 0;
  if (phase_ != Phase::kLoggedIn) return;
  // Each incoming frame sets the count to 0. Ticks one to three without a frame raise it to 3 and
  // still ping; the fourth makes it 4 and gives the link up.
  if (++silent_ticks_ > kSilentTicksAllowed) {
    Log("the service fell silent");
    LinkLost(vc::kCodeTimeout);
    return;
  }
  Send(Request::kPing, vc::kTypePing, {});
  tick_timer_ = env_.StartTimer(timing_.ping_interval_ms, [this] { Tick(); });
}

// Clears all that belongs to one link and keeps what the caller wants. It leaves phase_ alone, so
// callers must set the new phase afterwards.
void SessionCore::DropLink() {
  link_.reset();
  // A timer left running would later act on the next link or on a destroyed session.
  for (auto& [rid, pending] : pending_) env_.CancelTimer(pending.timer);
  pending_.clear();
  for (auto* timer : {&connect_timer_, &reconnect_timer_, &tick_timer_}) {
    env_.CancelTimer(*timer);
    *timer = 0;
  }
  if (phase_ == Phase::kLoggedIn || phase_ == Phase::kLoggingOut) {
    if (media_) media_->CloseSession();
  }
  playing_.clear();
  // 0 marks the publication as not out, so it is kept and requested again after the next login.
  if (publication_) publication_->stream = 0;
  if (snapshot_) snapshot_->SetLoggedIn(false);
  PublishSnapshot();
}

// Drops the caller's wishes. Without login_, LinkLost goes idle instead of reconnecting.
void SessionCore::Forget() {
  login_.reset();
  login_owed_ = false;
  publication_.reset();
  wanted_plays_.clear();
  known_streams_.clear();
}

void SessionCore::FinishLogout() {
  DropLink();
  phase_ = Phase::kIdle;
  if (logout_owed_) {
    // Cleared before the callback, so that one logout reports once.
    logout_owed_ = false;
    if (events_.logout) events_.logout();
  }
}

void SessionCore::Log(const std::string& line) const {
  if (log_) {
    log_(line);
  } else {
    std::fprintf(stderr, "voicelink: %s\n", line.c_str());
  }
}

// Copies the plays and the published stream number, 0 standing for none. The logged-in flag is set
// separately, on login and in DropLink.
void SessionCore::PublishSnapshot() {
  if (!snapshot_) return;
  snapshot_->SetPlaying(playing_);
  snapshot_->SetPublished(publication_ ? publication_->stream : 0);
}

}  // namespace voicelink
