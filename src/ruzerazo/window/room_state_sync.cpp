/*
 * Decides whether a fetched room state may be applied, and then brings only its changed parts to
 * the seats, wait lists and window. A reply passes two gates: its fetch serial must not be behind
 * the one applied last, and its version must not be behind the commands of the same epoch. Apply
 * then compares each part with last_ and reads the new values from room_state_. A user whose
 * member record is not cached goes into pending_, and OnMemberCached or the next Apply fills in
 * the part. The load status moves on along the way and decides when the round charm is requested.
 */
#include "ruzerazo/window/room_state_sync.h"

#include <cctype>
#include <map>
#include <optional>
#include <utility>

#include "api/reply_parser.h"
#include "api/server_error.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "common/json/json_read.h"
#include "ruzerazo/session/seat_index_manager.h"
#include "ruzerazo/window/wait_lists.h"
#include "ruzerazo/window/room_template_numbers.h"

namespace {

constexpr char kMasterSeat[] = "masterSeat";
constexpr char kSeatList[] = "seatList";
constexpr char kWaitingList[] = "waitingList";
constexpr char kRadioWaitList[] = "radioWaitInfoList";
constexpr char kRoomClosedCode[] = "R00014";
constexpr wchar_t kRoomClosed[] = L"房间已关闭";
constexpr char kSeatOpenText[] = "1";
constexpr char kPublished[] = "1";

constexpr wchar_t kLogStartStatus[] = L"start_status_ Changed from {0} to {1} ";
constexpr wchar_t kLogRoomInfoFailed[] = L"FetchRoomInfo failed: mcode {0} msg {1}";
constexpr wchar_t kLogStaleReply[] = L"FetchRoomInfo reply {0} dropped: state of fetch {1} applied";
constexpr wchar_t kLogStateBeforeCommand[] = L"FetchRoomInfo reply dropped: state version {0} older than command version {1}";
constexpr wchar_t kLogNewEpoch[] = L"room service restarted (epoch {0} -> {1}): command version {2} forgotten";
constexpr wchar_t kLogBadData[] = L"FetchRoomInfo: \"data\" is no object, ignored";
constexpr wchar_t kLogBadSeatList[] = L"room state: \"seatList\" holds {0} entries, not 8";
constexpr wchar_t kLogSeatBeyondEight[] = L"room state: seat list entry {0} ignored";
constexpr wchar_t kLogBadSection[] = L"room state: section \"{0}\" ignored";
constexpr wchar_t kLogTakeDown[] = L"TakeDownAbsentSeatUsers: seat {0} user {1} is offline";


// Returns a reference, so the fallback has to be static. A missing key and an explicit null
// compare equal, and a null last_ (before the first state, or after it was forgotten) has no
// parts, so each part present in the new data counts as changed.
const Json::Value& Part(const Json::Value& data, const char* key) {
  static const Json::Value kNull;
  return data.isObject() && data.isMember(key) ? data[key] : kNull;
}

// A section as the state writes it: decimal digits with an optional sign, nothing else.
std::optional<int> ReadSection(const std::string& text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  // The first test rejects an empty text and a lone sign. At most nine digits are let through
  // because 999999999 fits an int, while ten digits may not. "-2" passes with one digit.
  if (i == text.size() || text.size() - i > 9) return std::nullopt;
  for (size_t j = i; j < text.size(); ++j) {
    // The cast matters: isdigit is undefined for a negative char, which a non-ASCII byte can be.
    if (!std::isdigit(static_cast<unsigned char>(text[j]))) return std::nullopt;
  }
  return StringToInt(text);
}

}  // namespace

RoomStateSync::RoomStateSync(RoomStateWindow& window, SeatBoard& seats, WaitLists& wait_lists,
                             SeatIndexManager& reservations, RoomCommandDispatcher& dispatcher)
    : window_(window),
      seats_(seats),
      wait_lists_(wait_lists),
      reservations_(reservations),
      dispatcher_(dispatcher) {}

void RoomStateSync::SetStartStatus(int status, bool log) {
  if (log) QLOG_APP(kLogStartStatus) << start_status_ << status;
  start_status_ = status;
}

void RoomStateSync::OnOnlineMembersQueried() {
  if (start_status_ == start_status::kConstructed) SetStartStatus(start_status::kMembersQueried, true);
}

// Serials start at 1 and applied_serial_ at 0, so the first reply always passes the serial check.
// A fetch started before the members were queried still gets a serial but leaves the load status
// alone.
uint64_t RoomStateSync::OnFetchStarted() {
  if (start_status_ == start_status::kMembersQueried) {
    SetStartStatus(start_status::kRoomStateRequested, true);
  }
  return ++next_serial_;
}

// Runs before any version is compared, for states and commands alike: after a restart, version 3
// must not be measured against a command version 40 of the epoch before. The first epoch seen
// replaces an empty one and leaves last_ as it is.
void RoomStateSync::FollowEpoch(const std::string& epoch) {
  if (epoch == epoch_) return;
  if (!epoch_.empty()) {
    QLOG_APP(kLogNewEpoch) << epoch_ << epoch << command_version_;
    // Commands since the last state moved seats and lists that state does not show; the
    // restarted service's first state may equal it and must still be applied in full.
    last_ = Json::Value();
  }
  epoch_ = epoch;
  command_version_ = 0;
}

void RoomStateSync::OnCommandApplied(const std::string& epoch, int version) {
  FollowEpoch(epoch);
  // Keeps the highest version, so a command that arrives late with a lower number does not open
  // the gate to older states.
  if (version > command_version_) command_version_ = version;
}

void RoomStateSync::HandleReply(uint64_t serial, bool ok, const std::string& reply, bool check_seats) {
  if (serial < applied_serial_) {
    // A slow reply would put an older state over a newer one.
    QLOG_APP(kLogStaleReply) << static_cast<int64_t>(serial) << static_cast<int64_t>(applied_serial_);
    return;
  }
  Json::Value data;
  std::string mcode;
  std::string msg;
  // A readable reply ends the first-load phase even if the version check then drops it, so a later
  // failure is logged but not reported as an open error.
  if (ParseRoomReply(ok, reply, data, false, mcode, msg)) {
    first_room_info_ = false;
    const RoomState state(data);
    FollowEpoch(state.epoch);
    const int version = state.version;
    // A state without a positive version cannot be ordered and is let through; one equal to the
    // command version already contains that command. With commands up to 12 applied, state 11 is
    // dropped and 12 is applied.
    if (version > 0 && version < command_version_) {
      QLOG_APP(kLogStateBeforeCommand) << version << command_version_;
      return;
    }
    // Set only for a state that passed both checks. If a dropped reply raised it, an acceptable
    // reply of an earlier fetch still under way would be refused.
    applied_serial_ = serial;
    Apply(data);
    if (check_seats) TakeDownAbsentSeatUsers();
    return;
  }
  QLOG_APP(kLogRoomInfoFailed) << mcode << msg;
  if (first_room_info_) {
    first_room_info_ = false;
    // An empty text reports nothing (the window reports no empty box).
    const std::wstring text = ServerErrorMessage(msg);
    if (!text.empty()) window_.ReportOpenError(text);
  }
  if (mcode == kRoomClosedCode) window_.ReportOpenError(kRoomClosed);
}

void RoomStateSync::ForgetLastState() {
  // A second call before the next state finds last_ null and must not overwrite the state kept by
  // the first.
  if (last_.isObject()) forgotten_ = std::move(last_);
  last_ = Json::Value();
}

void RoomStateSync::ReapplyLastState() {
  if (!forgotten_.isObject()) return;
  // Moved into a local because Apply clears forgotten_ and takes its argument by reference;
  // passing the member itself would empty the data before it is applied.
  const Json::Value data = std::exchange(forgotten_, Json::Value());
  Apply(data);
}

bool RoomStateSync::Apply(const Json::Value& data) {
  if (!data.isObject()) {
    QLOG_APP(kLogBadData);
    return false;
  }
  // A newer state replaces any forgotten one.
  forgotten_ = Json::Value();
  if (data == last_ && pending_.empty()) return false;
  // Parts whose users were not cached when last applied are applied again.
  auto pending_in = [&](const std::vector<std::string>& tokens) {
    for (const auto& token : tokens) {
      if (pending_.count(token)) return true;
    }
    return false;
  };
  // Collected from the old room_state_, since pending_ refers to the state applied last. A part
  // with a waiting user is applied again even if its JSON is unchanged: if seat 3 waits for a
  // member, an identical seatList still goes through ApplySeatList.
  std::vector<std::string> seat_tokens;
  for (const auto& seat : room_state_.seatList) seat_tokens.push_back(seat.token);
  std::vector<std::string> wait_tokens = room_state_.waitingList;
  for (const auto& wait : room_state_.radioWaitInfoList) wait_tokens.push_back(wait.token);
  const bool master_pending = pending_in({room_state_.masterSeat.token});
  const bool seats_pending = pending_in(seat_tokens);
  const bool waits_pending = pending_in(wait_tokens);
  // Cleared before the parts are applied, because they insert again the users who are still not
  // cached. Tokens that the new state no longer names drop out this way.
  pending_.clear();

  room_state_ = RoomState(data);
  window_.HideLoadingCover();
  window_.ShowRoomTitle(room_state_.roomName, room_state_.tag);
  if (master_pending || Part(data, kMasterSeat) != Part(last_, kMasterSeat)) ApplyMasterSeat();
  // Has to come before the seat list, as ApplySeatEntry looks at the board's section to decide
  // whether a published choice counts.
  ApplySection(room_state_.section);
  if (seats_pending || Part(data, kSeatList) != Part(last_, kSeatList)) ApplySeatList();
  if (waits_pending || Part(data, kWaitingList) != Part(last_, kWaitingList) ||
      Part(data, kRadioWaitList) != Part(last_, kRadioWaitList)) {
    ApplyWaitLists();
  }
  window_.ApplyRoleControls();
  if (start_status_ == start_status::kRoomStateRequested) StartRoundCharm();
  window_.RefreshOnlineCount();
  // Replaced last: the comparisons above need the previous state.
  last_ = data;
  return true;
}

void RoomStateSync::StartRoundCharm() {
  if (window_.RoomTemplate() != room_template::kBlindDate) {
    SetStartStatus(start_status::kLoaded, false);
    window_.HideLoadingCover();
    return;
  }
  // The status goes first because OnRoundCharmLoaded ignores an answer in any other status, which
  // would include one given during the request call itself.
  SetStartStatus(start_status::kRoundCharmRequested, false);
  window_.StartRoundCharmRequest();
}

void RoomStateSync::OnRoundCharmLoaded() {
  if (start_status_ != start_status::kRoundCharmRequested) return;
  SetStartStatus(start_status::kLoaded, true);
  window_.HideLoadingCover();
}

void RoomStateSync::ApplyMasterSeat() {
  const std::string my_token = window_.MyToken();
  // Read before anything changes, because the cases below depend on the change: a user who stops
  // being host goes off the seat, one who becomes host starts speaking, and one who stays host
  // keeps mic state and seat user untouched. Becoming host waits for the own member record too;
  // until it is cached, the token is pending and this method runs again later.
  const bool was_host = window_.IsSelfHost();
  const SeatInfo& master = room_state_.masterSeat;
  const std::string& host = master.token;
  SeatView& seat = seats_.host();
  if (was_host && (host.empty() || host != my_token)) window_.SetSelfMicState(self_mic::kOffSeat);
  if (!host.empty()) {
    RoomMember member;
    if (window_.GetMemberInfo(host, member)) {
      if (host == my_token && !was_host) {
        window_.SetSelfMicState(self_mic::kSpeaking);
        seat.SetUser(member, dispatcher_.Context());
      } else if (host != my_token) {
        seat.SetUser(member, dispatcher_.Context());
      }
      if (window_.RoomTemplate() == room_template::kRadio) window_.FetchGuardRank();
    } else {
      // Never the previous host under the new one's name: empty until the member arrives.
      if (!seat.HasUser(host)) seat.ClearUser(dispatcher_.Context());
      pending_.insert(host);
    }
  }
  seat.ApplySeatInfo(master, dispatcher_.Context());
  window_.SeatsChanged();
}

// An unreadable text is ignored silently, an unknown number is logged, and both leave the board's
// section as it was. Select and publish are entered again each time a state is applied, prepare
// only when coming from another section.
void RoomStateSync::ApplySection(const std::string& section_text) {
  const auto section = ReadSection(section_text);
  if (!section) return;
  switch (*section) {
    case blind_date_section::kSelect:
    case blind_date_section::kPublish:
      window_.EnterSection(*section);
      break;
    case blind_date_section::kPrepare:
      if (seats_.section() != blind_date_section::kPrepare) window_.EnterSection(blind_date_section::kPrepare);
      break;
    default:
      QLOG_APP(kLogBadSection) << section_text;
      return;
  }
  seats_.SetSection(*section);
}

void RoomStateSync::ApplySeatList() {
  const std::string my_token = window_.MyToken();
  // The own seat is looked up before the loop, which may overwrite it. The host seat is left out
  // because ApplyMasterSeat handles that mic state.
  const SeatView* own = seats_.FindByToken(my_token);
  const bool was_seated = own && own->index != kHostSeatIndex;
  bool seen = false;
  const auto& list = room_state_.seatList;
  if (list.size() != static_cast<size_t>(kGuestSeatCount)) QLOG_APP(kLogBadSeatList) << list.size();
  // The position in the list is the seat number. A list that is too short leaves the remaining
  // seats as they are, and entries past the last guest seat are only logged.
  for (size_t n = 0; n < list.size(); ++n) {
    if (n >= static_cast<size_t>(kGuestSeatCount)) {
      QLOG_APP(kLogSeatBeyondEight) << n;
      continue;
    }
    if (!my_token.empty() && list[n].token == my_token) seen = true;
    ApplySeatEntry(n);
  }
  if (was_seated && !seen) window_.SetSelfMicState(self_mic::kOffSeat);
  if (window_.RoomTemplate() == room_template::kBlindDate) window_.UpdateStartButton();
  window_.SeatsChanged();
}

void RoomStateSync::ApplySeatEntry(size_t n) {
  const SeatInfo& entry = room_state_.seatList[n];
  // Dereferenced without a check, so n must be below kGuestSeatCount; both callers limit it.
  SeatView& seat = *seats_.Guest(static_cast<int>(n));
  if (entry.token.empty()) reservations_.Release(seat.index, "");
  seat.ApplySeatInfo(entry, dispatcher_.Context());
  // A user already on the seat is not set again, so applying the list because of one seat leaves
  // the users on the others alone.
  if (entry.isOpen == kSeatOpenText && !entry.token.empty() && !seat.HasUser(entry.token)) {
    RoomMember member;
    if (window_.GetMemberInfo(entry.token, member)) {
      dispatcher_.SetSeatMember(seat, member);
    } else {
      // Never the previous occupant under the new one's name: empty until the member arrives,
      // and meanwhile shown as the round shows an empty seat.
      if (seat.occupied()) dispatcher_.ClearSeat(seat);
      seat.CloseForRound(dispatcher_.Context());
      pending_.insert(entry.token);
    }
  }
  // A dispatch-order room's guest seat is closed to users who are no companions.
  if (!window_.IsSelfHost() && seat.state == seat_state::kOpen && seat.kind == seat_kind::kOrderGuest &&
      !window_.IsGod()) {
    seat.SetLocked(dispatcher_.Context());
  }
  if (window_.RoomTemplate() == room_template::kBlindDate && seats_.section() == blind_date_section::kPublish &&
      entry.published == kPublished) {
    seat.publish_done = true;
    seat.publish_enabled = false;
  }
}

void RoomStateSync::ApplyWaitLists() {
  const std::string my_token = window_.MyToken();
  // Both this and the copy of the listed members must be taken before ClearAll empties the lists.
  const bool was_queued = wait_lists_.Contains(my_token);
  bool queued = false;
  // Members a command listed from its own fields stay listed under that record while the cache
  // still fetches them, rather than vanishing until it answers.
  std::map<std::string, RoomMember> listed;
  for (int list = 0; list < kWaitListCount; ++list) {
    for (const RoomMember& member : wait_lists_.list(list).members) listed[member.token] = member;
  }
  wait_lists_.ClearAll();
  auto add = [&](const std::string& token, std::optional<int> seat_type) {
    // An empty token must not get into pending_, nor match an empty own token and count as being
    // queued.
    if (token.empty()) return;
    RoomMember member;
    const bool cached = window_.GetMemberInfo(token, member);
    if (!cached) pending_.insert(token);
    const auto earlier = listed.find(token);
    // The cached record wins over the earlier row. A user with neither gets no row yet and is only
    // pending; the list is rebuilt once the record arrives. The seat type from the state replaces
    // the one in either record.
    if (cached || earlier != listed.end()) {
      if (!cached) member = earlier->second;
      if (seat_type) member.seat_type = *seat_type;
      wait_lists_.Add(member);
    }
    // Counts even without a row, so the own mic state does not wait for the member cache.
    if (token == my_token) queued = true;
  };
  const int room_template = window_.RoomTemplate();
  if (room_template == room_template::kBlindDate || room_template == room_template::kPlain) {
    for (const auto& token : room_state_.waitingList) add(token, std::nullopt);
  } else {
    for (const auto& wait : room_state_.radioWaitInfoList) add(wait.token, StringToInt(wait.seatType));
  }
  if (queued) window_.SetSelfMicState(self_mic::kQueued);
  // A user who left the list for a seat is not sent off the seat.
  if (was_queued && !queued && !seats_.FindByToken(my_token)) window_.SetSelfMicState(self_mic::kOffSeat);
  window_.WaitListsChanged();
}

void RoomStateSync::OnMemberCached(const std::string& token) {
  if (!pending_.count(token)) return;
  // Erased before the parts are applied, since they insert the token again if the record still
  // cannot be read.
  pending_.erase(token);
  if (room_state_.masterSeat.token == token) ApplyMasterSeat();
  bool seat_filled = false;
  for (size_t n = 0; n < room_state_.seatList.size() && n < static_cast<size_t>(kGuestSeatCount); ++n) {
    // The loop goes on after a match, so a token listed on two seats fills both. Seats, host seat
    // and wait lists are checked independently for the same reason.
    if (room_state_.seatList[n].token != token) continue;
    ApplySeatEntry(n);
    seat_filled = true;
  }
  if (seat_filled) {
    if (window_.RoomTemplate() == room_template::kBlindDate) window_.UpdateStartButton();
    window_.SeatsChanged();
  }
  bool waiting = false;
  for (const auto& t : room_state_.waitingList) waiting = waiting || t == token;
  for (const auto& w : room_state_.radioWaitInfoList) waiting = waiting || w.token == token;
  if (waiting) ApplyWaitLists();
}

// Covers the guest seats only. With no uncached user there is no query at all.
void RoomStateSync::TakeDownAbsentSeatUsers() {
  std::vector<std::string> missing;
  const auto& list = room_state_.seatList;
  for (size_t n = 0; n < list.size() && n < static_cast<size_t>(kGuestSeatCount); ++n) {
    if (!list[n].token.empty() && !window_.IsMemberCached(list[n].token)) missing.push_back(list[n].token);
  }
  if (missing.empty()) return;
  // Missing from the cache is no proof of absence (the cache fills late): only users the IM
  // SDK reports offline are taken down.
  window_.QueryOffline(missing, [this](const std::vector<std::string>& offline) {
    // Reads the state as it is when the answer comes, not as it was when asked: a user who has
    // left the seats by then matches nothing, and one who moved is taken down from the new seat.
    // The callback works through this, so the object has to live until it has run.
    const auto& seats = room_state_.seatList;
    for (const auto& token : offline) {
      for (size_t n = 0; n < seats.size() && n < static_cast<size_t>(kGuestSeatCount); ++n) {
        if (seats[n].token != token) continue;
        QLOG_APP(kLogTakeDown) << static_cast<int64_t>(n) << LoggedAccount(token);
        // The n-th entry is the n-th seat, whatever its own index text says.
        window_.SendSpeakFinishedByHost(std::to_string(n), token);
      }
    }
  });
}
