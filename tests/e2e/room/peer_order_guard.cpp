/*
 * Carries out the order and guard commands on the room window and its dialogs, and reports the
 * resulting state as JSON. Commands that touch the room window itself act at once. Those that need
 * a dialog or a menu give When a readiness test and an action, and the handler may return before
 * the action has run, so their outcome comes as an emitted event. No window pointer is kept
 * between commands or across a wait: windows are found again by class name, and the menu through
 * the window handles. The state function does not wait and reads what stands at that moment.
 */
#include "e2e/room/peer_order_guard.h"

#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

#include "peer_events.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/controls/rich_edit.h"
#include "ruzerazo/session/take_away_item.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ui/window/windows_manager.h"

namespace room_peer {

namespace {

using Deadline = std::chrono::steady_clock::time_point;

constexpr wchar_t kDispatchForm[] = L"DispatchOrderForm";
constexpr wchar_t kStopForm[] = L"StopDispatchOrderForm";
constexpr wchar_t kBuySeatForm[] = L"BuyRadioSeatForm";
constexpr wchar_t kGuardRankForm[] = L"GuardRankForm";
// The order matters: the number given to "order stop" is an index into this array, so 0 is
// opt_reward and 2 is opt_cancel.
constexpr const wchar_t* kStopReasons[] = {L"opt_reward", L"opt_order", L"opt_cancel"};
// This array and the two below run in parallel, gold, silver, copper, and BuySeat reads all three
// with one index. Keep them in the same order.
constexpr const wchar_t* kBuyButtons[] = {L"btn_buy_gold", L"btn_buy_silver", L"btn_buy_copper"};
constexpr const wchar_t* kSeatPrices[] = {L"lb_price_gold", L"lb_price_silver", L"lb_price_copper"};
constexpr const wchar_t* kSeatTimes[] = {L"lb_time_diff_gold", L"lb_time_diff_silver", L"lb_time_diff_copper"};
constexpr const wchar_t* kMenuItems[] = {L"gold", L"silver", L"copper"};

RuzeRazoForm* OrderWindow() {
  return dynamic_cast<RuzeRazoForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(RuzeRazoForm::kClassName, RuzeRazoForm::kClassName));
}

ui::Window* Dialog(const wchar_t* window_class) {
  return dynamic_cast<ui::Window*>(nim_comp::WindowsManager::GetInstance()->GetWindow(window_class, window_class));
}

// Walks the handles from the back, so with several menus open the one latest in the list is
// returned. Null means no menu is open.
ui::CMenuWnd* OpenMenu() {
  auto handles = ui::GetAllWindowHandles();
  for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
    if (auto* menu = dynamic_cast<ui::CMenuWnd*>(ui::Window::FromHandle(*it))) return menu;
  }
  return nullptr;
}

void OrderGuardError(const std::string& what) {
  Json::Value fields;
  fields["what"] = what;
  Emit("error", fields);
}

Deadline InTenSeconds() { return std::chrono::steady_clock::now() + std::chrono::seconds(10); }

// Runs `act` once `ready` holds, asking again every 20 ms until the deadline (then an error).
void When(std::function<bool()> ready, std::function<void()> act, Deadline until, std::string what) {
  // Readiness is tested before the deadline, so a condition that comes true late still wins over
  // the error. When it already holds, the action runs inside this call, with no timer.
  if (ready()) return act();
  if (std::chrono::steady_clock::now() > until) return OrderGuardError("no " + what);
  // The deadline is handed on unchanged, so retries do not extend the wait. The lambda is mutable
  // because its captures are moved into the next call; in a const lambda they would be copied
  // instead.
  QTimer::singleShot(20, [ready = std::move(ready), act = std::move(act), until, what = std::move(what)]() mutable {
    When(std::move(ready), std::move(act), until, std::move(what));
  });
}

// A null window, a missing control and one that is not a Label all give "", so callers can pass
// the result of Dialog straight in, but cannot tell a missing label from an empty one.
std::string LabelText(ui::Window* window, const wchar_t* name) {
  auto* label = window ? dynamic_cast<ui::Label*>(window->FindControl(name)) : nullptr;
  return label ? label->GetUTF8Text() : "";
}

bool Shown(ui::Window* window, const wchar_t* name) {
  ui::Control* control = window ? window->FindControl(name) : nullptr;
  return control && control->IsVisible();
}

// False means that the window or the control was missing. The callers here do not look at the
// result, so an event sent after a click tells that the click was tried.
bool Click(ui::Window* window, const wchar_t* name) {
  ui::Control* control = window ? window->FindControl(name) : nullptr;
  if (!control) return false;
  control->Activate();
  return true;
}

// Unlike LabelText, this needs a window that is not null. The text "-" clears the field, because a
// price read as one word from the stream could not otherwise be given as empty.
void SetEdit(ui::Window* window, const wchar_t* name, const std::string& text) {
  if (auto* edit = dynamic_cast<ui::RichEdit*>(window->FindControl(name))) edit->SetUTF8Text(text == "-" ? "" : text);
}

// The options of that name in the dialog, in the order shown.
std::vector<ui::Option*> Options(ui::Window* dialog, const wchar_t* box_name, const wchar_t* option_name) {
  std::vector<ui::Option*> options;
  auto* box = dynamic_cast<ui::Box*>(dialog->FindControl(box_name));
  for (size_t i = 0; box && i < box->GetCount(); ++i) {
    // Each entry is a box with its own option under the same name, so the search is made entry by
    // entry. Entries without one are skipped, and the result's indexes count options, not entries.
    auto* item = dynamic_cast<ui::Box*>(box->GetItemAt(i));
    if (auto* option = item ? dynamic_cast<ui::Option*>(item->FindSubControl(option_name)) : nullptr) {
      options.push_back(option);
    }
  }
  return options;
}

// Reads all its arguments before waiting, as the stream belongs to the caller and the action may
// run after this returns; the action captures them by value. For example, "1 0 - 50 come soon"
// gives category 1, gender 0, an empty minimum, a maximum of 50 and the memo "come soon".
void StartOrder(std::istringstream& in) {
  int category = 0, gender = 0;
  std::string min_price, max_price, memo;
  in >> category >> gender >> min_price >> max_price;
  std::getline(in >> std::ws, memo);
  // A dialog with no category options yet counts as not ready, or the action would list and index
  // an empty vector.
  When([] { return Dialog(kDispatchForm) && !Options(Dialog(kDispatchForm), L"category", L"category_opt").empty(); },
       [=] {
         ui::Window* dialog = Dialog(kDispatchForm);
         const std::vector<ui::Option*> categories = Options(dialog, L"category", L"category_opt");
         Json::Value fields;
         Json::Value& listed = fields["categories"] = Json::Value(Json::arrayValue);
         for (ui::Option* option : categories) listed.append(option->GetUTF8Text());
         Emit("order_dialog", fields);
         const std::vector<ui::Option*> genders = Options(dialog, L"gender", L"gender_opt");
         // Checked after order_dialog has gone out, so a bad index still yields the list of
         // categories. The dialog then stays open and is not submitted, whereas a gender out of
         // range just leaves the dialog's own choice.
         if (category < 0 || category >= static_cast<int>(categories.size())) return OrderGuardError("no category");
         categories[category]->Selected(true, true);
         if (gender >= 0 && gender < static_cast<int>(genders.size())) genders[gender]->Selected(true, true);
         SetEdit(dialog, L"min_price", min_price);
         SetEdit(dialog, L"max_price", max_price);
         SetEdit(dialog, L"remark_edit", memo);
         Click(dialog, L"start_dispatch");
       },
       InTenSeconds(), "start dialog");
}

void StopOrder(int reason) {
  When([] { return Dialog(kStopForm) != nullptr; },
       [reason] {
         ui::Window* dialog = Dialog(kStopForm);
         // A reason outside 0 to 2 selects nothing, and the stop button is still clicked with
         // whatever choice the dialog holds.
         if (reason >= 0 && reason < static_cast<int>(std::size(kStopReasons))) {
           if (auto* option = dynamic_cast<ui::Option*>(dialog->FindControl(kStopReasons[reason]))) {
             option->Selected(true, true);
           }
         }
         Click(dialog, L"btn_stop_dispatch");
         Json::Value fields;
         fields["reason"] = reason;
         Emit("order_stop_chosen", fields);
       },
       InTenSeconds(), "stop dialog");
}

TakeAwayItem* AuditionRow(RuzeRazoForm& form, const std::string& token) {
  auto* list = dynamic_cast<ui::ListBox*>(form.FindControl(L"wait_list2"));
  for (size_t i = 0; list && i < list->GetCount(); ++i) {
    auto* row = dynamic_cast<TakeAwayItem*>(list->GetItemAt(i));
    if (row && row->token() == token) return row;
  }
  return nullptr;
}

// Each of the three names gets a key, with "" when the item or its time label is missing, so the
// object has the same shape for any menu.
Json::Value MenuItems(ui::CMenuWnd& menu) {
  Json::Value items(Json::objectValue);
  for (const wchar_t* name : kMenuItems) {
    ui::MenuElement* item = menu.FindMenuItem(name);
    auto* time = item ? dynamic_cast<ui::Label*>(item->FindSubControl(L"timeDiff")) : nullptr;
    items[nbase::WideToUTF8(name)] = time ? time->GetUTF8Text() : "";
  }
  return items;
}

void PickGuardItem(const std::string& item) {
  When([] { return OpenMenu() != nullptr; },
       [item] {
         ui::CMenuWnd* menu = OpenMenu();
         Json::Value fields;
         // The items are read and emitted before one is activated, so the report shows the menu as
         // it was before the choice. It also goes out when the wanted item turns out to be
         // missing.
         fields["items"] = MenuItems(*menu);
         fields["picked"] = item;
         Emit("guard_menu", fields);
         ui::MenuElement* element = menu->FindMenuItem(nbase::UTF8ToWide(item));
         if (!element) return OrderGuardError("no menu item " + item);
         element->Activate();
       },
       InTenSeconds(), "guard menu");
}

void BuySeat(int level, bool twice) {
  // Refused at once, without waiting for the window. This also keeps level - 1 within the button
  // array below.
  if (level < 1 || level > 3) return OrderGuardError("no level " + std::to_string(level));
  // The offers came: each level's price label has its text.
  When([] { return Dialog(kBuySeatForm) && !LabelText(Dialog(kBuySeatForm), kSeatPrices[2]).empty(); },
       [level, twice] {
         ui::Window* dialog = Dialog(kBuySeatForm);
         Json::Value fields;
         for (int i = 0; i < 3; ++i) {
           Json::Value offer;
           offer["price"] = LabelText(dialog, kSeatPrices[i]);
           offer["time_left"] = LabelText(dialog, kSeatTimes[i]);
           auto* button = dynamic_cast<ui::Button*>(dialog->FindControl(kBuyButtons[i]));
           offer["button"] = button ? button->GetUTF8Text() : "";
           fields["offers"].append(offer);
         }
         Emit("guard_buy", fields);
         // Levels count from 1 and the array from 0, so level 2 clicks btn_buy_silver.
         Click(dialog, kBuyButtons[level - 1]);
         // The second click follows directly, with no timer wait in between.
         if (twice) Click(dialog, kBuyButtons[level - 1]);
       },
       InTenSeconds(), "purchase window");
}

}  // namespace

bool HandleOrderGuardCommand(const std::string& command, std::istringstream& in) {
  if (command != "order" && command != "guard") return false;
  RuzeRazoForm* form = OrderWindow();
  if (!form) {
    OrderGuardError("no room window");
    return true;
  }
  std::string action;
  in >> action;
  if (command == "order") {
    if (action == "click") {
      Click(form, L"btn_dispatch_order");
      Emit("order_clicked");
    } else if (action == "start") {
      // Only waits for the dialog and does not open it, so something else must bring it up within
      // ten seconds.
      StartOrder(in);
    } else if (action == "cancel") {
      if (ui::Window* dialog = Dialog(kDispatchForm)) dialog->Close();
      Emit("order_dialog_closed");
    } else if (action == "continue") {
      Click(form, L"btn_continue_dispatch");
      Emit("order_continue_clicked");
    } else if (action == "stop") {
      // With nothing after "stop" the read leaves this 1, which selects opt_order. A word that is
      // not a number stores 0 instead, which selects opt_reward.
      int reason = 1;
      in >> reason;
      StopOrder(reason);
    } else if (action == "take") {
      std::string token;
      in >> token;
      TakeAwayItem* row = AuditionRow(*form, token);
      auto* check = row ? dynamic_cast<ui::CheckBox*>(row->FindSubControl(L"take_away_cb")) : nullptr;
      // The comma operator emits the error and then returns true, since the command was recognised
      // although it failed.
      if (!check) return OrderGuardError("no audition row of " + token), true;
      check->Selected(true, true);
      Json::Value fields;
      fields["token"] = token;
      Emit("order_taken", fields);
    } else {
      OrderGuardError("unknown order action " + action);
    }
    return true;
  }
  if (action == "ask") {
    int seat_type = -2;
    in >> seat_type;
    // Emits no event and does not wait for an answer; "guard pick" is the command that waits for a
    // menu.
    form->RequestMyRadioGuardInfo(seat_type);
  } else if (action == "pick") {
    std::string item;
    in >> item;
    PickGuardItem(item);
  } else if (action == "buy") {
    int level = 0;
    std::string twice;
    in >> level >> twice;
    // Only the exact word "twice" asks for the second click. A missing level stays 0, which
    // BuySeat refuses.
    BuySeat(level, twice == "twice");
  } else if (action == "rank") {
    Click(form, L"btn_guard_rank");
  } else {
    OrderGuardError("unknown guard action " + action);
  }
  return true;
}

void AddOrderGuardState(RuzeRazoForm& form, Json::Value& fields) {
  Json::Value& order = fields["order"];
  order["running"] = form.dispatch_order().running();
  order["order_id"] = form.dispatch_order().order_id();
  auto* button = dynamic_cast<ui::Button*>(form.FindControl(L"btn_dispatch_order"));
  order["button"] = button ? button->GetUTF8Text() : "";
  order["button_enabled"] = button && button->IsEnabled();
  ui::Control* next = form.FindControl(L"btn_continue_dispatch");
  order["continue_enabled"] = next && next->IsEnabled();
  order["box_visible"] = Shown(&form, L"order_detail_box");
  // Naming std::pair in the first entry fixes the list's element type, and the braced entries
  // after it convert to that type.
  for (const auto& [key, name] : {std::pair{"time", L"order_time"}, {"pushed", L"push_god_num"},
                                  {"next", L"lb_next_time"}, {"send_time", L"send_time"}, {"category", L"category"},
                                  {"gender", L"gender"}, {"god", L"god"}, {"price", L"price"}, {"remark", L"remark"}}) {
    order[key] = LabelText(&form, name);
  }
  order["next_visible"] = Shown(&form, L"lb_next_time");
  order["send_time_visible"] = Shown(&form, L"send_time");

  Json::Value& audition = fields["audition"];
  // Both start as arrays, so an empty list is reported as [] and not as null.
  audition["tokens"] = Json::Value(Json::arrayValue);
  audition["taken"] = Json::Value(Json::arrayValue);
  audition["header"] = "";
  auto* list = dynamic_cast<ui::ListBox*>(form.FindControl(L"wait_list2"));
  for (size_t i = 0; list && i < list->GetCount(); ++i) {
    ui::Control* row = list->GetItemAt(i);
    // The list mixes audition rows with a plain label that serves as header, so the type of each
    // entry decides where it goes. With several labels the last one stands.
    if (auto* item = dynamic_cast<TakeAwayItem*>(row)) {
      audition["tokens"].append(item->token());
      if (item->IsChecked()) audition["taken"].append(item->token());
    } else if (auto* header = dynamic_cast<ui::Label*>(row)) {
      audition["header"] = header->GetUTF8Text();
    }
  }

  Json::Value& seats = fields["guard_seats"] = Json::Value(Json::arrayValue);
  for (const GuardSeatRecord& record : form.self_seat()->guard_seats) {
    Json::Value seat;
    seat["seat_type"] = record.seat_type;
    seat["time_diff"] = record.time_diff;
    seats.append(seat);
  }

  Json::Value& rank = fields["guard_rank"];
  ui::Window* rank_form = Dialog(kGuardRankForm);
  // Tells a closed rank window from an open one without rows, as "rows" is an empty array in both
  // cases.
  rank["open"] = rank_form != nullptr;
  rank["rows"] = Json::Value(Json::arrayValue);
  auto* rows = rank_form ? dynamic_cast<ui::ListBox*>(rank_form->FindControl(L"guard_rank_list")) : nullptr;
  for (size_t i = 0; rows && i < rows->GetCount(); ++i) {
    auto* row = dynamic_cast<ui::Box*>(rows->GetItemAt(i));
    if (!row) continue;
    Json::Value entry;
    for (const auto& [key, name] : {std::pair{"number", L"number"}, {"name", L"name"}, {"detail", L"guardDeltail"}}) {
      auto* label = dynamic_cast<ui::Label*>(row->FindSubControl(name));
      entry[key] = label ? label->GetUTF8Text() : "";
    }
    rank["rows"].append(entry);
  }

  Json::Value& dialogs = fields["dialogs"];
  dialogs["dispatch"] = Dialog(kDispatchForm) != nullptr;
  dialogs["stop"] = Dialog(kStopForm) != nullptr;
  dialogs["buy_seat"] = Dialog(kBuySeatForm) != nullptr;
  // The purchase window's offers have come (what "guard buy" waits for).
  dialogs["buy_seat_offers"] = Dialog(kBuySeatForm) && !LabelText(Dialog(kBuySeatForm), kSeatPrices[2]).empty();
  ui::CMenuWnd* menu = OpenMenu();
  dialogs["guard_menu"] = menu != nullptr;
  // The key is added only while a menu is open, so readers should check "guard_menu" under
  // "dialogs" first.
  if (menu) fields["guard_menu"] = MenuItems(*menu);
}

}  // namespace room_peer
