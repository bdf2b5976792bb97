/*
 * Holds the seats of a room window as plain state and works out what each one displays. SeatView
 * carries the rules of a single seat; SeatBoard owns the host seat and the guest seats, picks and
 * finds among them, and moves them all through the blind-date sections. The board hands each rule
 * a SeatContext, a copy taken by Context(), so a section or template has to be stored before the
 * copy is made. The rules that seat, clear or lock go through Reset, which looks at whether the
 * seat is still occupied, so the order of a state change and its Reset decides whether the user
 * record survives.
 */
#include "ruzerazo/window/seat_board.h"

#include <cctype>
#include <cstdio>
#include <utility>

#include "common/json/json_read.h"
#include "platform/base/string_util.h"
#include "ruzerazo/session/records/room_state.h"
#include "ruzerazo/session/seat_index_manager.h"
#include "ruzerazo/window/room_template_numbers.h"

namespace {

// Seat kinds of the guest seats 0..7 per template 1..4; kUnset leaves a seat as it is.
constexpr int K = seat_kind::kUnset;
// Row n-1 belongs to template n and the column is the guest seat index. In row 2, for example,
// seats 0, 1, 4 and 5 are male (6) and seats 2, 3, 6 and 7 are female (7).
constexpr std::array<std::array<int, kGuestSeatCount>, 4> kTemplateKinds = {{
    {4, 5, 5, 5, 5, 5, 5, 5},  // 1 dispatch order
    {6, 6, 7, 7, 6, 6, 7, 7},  // 2 blind date
    {0, 0, 0, 0, 0, 0, 0, 4},  // 3 plain room
    {1, 2, 3, 3, K, K, K, K},  // 4 radio room
}};

// The flags arrive as text and are compared whole. Anything but "1", an empty text included,
// therefore means a locked seat for isOpen, but an unmuted one for isMute.
constexpr char kOpen[] = "1";
constexpr char kMuted[] = "1";
constexpr char kCrowned[] = "1";

bool IsGenderSeat(int kind) { return kind == seat_kind::kMale || kind == seat_kind::kFemale; }

}  // namespace

// Looks for a digit after optional blanks and one sign before converting, so that text without a
// number is told apart from a real 0. " 3x" passes the scan, while "" and "-" give nullopt, as
// does "8" by the range check.
std::optional<int> ReadSeatIndex(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // The cast to unsigned char around here matters: the cctype functions are undefined for negative
  // char values, which bytes of UTF-8 text can be.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  const int index = StringToInt(text);
  if (index < 0 || index >= kGuestSeatCount) return std::nullopt;
  return index;
}

// The switch to thousands happens at exactly 1000: 999 gives "999" and 1000 gives "1.0K". There is
// no larger unit, so 1234567 reads "1234.6K".
std::wstring CharmText(int charm) {
  if (charm < 1000) return std::to_wstring(charm);
  char text[32];
  std::snprintf(text, sizeof(text), "%.1fK", charm / 1000.0);
  return nbase::UTF8ToWide(text);
}

// Fields not emptied here cannot reach the next user, because SetUser assigns the whole record.
void ClearSeatMember(RoomMember& member) {
  member.token.clear();
  member.nickname.clear();
  member.avatar.clear();
  member.birthday.clear();
  member.gender.clear();
  member.is_redonline.clear();
  member.is_auth.clear();
  member.vip_level.clear();
  member.vip_status.clear();
  member.wek_no.clear();
  member.god_icons.clear();
  member.charm = 0;
  member.temp_muted = false;
  member.seat_type = -2;
}

// ---- SeatView

bool SeatView::HasUserNumber(unsigned number) const {
  // Compares decimal text, so a stored "007" does not match 7.
  return IsOccupied() && member.wek_no == std::to_string(number);
}

const wchar_t* SeatView::OpenPicture() const {
  return kind == seat_kind::kBoss ? seat_look::kBossSeatImage : seat_look::kSeatImage;
}

// Kinds other than male and female have no name, so clearing or locking such a seat blanks its
// name text.
std::wstring SeatView::KindName() const {
  if (kind == seat_kind::kMale) return seat_look::kMaleSeatName;
  if (kind == seat_kind::kFemale) return seat_look::kFemaleSeatName;
  return L"";
}

// Leaves `state` alone. Outside the blind-date room, Reset empties the token even of an occupied
// seat, so a caller who wants to keep the user must seat him again, as ApplyTemplate does. Index
// and kind are stored first because the number label and the crown picture are derived from them.
void SeatView::SetSeatKind(int seat_index, int seat_kind_value, const SeatContext& ctx) {
  index = seat_index;
  kind = seat_kind_value;
  name_text.clear();
  name_bk.clear();
  picture = seat_look::kSeatImage;
  shows_avatar = false;
  seat_num_visible = false;
  name_margin_left = 0;
  if (kind == seat_kind::kMale || kind == seat_kind::kFemale) {
    const bool female = kind == seat_kind::kFemale;
    seat_num_visible = true;
    seat_num_color = female ? seat_look::kFemaleNumColor : seat_look::kMaleNumColor;
    // Indexes count from 0 but the label counts from 1: seat 0 shows "1".
    seat_num_text = std::to_wstring(index + 1);
    name_bk = female ? seat_look::kFemaleNameBk : seat_look::kMaleNameBk;
    name_text = KindName();
    name_margin_left = seat_look::kGenderNameMargin;
  } else if (kind == seat_kind::kBoss) {
    // Only switched on here; ApplyTemplate switches it off when the seat stops being the boss
    // seat.
    boss_bg_visible = true;
    boss_bg = seat_look::kBossDecoration;
    picture = seat_look::kBossSeatImage;
  }
  Reset(ctx);
}

// Clears marks, charm, crown, publish button and frame. State, picture, name and mute mask are
// left to the caller.
void SeatView::Reset(const SeatContext& ctx) {
  // A blind-date seat keeps its user's record while it is occupied (the selection flow reads
  // it); everywhere else the record goes.
  if (!(ctx.room_template == room_template::kBlindDate && IsOccupied())) {
    ClearSeatMember(member);
    token.clear();
    nickname.clear();
    avatar.clear();
  }
  selected_index = kNoSelection;
  publish_done = false;
  self_muted = false;
  shown_charm = 0;
  charm_text.clear();
  charm_visible = false;
  ShowCrownTag(false);
  publish_visible = false;
  publish_enabled = true;
  publish_text = seat_look::kPublishText;
  select_frame.clear();
  selected = false;
}

bool SeatView::SetUser(const RoomMember& user, const SeatContext& ctx) {
  // Checked before anything is touched, so a refused user leaves the present one seated.
  if (user.token.empty()) return false;
  // Has to run before the new record is stored, since it would otherwise wipe it or hide the charm
  // shown at the end.
  Reset(ctx);
  member = user;
  token = user.token;
  nickname = user.nickname;
  avatar = user.avatar;
  state = seat_state::kOccupied;
  std::wstring prefix;
  if (kind == seat_kind::kHost) {
    prefix = ctx.room_template == room_template::kRadio ? seat_look::kRadioHostPrefix : seat_look::kHostPrefix;
    name_width = seat_look::kHostNameWidth;
  }
  name_text = prefix + nbase::UTF8ToWide(user.nickname);
  shown_charm = 0;
  // Whatever the seat showed empty (shut, closed) goes with the user who takes it.
  picture = OpenPicture();
  shows_avatar = true;
  ShowMemberCharm(user);
  return true;
}

std::string SeatView::ClearUser(const SeatContext& ctx) {
  // Copied now because Reset below empties the token.
  std::string old = token;
  // Leaving the occupied state before Reset makes the record go in the blind-date room too, where
  // Reset keeps it for an occupied seat.
  if (state != seat_state::kLocked) state = seat_state::kOpen;
  picture = state == seat_state::kLocked ? seat_look::kShutSeatImage : OpenPicture();
  shows_avatar = false;
  // A mute by the host belongs to the seat, so its mask outlasts the user.
  if (!host_muted) {
    self_muted = false;
    mask = false;
  }
  name_text = KindName();
  charm_text.clear();
  charm_visible = false;
  Reset(ctx);
  speaking = false;
  return old;
}

void SeatView::SetLocked(const SeatContext& ctx) {
  Reset(ctx);
  state = seat_state::kLocked;
  picture = seat_look::kShutSeatImage;
  shows_avatar = false;
  name_text = KindName();
  charm_text.clear();
  charm_visible = false;
  speaking = false;
}

void SeatView::SetUnlocked(const SeatContext& ctx) {
  // Without this test an occupied seat would be turned into an open one.
  if (state != seat_state::kLocked) return;
  Reset(ctx);
  state = seat_state::kOpen;
  picture = OpenPicture();
  shows_avatar = false;
}

// Changes the picture only. The state stays open, so PickFreeSeat can still hand out the seat.
void SeatView::ShowClosedImage() {
  if (IsOccupied()) return;
  picture = seat_look::kShutSeatImage;
  shows_avatar = false;
}

void SeatView::CloseForRound(const SeatContext& ctx) {
  if (!IsGenderSeat(kind) || occupied() || ctx.section == blind_date_section::kPrepare) return;
  if (state != seat_state::kLocked) SetLocked(ctx);
}

// Does not seat anybody: a token in the info merely keeps the present state, and only an empty one
// takes the user off.
void SeatView::ApplySeatInfo(const SeatInfo& info, const SeatContext& ctx) {
  if (info.isOpen != kOpen) {
    if (state != seat_state::kLocked) SetLocked(ctx);
  } else {
    if (state == seat_state::kLocked) SetUnlocked(ctx);
    if (info.token.empty()) {
      // Leaves the seat open, or throws away a stale user, before the viewer's closed picture and
      // the round's lock are applied on top.
      ClearUser(ctx);
      // An empty seat of the other sex is closed to a guest.
      const bool other_sex = kind == (ctx.self_male ? seat_kind::kFemale : seat_kind::kMale);
      if (!ctx.self_host && IsGenderSeat(kind) && other_sex) ShowClosedImage();
      // The service keeps a seat the round locked open: the lock is the window's.
      CloseForRound(ctx);
    }
  }
  // Runs after ClearUser, which still saw the previous host mute. If that mute has now ended, the
  // mask it kept is removed below, as Reset has cleared self_muted.
  host_muted = info.isMute == kMuted;
  if (host_muted) {
    // Either mute is enough for the mask: when the host's ends, a user who muted himself stays
    // masked.
    SetMuted(true);
  } else if (!self_muted) {
    SetMuted(false);
  }
  if (ctx.self_host && !info.selectIndex.empty()) {
    // An unreadable or out-of-range index keeps the earlier selection.
    if (const auto chosen = ReadSeatIndex(info.selectIndex)) selected_index = *chosen;
  }
}

void SeatView::SetMuted(bool on) {
  mask = on;
  if (on) speaking = false;
}

void SeatView::ShowCharm(int charm) {
  shown_charm = charm;
  charm_text = CharmText(charm);
  charm_visible = true;
}

void SeatView::ShowCrownTag(bool on) {
  crown_shown = on;
  king_visible = on;
  if (kind == seat_kind::kMale) king_bk = seat_look::kKingTag;
  if (kind == seat_kind::kFemale) king_bk = seat_look::kQueenTag;
}

void SeatView::ShowMemberCharm(const RoomMember& user) {
  // Returning early leaves charm and crown as they are, so SetUser relies on its Reset to have
  // hidden them. A crowned user with zero charm gets no crown.
  if (user.token.empty() || !IsGenderSeat(kind) || user.charm <= 0) return;
  ShowCharm(user.charm);
  ShowCrownTag(user.match_mark == kCrowned);
}

void SeatView::ShowPublishButton(const SeatContext& ctx) {
  if (!ctx.self_host || !IsOccupied()) return;
  // Once published, the button stays visible but disabled, until Reset clears publish_done.
  publish_enabled = !publish_done;
  publish_visible = true;
}

void SeatView::ShowUnselectedFrame(bool on) {
  select_frame = on ? seat_look::kUnselectFrame : L"";
  if (on) selected = false;
}

void SeatView::SetSelected(bool on) {
  selected = on;
  if (!on) {
    select_frame.clear();
  } else {
    select_frame = kind == seat_kind::kFemale ? seat_look::kSelectFemaleFrame : seat_look::kSelectMaleFrame;
  }
}

// ---- SeatBoard

SeatBoard::SeatBoard() {
  // Seats point back to their board, which holds because a board cannot be copied. Guest seats get
  // their index now, but their kind stays unset until ApplyTemplate.
  host_.board = this;
  host_.SetSeatKind(kHostSeatIndex, seat_kind::kHost, context_);
  for (int i = 0; i < kGuestSeatCount; ++i) {
    guests_[i].board = this;
    guests_[i].index = i;
  }
}

SeatContext SeatBoard::ContextOf(const SeatView& seat) {
  return seat.board ? seat.board->Context() : SeatContext{};
}

SeatContext SeatBoard::Context() const {
  SeatContext ctx = context_;
  // Worked out on each call from the host seat's holder; an empty own token never counts as host.
  ctx.self_host = SelfHost();
  return ctx;
}

SeatView* SeatBoard::Guest(int index) {
  return index >= 0 && index < kGuestSeatCount ? &guests_[index] : nullptr;
}

const SeatView* SeatBoard::Guest(int index) const {
  return index >= 0 && index < kGuestSeatCount ? &guests_[index] : nullptr;
}

SeatView* SeatBoard::GuestByText(std::string_view index_text) {
  const auto index = ReadSeatIndex(index_text);
  return index ? Guest(*index) : nullptr;
}

// Does not store the template. Reset reads it from the context, so SetRoomTemplate belongs before
// this call.
bool SeatBoard::ApplyTemplate(int room_template) {
  if (room_template < 1 || room_template > 4) return false;
  const auto& kinds = kTemplateKinds[room_template - 1];
  const SeatContext ctx = Context();
  for (int i = 0; i < kGuestSeatCount; ++i) {
    // Going from template 1 to 4, seats 4..7 keep kind 5 and their users untouched.
    if (kinds[i] == seat_kind::kUnset) continue;
    SeatView& seat = guests_[i];
    // A seat that is no longer the boss seat loses the boss decoration.
    if (seat.kind == seat_kind::kBoss && kinds[i] != seat_kind::kBoss) seat.boss_bg_visible = false;
    const bool seated = seat.IsOccupied();
    const bool locked = seat.state == seat_state::kLocked;
    // A copy, because SetSeatKind may empty the seat's own record.
    const RoomMember user = seat.member;
    seat.SetSeatKind(i, kinds[i], ctx);
    // A seated user stays shown on the seat's new kind, and a locked seat shows it is locked.
    if (seated) seat.SetUser(user, ctx);
    if (locked) seat.SetLocked(ctx);
  }
  return true;
}

SeatView* SeatBoard::FindByToken(const std::string& token) {
  return const_cast<SeatView*>(std::as_const(*this).FindByToken(token));
}

const SeatView* SeatBoard::FindByToken(const std::string& token) const {
  if (host_.HasUser(token)) return &host_;
  for (const auto& seat : guests_) {
    if (seat.HasUser(token)) return &seat;
  }
  return nullptr;
}

bool SeatBoard::IsOnSeat(const std::string& token) const {
  for (const auto& seat : guests_) {
    if (seat.HasUser(token)) return true;
  }
  return false;
}

SeatView* SeatBoard::FindByUserNumber(unsigned number) {
  if (host_.HasUserNumber(number)) return &host_;
  for (auto& seat : guests_) {
    if (seat.HasUserNumber(number)) return &seat;
  }
  return nullptr;
}

int SeatBoard::PickFreeSeat(const std::string& token, SeatIndexManager& reservations) const {
  // A member already holding a reservation gets no second seat: two quick accepts of one
  // member would otherwise hold two seats for him.
  if (reservations.HasToken(token)) return -1;
  for (const auto& seat : guests_) {
    // The seat stays open until someone is seated, so the reservation alone stops a second call
    // from returning it. With seat 0 occupied and seat 1 reserved, an open seat 2 is picked.
    if (seat.state == seat_state::kOpen && !reservations.HasIndex(seat.index)) {
      reservations.Reserve(seat.index, token);
      return seat.index;
    }
  }
  return -1;
}

int SeatBoard::PickFreeSeatOfKind(const std::string& token, int kind,
                                  SeatIndexManager& reservations) const {
  if (reservations.HasToken(token)) return -1;
  for (const auto& seat : guests_) {
    if (seat.state == seat_state::kOpen && seat.kind == kind &&
        !reservations.HasIndex(seat.index)) {
      reservations.Reserve(seat.index, token);
      return seat.index;
    }
  }
  return -1;
}

void SeatBoard::EnterSelectSection() {
  context_.section = blind_date_section::kSelect;
  const SeatContext ctx = Context();
  for (SeatView& seat : guests_) {
    if (seat.state == seat_state::kOpen) seat.SetLocked(ctx);
  }
  // Picks go to the other gender only.
  const SeatView* own = FindByToken(ctx.my_token);
  // The host and viewers without a seat do not pick, so they get no frames.
  if (!own || own->index == kHostSeatIndex) return;
  const int own_kind = ctx.self_male ? seat_kind::kMale : seat_kind::kFemale;
  for (SeatView& seat : guests_) {
    if (seat.kind == own_kind) seat.ShowUnselectedFrame(true);
  }
}

void SeatBoard::EnterPublishSection() {
  context_.section = blind_date_section::kPublish;
  const SeatContext ctx = Context();
  for (SeatView& seat : guests_) {
    seat.ShowPublishButton(ctx);
    seat.ShowClosedImage();
    seat.ShowUnselectedFrame(false);
  }
}

void SeatBoard::EnterPrepareSection() {
  context_.section = blind_date_section::kPrepare;
  const SeatContext ctx = Context();
  for (SeatView& seat : guests_) {
    // Seated users keep their records only if the context's template is the blind-date one.
    seat.Reset(ctx);
    // Comes before the closed picture below, since unlocking puts the open picture back.
    if (seat.state == seat_state::kLocked) seat.SetUnlocked(ctx);
    if (ctx.self_host || seat.IsOccupied()) continue;
    if ((seat.kind == seat_kind::kMale && !ctx.self_male) || (seat.kind == seat_kind::kFemale && ctx.self_male)) {
      seat.ShowClosedImage();
    }
  }
}

// With template 2, users on seats 0 and 1 are both male and give false; seats 0 and 2 give true.
bool SeatBoard::HasCouple() const {
  bool male = false;
  bool female = false;
  for (const auto& seat : guests_) {
    if (!seat.IsOccupied()) continue;
    male = male || seat.kind == seat_kind::kMale;
    female = female || seat.kind == seat_kind::kFemale;
  }
  return male && female;
}
