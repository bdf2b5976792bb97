// Radio guard seats in the room window: the own guard seats for the user on the host seat, the
// menu of the three levels with the time left, a speak request for a level held or the purchase
// window for one not held, and the host's guard ranking.
#include <string>
#include <vector>

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "api/toast.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "common/json/json_read.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/menu.h"
#include "ruzerazo/window/room_dialogs.h"
#include "ruzerazo/window/room_order_texts.h"
#include "ruzerazo/window/ruzerazo_form.h"

namespace guard_texts = room_order_texts;

// Needs a host, because the ranking asked for is that of the host's token; with the host seat
// empty it ends in a tip. GetRoomDialogs may also give nothing, and then the request leaves only a
// log line.
void RuzeRazoForm::ShowGuardRank() {
  const std::string host = GetHostToken();
  if (host.empty()) {
    PostTip(guard_texts::kNoGuard);
    return;
  }
  if (auto dialogs = GetRoomDialogs()) {
    dialogs->ShowGuardRank(GetHWND(), host);
  } else {
    QLOG_APP(guard_texts::kLogNoDialogs) << L"ShowGuardRank";
  }
}

// seat_type is either kGuardMenuRequest, which opens the menu of levels, or one level, which goes
// straight on to speaking or buying. The host is remembered when the request goes out, so that the
// answer can be matched against whoever holds the seat later.
void RuzeRazoForm::RequestMyRadioGuardInfo(int seat_type) {
  const std::string host = GetHostToken();
  if (host.empty()) {
    PostToast(guard_texts::kNoHostNoSeat);
    return;
  }
  if (wait_lists_.Contains(my_token_)) return;  // already queued
  api::GetMyRadioGuardInfo(host, ToWeakCallback([this, host, seat_type](bool ok, int code, const std::string& reply) {
    QLOG_APP(guard_texts::kLogGuardInfo) << ok << code << MaskSecretsInReply(reply);
    Json::Value result;
    std::string mcode, msg;
    if (!ParseReply(ok, reply, result, true, mcode, msg)) return;
    std::vector<GuardSeatRecord> records;
    for (const Json::Value& element : JsonElements(result)) records.emplace_back(element);
    // The records are captured by value, since the vector is a local of the reply callback and is
    // gone once the task runs.
    PostTask(kThreadUI, ToWeakCallback([this, host, seat_type, records] {
               // Seats bought for a host who left the seat meanwhile are no seats of the one there now.
               if (host != GetHostToken() || !self_seat_.ApplyGuardSeats(host, records)) {
                 // Also reached when ApplyGuardSeats refuses the records of an unchanged host;
                 // neither menu nor purchase window follows then.
                 QLOG_APP(guard_texts::kLogGuardDropped);
                 return;
               }
               if (seat_type == guard_texts::kGuardMenuRequest) {
                 ShowGuardSeatMenu(self_seat_.guard_seats);
               } else {
                 SpeakOnGuardSeatOrBuy(seat_type);
               }
             }));
  }));
}

void RuzeRazoForm::ShowGuardSeatMenu(const std::vector<GuardSeatRecord>& records) {
  auto* menu = new ui::CMenuWnd(GetHWND());
  if (!menu->Init(guard_texts::kGuardMenuSkin, ui::GetCursorPos())) return;
  const wchar_t* const items[] = {guard_texts::kGuardGoldItem, guard_texts::kGuardSilverItem,
                                  guard_texts::kGuardCopperItem};
  for (const GuardSeatRecord& record : records) {
    // The level becomes an index into items, so others are skipped here: kGoldGuard gives index 0,
    // the next level 1. The names in items must keep the order of the seat_kind values.
    if (record.seat_type < seat_kind::kGoldGuard || record.seat_type > seat_kind::kBronzeGuard) continue;
    ui::MenuElement* item = menu->FindMenuItem(items[record.seat_type - seat_kind::kGoldGuard]);
    auto* label = item ? dynamic_cast<ui::Label*>(item->FindSubControl(guard_texts::kTimeDiffLabel)) : nullptr;
    if (label) {
      label->SetText(guard_texts::kTimeLeftPrefix + nbase::UTF8ToWide(record.time_diff) + guard_texts::kTimeLeftSuffix);
    }
  }
  // The handler goes on all three levels, not just those with a record, so a level not held can be
  // chosen too.
  for (const wchar_t* name : items) {
    if (ui::MenuElement* item = menu->FindMenuItem(name)) {
      item->AttachSelect(ToWeakCallback([this](ui::EventArgs* args) { return OnMenuCommand(args); }));
    }
  }
  menu->Show();
}

// Looks in self_seat_, which ApplyGuardSeats has just brought up to date, so it belongs after a
// reply and not before the request.
void RuzeRazoForm::SpeakOnGuardSeatOrBuy(int seat_type) {
  if (self_seat_.FindGuardSeat(seat_type)) {
    SendSpeakRequestForSeatType(seat_type);
  } else {
    ShowBuyRadioSeatForm();
  }
}

void RuzeRazoForm::ShowBuyRadioSeatForm() {
  if (auto dialogs = GetRoomDialogs()) {
    // The dialog gets the address of the window's own seat, not a copy, so that pointer is good
    // only as long as this window exists.
    dialogs->ShowBuyRadioSeat(GetHWND(), &self_seat_);
  } else {
    QLOG_APP(guard_texts::kLogNoDialogs) << L"ShowBuyRadioSeatForm";
  }
}
