// room_peer's dispatch-order and guard-seat side: the window's order buttons and dialogs, its
// audition list, the radio guard-seat menu, purchase and ranking, and what "state" reports of
// them.
#pragma once

#include <json/value.h>

#include <sstream>
#include <string>

class RuzeRazoForm;

namespace room_peer {

// Runs one of the commands below; false when `command` is none of them. The dialogs and the
// menu are waited for (10 s at most; else an "error").
//   order click          the window's "btn_dispatch_order" clicked (the host-only toast, the
//                        start dialog, or the stop dialog while an order runs) -> order_clicked
//   order start CAT GENDER MIN MAX [MEMO...]   in the start dialog: the CATth category (from 0),
//                        gender 0 all, 1 male, 2 female, the prices
//                        ("-" leaves one empty), then "start_dispatch"
//                        -> order_dialog (categories, as the dialog lists them, "更多品类 >" last)
//   order cancel         the start dialog's close button                       -> order_dialog_closed
//   order continue       "btn_continue_dispatch" clicked                       -> order_continue_clicked
//   order stop N         in the stop dialog the Nth reason (0 reward, 1 order, 2 cancel), then
//                        "btn_stop_dispatch"                                    -> order_stop_chosen
//   order take TOKEN     the check box of TOKEN's audition row ticked           -> order_taken
//   guard ask N          the window asks for its guard seats (-2: the menu; 1 to 3 that level)
//   guard pick ITEM      in the guard menu, "gold", "silver" or "copper"       -> guard_menu (items)
//   guard buy LEVEL [twice]   in the purchase window, once its prices came, the button of
//                        level 1 to 3 (twice: clicked twice in a row)          -> guard_buy (offers)
//   guard rank           the window's "btn_guard_rank" clicked
bool HandleOrderGuardCommand(const std::string& command, std::istringstream& in);

// Adds "order" (the order box as drawn: "running", "button", "button_enabled",
// "continue_enabled", "box_visible", "time", "pushed", "next", "next_visible", "send_time",
// "send_time_visible", "category", "gender", "god", "price", "remark", and "order_id"),
// "audition" {"header", "tokens"}, "guard_seats" ([{"seat_type", "time_diff"}] the window holds),
// "guard_rank" {"open", "rows": [{"number", "name"}]}, and "dialogs" (which order and guard
// windows are open) to the state fields.
void AddOrderGuardState(RuzeRazoForm& form, Json::Value& fields);

}  // namespace room_peer
