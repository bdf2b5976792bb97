#include "ruzerazo/window/seat_board.h"

#include <cctype>
#include <utility>

#include "common/json/json_read.h"
#include "ruzerazo/session/records/room_member.h"
#include "ruzerazo/session/seat_index_manager.h"

namespace {

// Seat kinds of the guest seats 0..7 per template 1..4; kUnset leaves a seat as it is.
constexpr int K = seat_kind::kUnset;
constexpr std::array<std::array<int, kGuestSeatCount>, 4> kTemplateKinds = {{
    {4, 5, 5, 5, 5, 5, 5, 5},  // 1 dispatch order
    {6, 6, 7, 7, 6, 6, 7, 7},  // 2 blind date
    {0, 0, 0, 0, 0, 0, 0, 4},  // 3 plain room
    {1, 2, 3, 3, K, K, K, K},  // 4 radio room
}};

}  // namespace

std::optional<int> ReadSeatIndex(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  const int index = StringToInt(text);
  if (index < 0 || index >= kGuestSeatCount) return std::nullopt;
  return index;
}

SeatBoard::SeatBoard() {
  host_.index = kHostSeatIndex;
  host_.kind = seat_kind::kHost;
  for (int i = 0; i < kGuestSeatCount; ++i) guests_[i].index = i;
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

bool SeatBoard::ApplyTemplate(int room_template) {
  if (room_template < 1 || room_template > 4) return false;
  const auto& kinds = kTemplateKinds[room_template - 1];
  for (int i = 0; i < kGuestSeatCount; ++i) {
    if (kinds[i] != seat_kind::kUnset) guests_[i].kind = kinds[i];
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

bool SeatBoard::SetUser(SeatView& seat, const RoomMember& member) {
  if (member.token.empty()) return false;
  seat.state = seat_state::kOccupied;
  seat.token = member.token;
  seat.nickname = member.nickname;
  seat.avatar = member.avatar;
  return true;
}

std::string SeatBoard::ClearUser(SeatView& seat) {
  std::string token = std::move(seat.token);
  seat.token.clear();
  seat.nickname.clear();
  seat.avatar.clear();
  seat.self_muted = false;
  seat.selected_index = kNoSelection;
  seat.selected = false;
  if (seat.state == seat_state::kOccupied) seat.state = seat_state::kOpen;
  return token;
}

void SeatBoard::SetLocked(SeatView& seat) {
  ClearUser(seat);
  seat.state = seat_state::kLocked;
}

void SeatBoard::SetUnlocked(SeatView& seat) {
  if (seat.state == seat_state::kLocked) seat.state = seat_state::kOpen;
}

int SeatBoard::PickFreeSeat(const std::string& token, SeatIndexManager& reservations) const {
  for (const auto& seat : guests_) {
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

bool SeatBoard::HasCouple() const {
  bool male = false;
  bool female = false;
  for (const auto& seat : guests_) {
    if (!seat.occupied()) continue;
    male = male || seat.kind == seat_kind::kMale;
    female = female || seat.kind == seat_kind::kFemale;
  }
  return male && female;
}
