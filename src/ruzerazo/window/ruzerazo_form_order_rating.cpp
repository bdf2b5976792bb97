// The room window's part in rating an order: a boss leaving the boss seat of a dispatch room is
// asked for his rating of the order he took, named by the room's last order message (or, in the
// host's own window, by his own order). With no order known nothing opens: a rating without an
// order id would reach the service as nobody's.
#include "app/log/log.h"
#include "ruzerazo/window/room_dialogs.h"
#include "ruzerazo/window/ruzerazo_form.h"

namespace {
constexpr wchar_t kLogNoOrderToRate[] = L"ShowScoreOrderForm: no order known in room {0}, nothing to rate";
constexpr wchar_t kLogNoRatingDialog[] = L"ShowScoreOrderForm: no room dialogs registered";
}  // namespace

void RuzeRazoForm::ShowScoreOrderForm() {
  const std::string order_id = order_rating_.OrderToRate(order_.order_id());
  if (order_id.empty()) {
    QLOG_APP(kLogNoOrderToRate) << room_info_.room_id;
    return;
  }
  auto dialogs = GetRoomDialogs();
  if (!dialogs) {
    QLOG_APP(kLogNoRatingDialog);
    return;
  }
  dialogs->ShowScoreOrder(GetHWND(), room_info_.room_id, order_id);
}
