/*
 * Offers three seat levels for sale. Opening the window labels the buttons by the seats already
 * held, then asks for prices; a click turns a button's index into a level, and a successful
 * purchase closes the window. Replies are parsed in their callbacks and the outcome is posted,
 * weakly bound, to the UI thread, where the controls and buying_ are touched.
 */
#include "ruzerazo/dialogs/buy_radio_seat_form.h"

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "api/toast.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "common/json/json_read.h"
#include "platform/base/string_util.h"
#include "ruzerazo/dialogs/dialog_names.h"
#include "ruzerazo/dialogs/order_dialog_names.h"
#include "ruzerazo/session/ruzerazo_manager.h"

namespace seat_names = order_dialog_names;

std::vector<SeatConfig> ReadSeatConfigs(const Json::Value& result) {
  std::vector<SeatConfig> configs;
  for (const Json::Value& element : JsonElements(result)) {
    // Filled by position, so the order here has to follow the order of the members in SeatConfig.
    configs.push_back({JsonString(element, "id"), JsonString(element, "name"), JsonString(element, "seatPrice"),
                       JsonString(element, "seatType"), JsonString(element, "timeSpan")});
  }
  return configs;
}

// Empty for a level outside 1 to 3, which ShowPrices relies on before it uses the level as an
// index. Price "100" and span "30" at level "2" give "100/30" followed by kDays.
std::wstring SeatPriceText(const SeatConfig& config) {
  const int level = StringToInt(config.seatType);
  if (level < 1 || level > 3) return {};
  return nbase::UTF8ToWide(config.seatPrice) + L"/" + nbase::UTF8ToWide(config.timeSpan) + seat_names::kDays;
}

void BuyRadioSeatForm::ShowForm(ui::WindowHandle parent, const OwnSeatState* my_seats) {
  auto* form = new BuyRadioSeatForm(my_seats);
  if (!form->Create(parent, seat_names::kBuySeatClass, seat_names::kDialogStyle, 0, true, {})) return;
  form->CenterWindow();
  form->ShowWindowCmd(ui::SW_SHOWNORMAL);
}

std::wstring BuyRadioSeatForm::GetWindowClassName() const { return seat_names::kBuySeatClass; }
std::wstring BuyRadioSeatForm::GetWindowId() const { return seat_names::kBuySeatClass; }
std::wstring BuyRadioSeatForm::GetSkinFolder() { return dialog_names::kSkinFolder; }
std::wstring BuyRadioSeatForm::GetSkinFile() { return seat_names::kBuySeatSkin; }

void BuyRadioSeatForm::InitWindow() {
  // One handler on the root receives the clicks bubbling up from the controls, so OnClick has to
  // tell the buttons apart by name.
  GetRoot()->AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* e) { return OnClick(e); }));
  for (int i = 0; i < 3; ++i) {
    price_labels_[i] = dynamic_cast<ui::Label*>(FindControl(seat_names::kPriceLabels[i]));
    // Levels count from 1 and the arrays from 0: index 0 is level 1.
    const GuardSeatRecord* held = my_seats_.FindGuardSeat(i + 1);
    if (held) {
      if (auto* label = dynamic_cast<ui::Label*>(FindControl(seat_names::kTimeDiffLabels[i]))) {
        label->SetText(seat_names::kTimeLeftPrefix + nbase::UTF8ToWide(held->time_diff) + seat_names::kTimeLeftSuffix);
      }
    }
    if (auto* button = dynamic_cast<ui::Button*>(FindControl(seat_names::kBuyButtons[i]))) {
      button->SetText(held ? seat_names::kRenew : seat_names::kOpenNow);
    }
  }
  RequestSeatConfig();
}

void BuyRadioSeatForm::RequestSeatConfig() {
  api::GetRadioSeatConfig(ToWeakCallback([this](bool ok, int code, const std::string& reply) {
    QLOG_APP(seat_names::kLogSeatConfig) << ok << code << MaskSecretsInReply(reply);
    Json::Value result;
    std::string mcode, msg;
    if (!ParseReply(ok, reply, result, true, mcode, msg)) return;
    // Any other kind of result leaves the price labels as the skin set them.
    if (!result.isArray() && !result.isObject()) return;
    PostTask(kThreadUI, ToWeakCallback([this, configs = ReadSeatConfigs(result)] { ShowPrices(configs); }));
  }));
}

void BuyRadioSeatForm::ShowPrices(const std::vector<SeatConfig>& configs) {
  for (const SeatConfig& config : configs) {
    const std::wstring text = SeatPriceText(config);
    if (text.empty()) continue;
    // Level "3" goes to index 2; the empty-text test above has already dropped levels that would
    // fall outside the array. If two entries share a level, the later one stays.
    if (ui::Label* label = price_labels_[StringToInt(config.seatType) - 1]) label->SetText(text);
  }
}

bool BuyRadioSeatForm::OnClick(ui::EventArgs* args) {
  if (!args || !args->pSender) return true;
  for (int i = 0; i < 3; ++i) {
    if (args->pSender->GetName() == seat_names::kBuyButtons[i]) BuySeat(i + 1);
  }
  return true;
}

void BuyRadioSeatForm::BuySeat(int level) {
  // Keeps a second click from ordering again while a purchase is under way. The flag is set before
  // the request and cleared only on a failure, since success closes the window.
  if (buying_) return;
  buying_ = true;
  const RoomInfo room = RuzeRazoManager::GetInstance()->GetRoomInfo();
  api::BuyRadioSeat(room.room_id, std::to_string(level), RuzeRazoManager::GetInstance()->GetHostToken(),
                    ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                      QLOG_APP(seat_names::kLogBuySeat) << ok << code << MaskSecretsInReply(reply);
                      Json::Value result;
                      std::string mcode, msg;
                      if (!ParseReply(ok, reply, result, true, mcode, msg)) {
                        // Posted and not set here, so that the flag is changed on the thread where
                        // BuySeat reads it.
                        PostTask(kThreadUI, ToWeakCallback([this] { buying_ = false; }));
                        return;
                      }
                      PostTask(kThreadUI, ToWeakCallback([this] {
                                 PostToast(seat_names::kBought);
                                 Close(seat_names::kCloseCode);
                               }));
                    }));
}
