/*
 * Turns a room template number into plain values through three separate switches that share no
 * state: the seat layout, the wait-list tabs and the seat type of a speak request. Their fallbacks
 * differ: an unknown number gives no layout at all, while its tabs and seat type are those of the
 * plain room. A new template therefore needs its own case wherever these fallbacks do not fit it.
 */
#include "ruzerazo/window/room_template_table.h"

#include "ruzerazo/window/seat_board.h"

namespace {

using Apply = TemplateWaitTab::Apply;
namespace kind = seat_kind;

constexpr wchar_t kPlayBackground[] = L"bg_play.jpg";
constexpr wchar_t kBlindDateBackground[] = L"bg_xiangqin.jpg";
constexpr wchar_t kRadioBackground[] = L"bg_radio.jpg";
constexpr wchar_t kPlayListColour[] = L"room_list_bk";
constexpr wchar_t kBlindDateListColour[] = L"room_list_bk_blind_date";
constexpr wchar_t kRadioListColour[] = L"room_list_bk_radio";

}  // namespace

// Each case starts from the struct's defaults (popularity label and second row shown, guard
// controls hidden) and writes only what differs. Background and list colour default to empty
// strings, so a new case has to set both.
std::optional<TemplateSeatLayout> RoomTemplateTable::SeatLayout(int room_template) {
  TemplateSeatLayout layout;
  switch (room_template) {
    case room_template::kDispatchOrder:
      layout.background = kPlayBackground;
      layout.message_list_colour = kPlayListColour;
      layout.kinds = {kind::kBoss,       kind::kOrderGuest, kind::kOrderGuest, kind::kOrderGuest,
                      kind::kOrderGuest, kind::kOrderGuest, kind::kOrderGuest, kind::kOrderGuest};
      layout.money_shown = false;
      return layout;
    case room_template::kBlindDate:
      layout.background = kBlindDateBackground;
      layout.message_list_colour = kBlindDateListColour;
      // Entries 0, 1, 4 and 5 are male, 2, 3, 6 and 7 female. RoundCharms shows charm and crowns
      // on these two kinds only.
      layout.kinds = {kind::kMale, kind::kMale, kind::kFemale, kind::kFemale,
                      kind::kMale, kind::kMale, kind::kFemale, kind::kFemale};
      return layout;
    case room_template::kPlain:
      layout.background = kPlayBackground;
      layout.message_list_colour = kPlayListColour;
      layout.kinds = {kind::kPlain, kind::kPlain, kind::kPlain, kind::kPlain,
                      kind::kPlain, kind::kPlain, kind::kPlain, kind::kBoss};
      return layout;
    case room_template::kRadio:
      // Only the four guard seats change; the second row is hidden.
      layout.background = kRadioBackground;
      layout.message_list_colour = kRadioListColour;
      layout.kinds = {kind::kGoldGuard, kind::kSilverGuard, kind::kBronzeGuard, kind::kBronzeGuard,
                      std::nullopt,     std::nullopt,       std::nullopt,       std::nullopt};
      layout.guard_controls_shown = true;
      layout.second_row_shown = false;
      return layout;
    default:
      return std::nullopt;
  }
}

TemplateWaitTabs RoomTemplateTable::WaitTabs(int room_template) {
  switch (room_template) {
    // The second and third tab both carry "5", so in this room a seat type does not identify a
    // single tab.
    case room_template::kDispatchOrder:
      // The third list carries the audition records, whose own code shows or hides it.
      return {{{Apply::kShown, L"老板列表", "4"},
               {Apply::kShown, L"大神列表", "5"},
               {Apply::kTextOnly, L"试音记录", "5"}}};
    case room_template::kBlindDate:
      // The empty third element keeps Apply::kUntouched, which marks its blank title and seat type
      // as nothing to apply.
      return {{{Apply::kShown, L"男神列表", "6"}, {Apply::kShown, L"女神列表", "7"}, {}}};
    case room_template::kRadio:
      return {{{Apply::kShown, L"黄金守护", "1"},
               {Apply::kShown, L"白银守护", "2"},
               {Apply::kShown, L"青铜守护", "3"}}};
    default:
      return {{{Apply::kShown, L"用户列表", "0"}, {}, {}}};
  }
}

// `male` decides only in the blind-date room; the other templates give the same answer for either
// value.
int RoomTemplateTable::RequestSeatType(int room_template, bool male) {
  switch (room_template) {
    case room_template::kDispatchOrder:
      return kind::kBoss;
    case room_template::kBlindDate:
      return male ? kind::kMale : kind::kFemale;
    case room_template::kRadio:
      return kind::kOrderGuest;
    default:
      return kind::kPlain;
  }
}
