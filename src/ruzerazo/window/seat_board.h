// The room window's seats as state: the host seat and the eight guest seats with their kind,
// state, user, mute flags and blind-date marks, and what each seat shows (picture, name, mask,
// charm, tags, frames). The seat widgets draw what this holds; the room-command dispatcher,
// the room-state apply and the seat picking work on it. UI thread only.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ruzerazo/session/records/room_member.h"
#include "ruzerazo/window/room_template_numbers.h"

struct SeatInfo;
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

// The seat's pictures and texts.
namespace seat_look {
inline constexpr wchar_t kSeatImage[] = L"audio_chat_room_seat.png";
// A seated user's face until his avatar is there (or when he has none), at the seat's size;
// beside the default user picture, in the program folder.
inline constexpr wchar_t kDefaultFace[] = L"res/faces/default/default_64.png";
inline constexpr wchar_t kShutSeatImage[] = L"audio_chat_room_shut_seat.png";
inline constexpr wchar_t kBossSeatImage[] = L"icon_chating_boss_null.png";
inline constexpr wchar_t kBossDecoration[] = L"icon_gold_chating_boss.png";
inline constexpr wchar_t kFemaleNameBk[] = L"bk_female_seat.png";
inline constexpr wchar_t kMaleNameBk[] = L"bk_male_seat.png";
inline constexpr wchar_t kMuteMask[] = L"../public/headmask/icon_headimage_mute_mask_64x64.png";
inline constexpr wchar_t kKingTag[] = L"icon_king_tag.png";
inline constexpr wchar_t kQueenTag[] = L"icon_queen_tag.png";
inline constexpr wchar_t kUnselectFrame[] = L"audio_chat_room_seat_unselect.png";
inline constexpr wchar_t kSelectFemaleFrame[] = L"audio_chat_room_seat_select_female.png";
inline constexpr wchar_t kSelectMaleFrame[] = L"audio_chat_room_seat_select_male.png";
inline constexpr wchar_t kFemaleSeatName[] = L"女神位";
inline constexpr wchar_t kMaleSeatName[] = L"男神位";
inline constexpr wchar_t kRadioHostPrefix[] = L"主播：";
inline constexpr wchar_t kHostPrefix[] = L"主持：";
inline constexpr wchar_t kPublishText[] = L"公布";
inline constexpr wchar_t kFemaleNumColor[] = L"pink_gender";
inline constexpr wchar_t kMaleNumColor[] = L"blue";
inline constexpr int kGenderNameMargin = 10;
inline constexpr int kHostNameWidth = 200;
}  // namespace seat_look

constexpr int kGuestSeatCount = 8;
constexpr int kHostSeatIndex = -1;
constexpr int kNoSelection = -1;

// A seat index as a room command or room state writes it: the leading decimal number of the
// text. A text that does not start with a number ("", "x") names no seat, like one outside
// 0..7; reading it as seat 0 would move the wrong user.
std::optional<int> ReadSeatIndex(std::string_view text);

// A charm as a seat shows it: below 1000 the number, else thousands with one rounded decimal
// and "K" (1234 -> "1.2K").
std::wstring CharmText(int charm);

// Empties the user fields of a member record that a seat lets go of; the others stay.
void ClearSeatMember(RoomMember& member);

// What the seat rules need to know of the room and of the local user.
struct SeatContext {
  std::string my_token;
  bool self_male = false;
  int room_template = 0;
  int section = 0;  // BlindDateSection
  bool self_host = false;
};

class SeatBoard;

struct SeatView {
  // The board whose context the board's seat operations use; set by the board.
  const SeatBoard* board = nullptr;
  int index = kHostSeatIndex;
  int kind = seat_kind::kUnset;
  int state = seat_state::kOpen;
  // The seated user; token, nickname and avatar are what the seat shows of him.
  RoomMember member;
  std::string token;
  std::string nickname;
  std::string avatar;
  bool host_muted = false;  // the seat itself is muted
  bool self_muted = false;  // the seated user muted his own microphone
  int selected_index = kNoSelection;
  bool selected = false;  // the heart-selection frame is shown
  bool publish_done = false;
  int shown_charm = 0;
  bool crown_shown = false;

  // What the seat shows.
  std::wstring picture = seat_look::kSeatImage;  // unless the avatar is shown
  bool shows_avatar = false;
  std::wstring name_text;
  std::wstring name_bk;
  int name_margin_left = 0;
  int name_width = 0;  // 0: as wide as the name
  bool seat_num_visible = false;
  std::wstring seat_num_text;
  std::wstring seat_num_color;
  bool boss_bg_visible = false;
  std::wstring boss_bg;
  bool mask = false;
  bool speaking = false;
  std::wstring charm_text;
  bool charm_visible = false;
  bool king_visible = false;
  std::wstring king_bk;
  bool publish_visible = false;
  bool publish_enabled = true;
  std::wstring publish_text = seat_look::kPublishText;
  std::wstring select_frame;

  bool occupied() const { return state == seat_state::kOccupied; }
  // Occupied by exactly `token`; an empty token never matches.
  bool HasUser(const std::string& user) const {
    return occupied() && !user.empty() && token == user;
  }
  bool IsOccupied() const { return occupied() && !token.empty(); }
  // The mute mask over the avatar.
  bool ShowsMuted() const { return mask; }
  // The seat shows the numeric user id `number` (a voice engine's user).
  bool HasUserNumber(unsigned number) const;

  // The seat rules. `ctx` describes the room and the local user.
  // Kind and index, the seat's plain look for that kind, then Reset.
  void SetSeatKind(int seat_index, int seat_kind, const SeatContext& ctx);
  void Reset(const SeatContext& ctx);
  // False (nothing changed) for an empty token: no seat ever holds one.
  bool SetUser(const RoomMember& user, const SeatContext& ctx);
  // Takes the user off; returns the token the seat held. A locked seat stays locked.
  std::string ClearUser(const SeatContext& ctx);
  void SetLocked(const SeatContext& ctx);
  void SetUnlocked(const SeatContext& ctx);
  void ShowClosedImage();
  // A male or female seat left empty outside the prepare section is locked, for every viewer:
  // the round closed it, and no seat change or room state reopens it before the next prepare.
  void CloseForRound(const SeatContext& ctx);
  // One seat of the room state: lock, emptiness, mute and (for the host) the selection.
  void ApplySeatInfo(const SeatInfo& info, const SeatContext& ctx);
  void SetMuted(bool on);
  void ShowCharm(int charm);
  void ShowCrownTag(bool on);
  void ShowMemberCharm(const RoomMember& user);
  void ShowPublishButton(const SeatContext& ctx);
  void ShowUnselectedFrame(bool on);
  void SetSelected(bool on);

 private:
  std::wstring KindName() const;
  // The empty seat's picture of its kind; also what lies under a seated user's avatar.
  const wchar_t* OpenPicture() const;
};

class SeatBoard {
 public:
  SeatBoard();
  SeatBoard(const SeatBoard&) = delete;
  SeatBoard& operator=(const SeatBoard&) = delete;

  SeatView& host() { return host_; }
  const SeatView& host() const { return host_; }
  // The guest seat of `index`, or null outside 0..7.
  SeatView* Guest(int index);
  const SeatView* Guest(int index) const;
  // The guest seat that a command's index text names, or null.
  SeatView* GuestByText(std::string_view index_text);
  std::array<SeatView, kGuestSeatCount>& guests() { return guests_; }
  const std::array<SeatView, kGuestSeatCount>& guests() const { return guests_; }

  // The room and the local user as the seat rules see them; the host flag follows the host
  // seat.
  void SetMyToken(const std::string& token) { context_.my_token = token; }
  void SetSelfMale(bool male) { context_.self_male = male; }
  void SetRoomTemplate(int room_template) { context_.room_template = room_template; }
  void SetSection(int section) { context_.section = section; }
  int section() const { return context_.section; }
  int room_template() const { return context_.room_template; }
  SeatContext Context() const;
  bool SelfHost() const { return host_.HasUser(context_.my_token); }

  // The seat kinds of a template; false (and nothing changed) for a template outside 1..4.
  // The radio room sets seats 0..3 only. Each seat set is shown afresh (SetSeatKind).
  bool ApplyTemplate(int room_template);

  // The host seat when that token holds it, else the first guest seat holding it.
  SeatView* FindByToken(const std::string& token);
  const SeatView* FindByToken(const std::string& token) const;
  // A guest seat holds the token (the host seat is not looked at).
  bool IsOnSeat(const std::string& token) const;
  // The host seat or first guest seat showing the numeric user id.
  SeatView* FindByUserNumber(unsigned number);

  // The seat rules with the context of the seat's board (a seat of no board: an empty one).
  static SeatContext ContextOf(const SeatView& seat);
  static bool SetUser(SeatView& seat, const RoomMember& member) { return seat.SetUser(member, ContextOf(seat)); }
  static std::string ClearUser(SeatView& seat) { return seat.ClearUser(ContextOf(seat)); }
  static void SetLocked(SeatView& seat) { seat.SetLocked(ContextOf(seat)); }
  static void SetUnlocked(SeatView& seat) { seat.SetUnlocked(ContextOf(seat)); }

  // The first guest seat that is free and not reserved; reserves it for the token. -1: none,
  // or the token already holds a reservation.
  int PickFreeSeat(const std::string& token, SeatIndexManager& reservations) const;
  // The same among seats of `kind`.
  int PickFreeSeatOfKind(const std::string& token, int kind,
                         SeatIndexManager& reservations) const;

  // Whether a male and a female guest seat are both occupied (the blind-date start button).
  bool HasCouple() const;

  // The seats' part of the blind-date sections; each sets the section first.
  // Select: the empty seats are locked until the next prepare, and a viewer on a guest seat
  // sees his own gender's seats framed as not selectable.
  void EnterSelectSection();
  // Publish: the host's publish buttons, the empty seats shut, no frames.
  void EnterPublishSection();
  // Prepare: marks cleared, locked seats reopened; a guest sees only his own gender's empty
  // seats open.
  void EnterPrepareSection();

 private:
  SeatContext context_;
  SeatView host_;
  std::array<SeatView, kGuestSeatCount> guests_;
};
