// BuyRadioSeatForm: buy or renew the gold, silver or bronze guard seat of the current host: per
// level the offer of the seat configuration, the time left of a seat held, and a button. The held
// seats are copied from the room window's record when the window is made (the room window may
// go first). One purchase at a time: a click while one runs buys nothing more (two quick clicks
// would pay twice); a failed one may be tried again. A purchase the service accepts says so and
// closes the window. A new window each time. UI thread only; replies are brought to it, bound
// weakly.
#pragma once

#include <string>
#include <vector>

#include <json/value.h>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "ruzerazo/window/own_seat_state.h"
#include "ui/window/window_ex.h"

struct SeatConfig {
  std::string id;
  std::string name;
  std::string seatPrice;
  std::string seatType;
  std::string timeSpan;
};
// The offers of a configuration reply's "result" (an array or an object; else none).
std::vector<SeatConfig> ReadSeatConfigs(const Json::Value& result);
// "520/30天"; an offer of a level outside 1 to 3 gives no text.
std::wstring SeatPriceText(const SeatConfig& config);

class BuyRadioSeatForm : public nim_comp::WindowEx {
 public:
  static void ShowForm(ui::WindowHandle parent, const OwnSeatState* my_seats);

  explicit BuyRadioSeatForm(const OwnSeatState* my_seats) : my_seats_(my_seats ? *my_seats : OwnSeatState{}) {}

  std::wstring GetWindowClassName() const override;
  std::wstring GetWindowId() const override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;

  void ShowPrices(const std::vector<SeatConfig>& configs);

 private:
  bool OnClick(ui::EventArgs* args);
  void RequestSeatConfig();
  void BuySeat(int level);

  const OwnSeatState my_seats_;
  bool buying_ = false;
  ui::Label* price_labels_[3] = {};
};
