// What each room template looks like: the background, the kind of every guest seat, the
// controls it shows or hides, and the three wait-list tabs with the seat type of their
// requests. Plain data, no UI: the window applies it to its controls.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "ruzerazo/window/room_template_numbers.h"


constexpr int kTemplateSeatCount = 8;
constexpr int kTemplateTabCount = 3;

// The seat layout of a template. An empty kind leaves that seat as it is.
struct TemplateSeatLayout {
  const wchar_t* background = L"";
  // The message lists' opaque colour (a skin colour name): what the panel shows over the
  // background, so that a list moves its painted rows when they scroll.
  const wchar_t* message_list_colour = L"";
  std::array<std::optional<int>, kTemplateSeatCount> kinds{};
  bool money_shown = true;         // the popularity label
  bool guard_controls_shown = false;  // "seat_name" and "btn_guard_rank"
  bool second_row_shown = true;    // "hb_second_seat"
};

// One wait-list tab of a template.
struct TemplateWaitTab {
  enum class Apply {
    kUntouched,  // the template does not name this list
    kShown,      // title and seat type set, option shown
    kTextOnly,   // title and seat type set, the option's visibility left alone
  };
  Apply apply = Apply::kUntouched;
  const wchar_t* title = L"";
  const char* seat_type = "";
};

using TemplateWaitTabs = std::array<TemplateWaitTab, kTemplateTabCount>;

class RoomTemplateTable {
 public:
  // Nothing for a template outside 1..4: background and seats stay as they are.
  static std::optional<TemplateSeatLayout> SeatLayout(int room_template);
  // Any template other than 1, 2 and 4 sets the first list only, as the plain room.
  static TemplateWaitTabs WaitTabs(int room_template);
  // Whether the template shows the blind-date section bar.
  static bool ShowsSections(int room_template) { return room_template == room_template::kBlindDate; }
  // The seat type a speak request asks for; `male`: the own account's gender is "1".
  static int RequestSeatType(int room_template, bool male);
};
