// The room window's seats as state: the host seat and the eight guest seats with their kind,
// state, user and mute flags. The seat widgets show what this holds; the room-command
// dispatcher, the room-state apply and the seat picking work on it. UI thread only.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

struct RoomMember;
class SeatIndexManager;

// SeatKind: what a seat is for.
namespace seat_kind {
constexpr int kUnset = -2;
constexpr int kHost = -1;
constexpr int kPlain = 0;
constexpr int kGoldGuard = 1;
constexpr int kSilverGuard = 2;
constexpr int kBronzeGuard = 3;
constexpr int kBoss = 4;
constexpr int kOrderGuest = 5;
constexpr int kMale = 6;
constexpr int kFemale = 7;
}  // namespace seat_kind

// SeatState.
namespace seat_state {
constexpr int kOpen = 0;
constexpr int kOccupied = 1;
constexpr int kLocked = 2;
}  // namespace seat_state

constexpr int kGuestSeatCount = 8;
constexpr int kHostSeatIndex = -1;
constexpr int kNoSelection = -1;

// A seat index as a room command or room state writes it: the leading decimal number of the
// text. A text that does not start with a number ("", "x") names no seat, like one outside
// 0..7; reading it as seat 0 would move the wrong user.
std::optional<int> ReadSeatIndex(std::string_view text);

struct SeatView {
  int index = kHostSeatIndex;
  int kind = seat_kind::kUnset;
  int state = seat_state::kOpen;
  std::string token;
  std::string nickname;
  std::string avatar;
  bool host_muted = false;
  bool self_muted = false;
  int selected_index = kNoSelection;
  bool selected = false;  // the heart-selection frame is shown

  bool occupied() const { return state == seat_state::kOccupied; }
  // Occupied by exactly `token`; an empty token never matches.
  bool HasUser(const std::string& user) const {
    return occupied() && !user.empty() && token == user;
  }
  // The mute mask over the avatar.
  bool ShowsMuted() const { return host_muted || self_muted; }
};

class SeatBoard {
 public:
  SeatBoard();

  SeatView& host() { return host_; }
  const SeatView& host() const { return host_; }
  // The guest seat of `index`, or null outside 0..7.
  SeatView* Guest(int index);
  const SeatView* Guest(int index) const;
  // The guest seat that a command's index text names, or null.
  SeatView* GuestByText(std::string_view index_text);
  std::array<SeatView, kGuestSeatCount>& guests() { return guests_; }
  const std::array<SeatView, kGuestSeatCount>& guests() const { return guests_; }

  // The seat kinds of a template; false (and nothing changed) for a template outside 1..4.
  // The radio room sets seats 0..3 only.
  bool ApplyTemplate(int room_template);

  // The host seat when that token holds it, else the first guest seat holding it.
  SeatView* FindByToken(const std::string& token);
  const SeatView* FindByToken(const std::string& token) const;
  // A guest seat holds the token (the host seat is not looked at).
  bool IsOnSeat(const std::string& token) const;

  // Seats the member; false (nothing changed) for an empty token, so no seat ever holds one.
  static bool SetUser(SeatView& seat, const RoomMember& member);
  // Takes the user off; returns the token the seat held. The kind and the lock stay.
  static std::string ClearUser(SeatView& seat);
  // Locked: user and selection gone, mute flags kept.
  static void SetLocked(SeatView& seat);
  static void SetUnlocked(SeatView& seat);

  // The first guest seat that is free and not reserved; reserves it for the token. -1: none.
  int PickFreeSeat(const std::string& token, SeatIndexManager& reservations) const;
  // The same among seats of `kind`, and -1 at once when the token already holds a reservation.
  int PickFreeSeatOfKind(const std::string& token, int kind,
                         SeatIndexManager& reservations) const;

  // Whether a male and a female guest seat are both occupied (the blind-date start button).
  bool HasCouple() const;

 private:
  SeatView host_;
  std::array<SeatView, kGuestSeatCount> guests_;
};
