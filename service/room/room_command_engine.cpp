/*
 * Keeps the live state of each room (seats, host seat, wait lists, blind-date section, gift
 * totals) in a map by room id and turns posted commands into changes of it. Apply builds a
 * Context, Check refuses the command or settles whom it concerns, Effect changes the state and
 * Info describes the result. That order matters, because Effect dereferences indexes that only
 * Check has tested. Apply, MemberGone and InfoChanged raise the version before they build a
 * record, so the record states the new one. Gifts and rankings work on the same state without
 * touching the version.
 */
#include "service/room/room_command_engine.h"

#include <algorithm>
#include <utility>

#include "service/room/room_command_codes.h"
#include "service/store.h"

namespace talvo::service {

namespace rc = room_cmd;

std::optional<int> ParseSeatIndex(const std::string& text) {
  // The length limit keeps std::stoi from overflowing, and the empty test is needed because
  // std::all_of accepts an empty text while std::stoi throws on it.
  if (text.empty() || text.size() > 2) return std::nullopt;
  // std::stoi alone would read "1x" as 1 and "-1" as a negative index, so each character is tested
  // first. A leading zero passes: "07" gives 7.
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const int index = std::stoi(text);
  if (index >= rc::kSeatCount) return std::nullopt;
  return index;
}

// Check compares two entries of this array to decide whether one seat may select another, so the
// order of the numbers is the order of the seats.
std::array<int, 8> SeatKindsOf(int templet) {
  switch (templet) {
    case rc::kTemplateDispatch: return {4, 5, 5, 5, 5, 5, 5, 5};
    case rc::kTemplateBlindDate: return {6, 6, 7, 7, 6, 6, 7, 7};
    case rc::kTemplatePlain: return {0, 0, 0, 0, 0, 0, 0, 4};
    case rc::kTemplateRadio: return {1, 2, 3, 3, -1, -1, -1, -1};
    default: return {-1, -1, -1, -1, -1, -1, -1, -1};
  }
}

namespace {

// Dispatch and radio rooms queue requests by the seat type asked for ("radioWaitInfoList");
// the others keep one plain list of tokens ("waitingList").
bool KeepsTypedWaitList(int templet) {
  // This picks the list that is written to and cleared. IsWaiting and RemoveFromWaitLists look at
  // both lists, so an entry is still found if the room's template changes while the user waits.
  return templet == rc::kTemplateDispatch || templet == rc::kTemplateRadio;
}

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The commands only the room's managers may post (the host on the host seat, the owner, an
// admin); "13" also from the listed host.
bool IsManagerCommand(const std::string& cmd) {
  // A new command must be listed in one of the three groups (manager, self, selector), or Check
  // refuses it as unknown.
  for (std::string_view code : {rc::kSpeakAccept, rc::kSpeakReject, rc::kMuteSeat,
                                rc::kCancelMuteSeat, rc::kSpeakByHost, rc::kSpeakFinishedByHost,
                                rc::kLockSeat, rc::kUnlockSeat, rc::kUpHostSeat, rc::kMuteMsg,
                                rc::kCancelMuteMsg, rc::kPrepareSection, rc::kSelectSection,
                                rc::kPublishSection, rc::kPublish, rc::kClearWaitList}) {
    if (cmd == code) return true;
  }
  return false;
}

// Commands a user may post about himself only; Check compares the subject with the sender.
bool IsSelfCommand(const std::string& cmd) {
  for (std::string_view code : {rc::kLeaveRoom, rc::kSpeakRequest, rc::kCancelSpeakRequest,
                                rc::kSpeakFinished, rc::kLeaveHostSeat}) {
    if (cmd == code) return true;
  }
  return false;
}

// These two need no manager rights. The right to post them comes from sitting on the seat that
// "seatIndex" names.
bool IsSelectorCommand(const std::string& cmd) {
  return cmd == rc::kSelect || cmd == rc::kCancelSelect;
}

// This group cuts across the others: it adds the blind-date template as a condition and says
// nothing about who may post.
bool IsSectionCommand(const std::string& cmd) {
  return cmd == rc::kPrepareSection || cmd == rc::kSelectSection || cmd == rc::kPublishSection ||
         cmd == rc::kSelect || cmd == rc::kCancelSelect || cmd == rc::kPublish;
}

// The seat kind as decimal text 0..7, or nullopt.
std::optional<int> ParseSeatType(const std::string& text) {
  const auto kind = ParseSeatIndex(text);
  if (!kind || *kind > rc::kHighestSeatKind) return std::nullopt;
  return kind;
}

}  // namespace

// Lives for one Apply call and holds references to its arguments, so it must not be kept. Check
// may still correct `subject` and set `no_change`; Effect fills `notice_seat`.
struct RoomCommandEngine::Context {
  const CommandRoom& room;
  const CommandInput& in;
  State& state;
  const MemberCheck& is_member;
  std::optional<int> seat;      // "seatIndex"
  std::optional<int> relation;  // "relationIndex"
  std::string subject;          // the user the command is about
  int notice_seat = -1;         // the seat the broadcast names
  bool no_change = false;       // accepted, but there is nothing to do or tell
};

RoomCommandEngine::RoomCommandEngine(UserLookup users, Now now)
    : users_(std::move(users)), now_(std::move(now)), epoch_(RandomHex(8)) {}

CommandOutcome RoomCommandEngine::Apply(const CommandRoom& room, const CommandInput& in,
                                        const MemberCheck& is_member) {
  CommandOutcome outcome;
  // This creates the room's default state on first use, even if the command is then refused.
  State& state = StateOf(room.room_id);
  // A malformed index becomes nullopt here without an error. Check refuses it only for the
  // commands that need that index.
  Context c{room, in, state, is_member, ParseSeatIndex(in.seat_index),
            ParseSeatIndex(in.relation_index),
            // A speak request's "relationToken" names the host it is addressed to, not its subject.
            in.relation_token.empty() || in.cmd == rc::kSpeakRequest ? in.sender : in.relation_token};
  if (auto refusal = Check(c)) {
    outcome.refusal = *refusal;
    return outcome;
  }
  // Nothing changed, so the version stays and `info` is left null; the caller must look at
  // `broadcast` before using it.
  if (c.no_change) {
    outcome.accepted = true;
    outcome.broadcast = false;
    return outcome;
  }
  Effect(c);
  ++state.version;
  outcome.accepted = true;
  outcome.info = Info(room, state, in.cmd, c.subject, c.notice_seat);
  // Runs after Effect, so a cancelled selection already has index -1 and its keys stay empty in
  // the record.
  if (in.cmd == rc::kSelect || in.cmd == rc::kCancelSelect || in.cmd == rc::kPublish) {
    AddSelection(outcome.info, state, c.notice_seat);
  }
  if (in.cmd == rc::kPublish) {
    const Seat& seat = state.seats[c.notice_seat];
    // Mutual means that both seats point at each other and the chosen seat still holds the user
    // who was chosen. If seat 0 chose seat 2 and seat 2 chose seat 0, the result is "1"; if
    // somebody else has sat down on seat 2 since, the token differs and it is "0".
    const bool mutual = seat.select_index >= 0 &&
                        state.seats[seat.select_index].select_index == c.notice_seat &&
                        state.seats[seat.select_index].token == seat.select_token;
    outcome.info[rc::kInfoInLove] = mutual ? "1" : "0";
  }
  if (in.cmd == rc::kSpeakRequest || in.cmd == rc::kClearWaitList) {
    outcome.info[rc::kInfoSeatType] = in.seat_type;
  }
  // The engine stores no chat mute itself. It only tells the caller whose mute to set or lift.
  if (in.cmd == rc::kMuteMsg || in.cmd == rc::kCancelMuteMsg) {
    outcome.chat_mute = in.cmd == rc::kMuteMsg ? CommandOutcome::ChatMute::kSet
                                               : CommandOutcome::ChatMute::kLift;
    outcome.chat_mute_token = c.subject;
  }
  return outcome;
}

// Returns the refusal text, or nullopt when the command may go on. It leaves the room state as it
// is. The general tests come first, and the branches by command at the end rely on them when they
// dereference `seat` and `relation`.
std::optional<std::string> RoomCommandEngine::Check(Context& c) {
  const std::string& cmd = c.in.cmd;
  State& s = c.state;
  const std::string& sender = c.in.sender;
  if (cmd.empty()) return std::string(rc::kMsgNoCommand);
  if (!IsManagerCommand(cmd) && !IsSelfCommand(cmd) && !IsSelectorCommand(cmd)) {
    return std::string(rc::kMsgUnknownCommand);
  }
  // Leaving is answered even after the chat room was left: the client's exit may come first.
  if (cmd != rc::kLeaveRoom && !c.is_member(sender)) return std::string(rc::kMsgNotMember);

  // Who may post it.
  if (IsManagerCommand(cmd)) {
    // The listed host has only the right to take the host seat; once he sits there, the third
    // condition gives him the other manager commands. The empty test keeps a vacant host seat from
    // matching an empty sender.
    const bool manager = sender == c.room.owner_token || Contains(c.room.admin_tokens, sender) ||
                         (!s.master.token.empty() && s.master.token == sender) ||
                         (cmd == rc::kUpHostSeat && sender == c.room.host_token);
    if (!manager) return std::string(rc::kMsgNotAllowed);
  }
  if (IsSelfCommand(cmd) && c.subject != sender) return std::string(rc::kMsgOnlyOneself);

  // The template and the blind-date section.
  if (IsSectionCommand(cmd) && c.room.templet != rc::kTemplateBlindDate) {
    return std::string(rc::kMsgWrongTemplate);
  }
  // A round runs from prepare to select to publish, and single selections and publications are
  // tied to their own section. Prepare has no condition, so a round can be started over from any
  // section.
  if ((cmd == rc::kSelectSection && s.section != rc::kSectionPrepare) ||
      (cmd == rc::kPublishSection && s.section != rc::kSectionSelect) ||
      (IsSelectorCommand(cmd) && s.section != rc::kSectionSelect) ||
      (cmd == rc::kPublish && s.section != rc::kSectionPublish)) {
    return std::string(rc::kMsgWrongSection);
  }

  // The seats and the people they concern.
  const bool needs_relation_index =
      cmd == rc::kSpeakAccept || cmd == rc::kMuteSeat || cmd == rc::kCancelMuteSeat ||
      cmd == rc::kSpeakByHost || cmd == rc::kSpeakFinishedByHost || cmd == rc::kLockSeat ||
      cmd == rc::kUnlockSeat || cmd == rc::kSelect || cmd == rc::kCancelSelect ||
      cmd == rc::kPublish;
  // A cancelled selection is found through "seatIndex" alone, so "relationIndex" may be absent
  // there.
  if (needs_relation_index && !c.relation && cmd != rc::kCancelSelect) {
    return std::string(rc::kMsgBadSeatIndex);
  }
  if ((cmd == rc::kSpeakFinished || IsSelectorCommand(cmd)) && !c.seat) {
    return std::string(rc::kMsgBadSeatIndex);
  }
  // The type is required in every template, although clearing a plain wait list then ignores it.
  if ((cmd == rc::kSpeakRequest || cmd == rc::kClearWaitList) && !ParseSeatType(c.in.seat_type)) {
    return std::string(rc::kMsgBadSeatType);
  }
  // The token has to be given explicitly. With an empty one the subject falls back to the sender,
  // and a manager would act on himself by omission.
  if ((cmd == rc::kSpeakAccept || cmd == rc::kSpeakByHost || cmd == rc::kUpHostSeat ||
       cmd == rc::kMuteMsg || cmd == rc::kCancelMuteMsg) &&
      (c.in.relation_token.empty() || !c.is_member(c.in.relation_token))) {
    return std::string(rc::kMsgUserNotMember);
  }

  if (cmd == rc::kSpeakRequest) {
    if (SeatOf(s, sender) >= 0 || s.master.token == sender) return std::string(rc::kMsgAlreadySeated);
    // Looks in both lists, so a user has at most one request open, whatever type he asks for.
    if (IsWaiting(s, sender)) return std::string(rc::kMsgAlreadyWaiting);
    // A radio room's guard seats are asked for only by a holder of that level for the host there.
    const int type = *ParseSeatType(c.in.seat_type);
    // The seat kind is itself passed as the guard level. Kinds outside the range skip this test,
    // while a vacant host seat refuses them all within it, as there is no host to be a guard of.
    if (c.room.templet == rc::kTemplateRadio && type >= rc::kGuardLevelGold && type <= rc::kGuardLevelBronze &&
        (s.master.token.empty() || !guard_check_ || !guard_check_(s.master.token, sender, type))) {
      return std::string(rc::kMsgNotGuard);
    }
  } else if (cmd == rc::kCancelSpeakRequest || cmd == rc::kSpeakReject) {
    if (!IsWaiting(s, c.subject)) return std::string(rc::kMsgNotWaiting);
  } else if (cmd == rc::kSpeakAccept || cmd == rc::kSpeakByHost) {
    // Neither command asks that the user be waiting, so a manager can seat any member directly.
    // The last test keeps a user from holding two places at once.
    const Seat& seat = s.seats[*c.relation];
    if (!seat.open) return std::string(rc::kMsgSeatLocked);
    if (!seat.token.empty()) return std::string(rc::kMsgSeatTaken);
    if (SeatOf(s, c.subject) >= 0 || s.master.token == c.subject) {
      return std::string(rc::kMsgAlreadySeated);
    }
  } else if (cmd == rc::kSpeakFinishedByHost) {
    // The user may have left the seat since the host's view was drawn: his leave already told
    // everybody, so there is nothing to take down.
    const Seat& seat = s.seats[*c.relation];
    if (seat.token.empty() || (!c.in.relation_token.empty() && seat.token != c.in.relation_token)) {
      c.no_change = true;
      return std::nullopt;
    }
    // If no "relationToken" came, the subject is still the manager who sent the command; the
    // broadcast must name the user taken down.
    c.subject = seat.token;
  } else if (cmd == rc::kSpeakFinished) {
    if (s.seats[*c.seat].token != sender) return std::string(rc::kMsgNotOnSeat);
  } else if (cmd == rc::kUpHostSeat) {
    // A user who already holds the host seat may post this again without a refusal.
    if (!s.master.token.empty() && s.master.token != c.subject) {
      return std::string(rc::kMsgHostSeatTaken);
    }
  } else if (cmd == rc::kLeaveHostSeat) {
    if (s.master.token != sender) return std::string(rc::kMsgNotOnHostSeat);
  } else if (IsSelectorCommand(cmd)) {
    // From the selecting seat: the sender sits on "seatIndex".
    if (s.seats[*c.seat].token != sender) return std::string(rc::kMsgNotOnSeat);
    if (cmd == rc::kSelect) {
      const Seat& chosen = s.seats[*c.relation];
      // The chosen user may have left or been replaced since the sender's view was drawn, so a
      // given token must still match the seat.
      if (chosen.token.empty() ||
          (!c.in.relation_token.empty() && chosen.token != c.in.relation_token)) {
        return std::string(rc::kMsgNotOnSeat);
      }
      const auto kinds = SeatKindsOf(c.room.templet);
      // On a blind-date room seat 0 has kind 6: it may choose seat 2 (kind 7) but not seat 4 (kind
      // 6). The same test stops a seat from choosing itself.
      if (kinds[*c.seat] == kinds[*c.relation]) return std::string(rc::kMsgSameSex);
    } else if (s.seats[*c.seat].select_index < 0) {
      return std::string(rc::kMsgNoSelection);
    }
  } else if (cmd == rc::kPublish) {
    const Seat& seat = s.seats[*c.relation];
    if (seat.token.empty() || (!c.in.relation_token.empty() && seat.token != c.in.relation_token)) {
      return std::string(rc::kMsgNotOnSeat);
    }
  }
  return std::nullopt;
}

// Expects a command that Check let through and cannot fail on its own. Besides the state it
// settles `notice_seat` and `subject`, from which Apply builds the record. The chat mute commands
// have no branch, since they change nothing here.
void RoomCommandEngine::Effect(Context& c) {
  const std::string& cmd = c.in.cmd;
  State& s = c.state;
  // The default for commands aimed at another seat. Branches about the sender's own seat overwrite
  // it below.
  if (c.relation) c.notice_seat = *c.relation;
  if (cmd == rc::kLeaveRoom) {
    // The seat must be looked up before it is cleared. For a user without one this sets -1, which
    // also discards any "relationIndex" that was sent along.
    c.notice_seat = SeatOf(s, c.subject);
    if (c.notice_seat >= 0) s.seats[c.notice_seat] = Seat{};
    if (s.master.token == c.subject) s.master = Seat{};
    RemoveFromWaitLists(s, c.subject);
  } else if (cmd == rc::kSpeakRequest) {
    if (KeepsTypedWaitList(c.room.templet)) {
      s.radio_waiting.push_back({c.subject, c.in.seat_type});
    } else {
      s.waiting.push_back(c.subject);
    }
  } else if (cmd == rc::kCancelSpeakRequest || cmd == rc::kSpeakReject) {
    RemoveFromWaitLists(s, c.subject);
  } else if (cmd == rc::kSpeakAccept || cmd == rc::kSpeakByHost) {
    RemoveFromWaitLists(s, c.subject);
    Seat& seat = s.seats[*c.relation];
    seat.token = c.subject;
    // Charm counts from 0 for each user who is seated.
    seat.charm = 0;
  } else if (cmd == rc::kMuteSeat || cmd == rc::kCancelMuteSeat) {
    s.seats[*c.relation].mute = cmd == rc::kMuteSeat;
  } else if (cmd == rc::kSpeakFinishedByHost) {
    // The reset clears the token, charm and selection, and would lift the mute too. Carrying the
    // flag over leaves the seat muted for whoever sits there next.
    const bool mute = s.seats[*c.relation].mute;
    s.seats[*c.relation] = Seat{};
    s.seats[*c.relation].mute = mute;
  } else if (cmd == rc::kSpeakFinished) {
    c.notice_seat = *c.seat;
    const bool mute = s.seats[*c.seat].mute;
    s.seats[*c.seat] = Seat{};
    s.seats[*c.seat].mute = mute;
  } else if (cmd == rc::kLockSeat) {
    // Locking also removes whoever sits there, with his charm and selection. A fresh Seat is open,
    // so the flag has to be set after the reset.
    s.seats[*c.relation] = Seat{};
    s.seats[*c.relation].open = false;
  } else if (cmd == rc::kUnlockSeat) {
    s.seats[*c.relation].open = true;
  } else if (cmd == rc::kUpHostSeat) {
    // The new host gives up his guest seat and his requests, so that he holds one place only.
    const int seat = SeatOf(s, c.subject);
    if (seat >= 0) s.seats[seat] = Seat{};
    RemoveFromWaitLists(s, c.subject);
    s.master.token = c.subject;
  } else if (cmd == rc::kLeaveHostSeat) {
    s.master = Seat{};
  } else if (cmd == rc::kPrepareSection) {
    s.section = rc::kSectionPrepare;
    // A new round forgets selections and publications, but the users keep their seats and charm.
    for (Seat& seat : s.seats) {
      seat.select_index = -1;
      seat.select_token.clear();
      seat.published = false;
    }
  } else if (cmd == rc::kSelectSection) {
    s.section = rc::kSectionSelect;
    // The start of the select section, from which its remaining time is measured.
    s.select_started = now_();
  } else if (cmd == rc::kPublishSection) {
    s.section = rc::kSectionPublish;
  } else if (cmd == rc::kSelect) {
    // The record is about the selecting seat, not the chosen one that was set as the default
    // above; AddSelection reads the choice from it.
    c.notice_seat = *c.seat;
    Seat& seat = s.seats[*c.seat];
    seat.select_index = *c.relation;
    // The token is stored beside the index because the seat may change hands before the choice is
    // published.
    seat.select_token = s.seats[*c.relation].token;
  } else if (cmd == rc::kCancelSelect) {
    c.notice_seat = *c.seat;
    s.seats[*c.seat].select_index = -1;
    s.seats[*c.seat].select_token.clear();
  } else if (cmd == rc::kPublish) {
    s.seats[*c.relation].published = true;
    // Names the published user even when the command gave only his seat.
    c.subject = s.seats[*c.relation].token;
  } else if (cmd == rc::kClearWaitList) {
    if (KeepsTypedWaitList(c.room.templet)) {
      std::erase_if(s.radio_waiting,
                    [&](const RadioWait& w) { return w.seat_type == c.in.seat_type; });
    } else {
      s.waiting.clear();
    }
  }
  // "20" and "21" are about the selecting user, whatever "relationToken" names.
  if (IsSelectorCommand(cmd)) c.subject = c.in.sender;
}

Json::Value RoomCommandEngine::Info(const CommandRoom& room, State& state, const std::string& cmd,
                                    const std::string& token, int seat_index) const {
  Json::Value info(Json::objectValue);
  // Each of these keys is first set to an empty text, so a record has the same keys whatever the
  // command; the lines below and the callers fill in what applies.
  for (const char* key :
       {rc::kInfoToken, rc::kInfoAvatar, rc::kInfoBirthday, rc::kInfoGender, rc::kInfoNickname,
        rc::kInfoSeatIndex, rc::kInfoVipLevel, rc::kInfoVipStatus, rc::kInfoCharm,
        rc::kInfoSelectIndex, rc::kInfoSelectToken, rc::kInfoSelectAvatar,
        rc::kInfoSelectNickname, rc::kInfoInLove, rc::kInfoTag, rc::kInfoRoomName,
        rc::kInfoTemplate, rc::kInfoSeatType}) {
    info[key] = "";
  }
  info[rc::kInfoCmd] = cmd;
  info[rc::kInfoRoomId] = room.room_id;
  info[rc::kInfoToken] = token;
  info[rc::kInfoIsAdmin] = Contains(room.admin_tokens, token) ? "1" : "0";
  info[rc::kInfoIsTop] = "0";
  // For a user the lookup does not know, the profile keys stay empty and the record is still
  // built.
  if (auto user = users_(token)) {
    info[rc::kInfoNickname] = user->nickname;
    info[rc::kInfoAvatar] = user->avatar;
    info[rc::kInfoGender] = user->gender;
    info[rc::kInfoBirthday] = user->birthday;
    info[rc::kInfoVipLevel] = user->vip_level;
  }
  // State is read after the change, so a user who has just left a seat is reported with its index
  // and a charm of "0".
  if (seat_index >= 0) {
    info[rc::kInfoSeatIndex] = std::to_string(seat_index);
    info[rc::kInfoCharm] = std::to_string(state.seats[seat_index].charm);
  }
  info[rc::kInfoVersion] = state.version;
  info[rc::kInfoEpoch] = epoch_;
  return info;
}

void RoomCommandEngine::AddSelection(Json::Value& info, const State& state, int seat_index) const {
  if (seat_index < 0) return;
  const Seat& seat = state.seats[seat_index];
  if (seat.select_index < 0) return;
  info[rc::kInfoSelectIndex] = std::to_string(seat.select_index);
  info[rc::kInfoSelectToken] = seat.select_token;
  // Looks up the user who was chosen, not whoever sits on that seat now.
  if (auto chosen = users_(seat.select_token)) {
    info[rc::kInfoSelectNickname] = chosen->nickname;
    info[rc::kInfoSelectAvatar] = chosen->avatar;
  }
}

std::optional<Json::Value> RoomCommandEngine::MemberGone(const CommandRoom& room,
                                                         const std::string& token) {
  // Uses find rather than StateOf, so a departure creates no state for a room that has none.
  auto found = rooms_.find(room.room_id);
  if (found == rooms_.end() || token.empty()) return std::nullopt;
  State& s = found->second;
  const int seat = SeatOf(s, token);
  const bool host = s.master.token == token;
  const bool waiting = IsWaiting(s, token);
  // After a posted leave command has cleared the user's places, a later loss of his link ends
  // here, and no second record or version arises.
  if (seat < 0 && !host && !waiting) return std::nullopt;
  if (seat >= 0) s.seats[seat] = Seat{};
  if (host) s.master = Seat{};
  RemoveFromWaitLists(s, token);
  ++s.version;
  return Info(room, s, std::string(rc::kLeaveRoom), token, seat);
}

// Only the version changes in the state. Seats and wait lists stay as they are, also when the
// template is a new one.
Json::Value RoomCommandEngine::InfoChanged(const CommandRoom& room, const std::string& by) {
  State& s = StateOf(room.room_id);
  ++s.version;
  Json::Value info = Info(room, s, std::string(rc::kRoomInfoChanged), by, -1);
  info[rc::kInfoRoomName] = room.title;
  info[rc::kInfoTag] = room.tag;
  info[rc::kInfoTemplate] = std::to_string(room.templet);
  return info;
}

RoomCommandEngine::GiftTotals RoomCommandEngine::AddGift(const std::string& room_id,
                                                        const std::string& giver,
                                                        const std::string& receiver,
                                                        std::int64_t charm) {
  struct State& s = StateOf(room_id);
  GiftTotals totals;
  const int seat = SeatOf(s, receiver);
  // The sum is stored on the seat and returned in one step: 30 on the seat and a gift of 20 give
  // 50 in both.
  if (seat >= 0) totals.seat_charm = s.seats[seat].charm += charm;
  // A vacant host seat has an empty token, so without the first test an empty receiver would add
  // charm to it.
  if (!receiver.empty() && s.master.token == receiver) totals.seat_charm = s.master.charm += charm;
  // An empty token also gets an entry here; the ranking code skips it when it picks or lists
  // users.
  totals.received = s.received[receiver] += charm;
  totals.given = s.given[giver] += charm;
  // Totals only grow, so only the two whose totals just grew can become first.
  auto overtakes = [](std::map<std::string, std::int64_t>& totals_by_user, std::string& top,
                      const std::string& token) {
    if (token.empty() || token == top) return false;
    // A tie keeps the earlier first: with the first at 100, another user who reaches 100 changes
    // nothing and takes over at 101.
    if (!top.empty() && totals_by_user[token] <= totals_by_user[top]) return false;
    top = token;
    return true;
  };
  if (overtakes(s.received, s.charm_top, receiver)) totals.new_charm_top = receiver;
  if (overtakes(s.given, s.richer_top, giver)) totals.new_richer_top = giver;
  return totals;
}

std::vector<RoomCommandEngine::RankEntry> RoomCommandEngine::RankingOf(const std::string& room_id,
                                                                     Ranking kind,
                                                                     std::size_t limit) const {
  std::vector<RankEntry> entries;
  const auto room = rooms_.find(room_id);
  if (room == rooms_.end()) return entries;
  const auto& totals = kind == Ranking::kCharm ? room->second.received : room->second.given;
  const std::string& top = kind == Ranking::kCharm ? room->second.charm_top : room->second.richer_top;
  for (const auto& [token, total] : totals) {
    // Totals that were set back to 0 stay in the map but are not listed.
    if (!token.empty() && total > 0) entries.push_back({token, total});
  }
  std::sort(entries.begin(), entries.end(), [&top](const RankEntry& a, const RankEntry& b) {
    // The recorded first goes on top before totals are compared. If "b" was first with 50 and "a"
    // reaches 50 later, the order stays b, a, although the token order would reverse them.
    if ((a.token == top) != (b.token == top)) return a.token == top;
    if (a.total != b.total) return a.total > b.total;
    return a.token < b.token;
  });
  // Cut only after sorting, so the entries that remain are the highest ones.
  if (entries.size() > limit) entries.resize(limit);
  return entries;
}

// Returns a token only when somebody else becomes first. An empty result can also mean that the
// ranking now has no first at all.
std::string RoomCommandEngine::SetRankTotal(const std::string& room_id, Ranking kind,
                                            const std::string& token, std::int64_t total) {
  struct State& s = StateOf(room_id);
  auto& totals = kind == Ranking::kCharm ? s.received : s.given;
  std::string& top = kind == Ranking::kCharm ? s.charm_top : s.richer_top;
  if (token.empty()) return {};
  // Must be stored before the search below, which starts from the first's current total.
  totals[token] = std::max<std::int64_t>(0, total);
  // A lowered total may hand the first place on: the largest total now, the first kept on a tie.
  std::string best = top;
  std::int64_t best_total = top.empty() ? 0 : totals[top];
  for (const auto& [who, amount] : totals) {
    // With "a" first at 100 and "b" at 80, setting "a" to 50 makes "b" first; setting it to 80 is
    // a tie and "a" stays. Among several others with the same largest total, the lowest token
    // wins, as the map is in token order.
    if (!who.empty() && amount > best_total) {
      best = who;
      best_total = amount;
    }
  }
  // Nobody has a total above 0, so the first place becomes vacant.
  if (best_total <= 0) best.clear();
  if (best == top) return {};
  top = best;
  return best;
}

// Flags are written as "1" or "0" and numbers as decimal text. An index of -1 becomes an empty
// text, which is how the host seat and a seat without a selection appear.
Json::Value RoomCommandEngine::SeatJson(const Seat& seat, int index) {
  Json::Value json(Json::objectValue);
  json[rc::kSeatIsMute] = seat.mute ? "1" : "0";
  json[rc::kSeatIsOpen] = seat.open ? "1" : "0";
  json[rc::kSeatIndex] = index >= 0 ? std::to_string(index) : "";
  json[rc::kSeatToken] = seat.token;
  json[rc::kSeatCharm] = std::to_string(seat.charm);
  json[rc::kSeatIsTop] = "0";
  json[rc::kSeatSelectIndex] = seat.select_index >= 0 ? std::to_string(seat.select_index) : "";
  json[rc::kSeatSelectToken] = seat.select_token;
  json[rc::kSeatPublished] = seat.published ? "1" : "0";
  json[rc::kSeatCountDown] = 0;
  return json;
}

Json::Value RoomCommandEngine::StateJson(const CommandRoom& room) const {
  // Stands in for a room without state, so that reading it reports version 0 and open, empty seats
  // without adding an entry to the map.
  static const struct State kEmpty;
  auto found = rooms_.find(room.room_id);
  const struct State& s = found == rooms_.end() ? kEmpty : found->second;
  Json::Value json(Json::objectValue);
  json[rc::kStateVersion] = s.version;
  json[rc::kStateEpoch] = epoch_;
  json[rc::kStateRoomId] = room.room_id;
  json[rc::kStateRoomName] = room.title;
  json[rc::kStateTag] = room.tag;
  json[rc::kStateTemplate] = std::to_string(room.templet);
  json[rc::kStateSection] = std::to_string(s.section);
  json[rc::kStateSurplusTime] = std::to_string(SurplusSeconds(room.room_id));
  json[rc::kStateMasterSeat] = SeatJson(s.master, -1);
  // Created as an explicit array, as are the two wait lists below, so that an empty list is
  // written as [] and not as null.
  json[rc::kStateSeatList] = Json::Value(Json::arrayValue);
  for (int i = 0; i < rc::kSeatCount; ++i) json[rc::kStateSeatList].append(SeatJson(s.seats[i], i));
  json[rc::kStateWaitingList] = Json::Value(Json::arrayValue);
  for (const std::string& token : s.waiting) json[rc::kStateWaitingList].append(token);
  json[rc::kStateRadioWaitList] = Json::Value(Json::arrayValue);
  for (const RadioWait& wait : s.radio_waiting) {
    Json::Value entry(Json::objectValue);
    entry[rc::kRadioWaitToken] = wait.token;
    entry[rc::kRadioWaitSeatType] = wait.seat_type;
    json[rc::kStateRadioWaitList].append(entry);
  }
  return json;
}

// Takes out every request of the user, of whatever seat type, and tells whether there was one.
bool RoomCommandEngine::RemoveFromWaitLists(struct State& state, const std::string& token) {
  const auto a = std::erase(state.waiting, token);
  const auto b = std::erase_if(state.radio_waiting,
                               [&](const RadioWait& w) { return w.token == token; });
  return a + b > 0;
}

bool RoomCommandEngine::IsWaiting(const struct State& state, const std::string& token) {
  return Contains(state.waiting, token) ||
         std::any_of(state.radio_waiting.begin(), state.radio_waiting.end(),
                     [&](const RadioWait& w) { return w.token == token; });
}

int RoomCommandEngine::SeatOf(const struct State& state, const std::string& token) {
  // Free seats have an empty token, so an empty search would otherwise find the first free seat.
  // The host seat is not searched; callers compare it themselves.
  if (token.empty()) return -1;
  for (int i = 0; i < rc::kSeatCount; ++i) {
    if (state.seats[i].token == token) return i;
  }
  return -1;
}

}  // namespace talvo::service
