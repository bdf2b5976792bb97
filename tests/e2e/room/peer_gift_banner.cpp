/*
 * Reads the gift banner's controls into a JSON object and keeps a bounded history of its changes.
 * NoteBanner takes a reading, compares it with the last one kept and stores it with its time only
 * when they differ. BannerHistory copies the entries out, adding the time to each copy. Both work
 * on one static vector.
 */
#include "e2e/room/peer_gift_banner.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/string_util.h"
#include "platform/ui/controls/label.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/widgets/ui_dashang_view.h"

namespace room_peer {

namespace {

constexpr std::size_t kBannerHistory = 200;

// Touched on the UI thread only.
std::vector<std::pair<Json::Value, std::int64_t>>& History() {
  static std::vector<std::pair<Json::Value, std::int64_t>> history;  // and when, in ms
  return history;
}

}  // namespace

Json::Value BannerState(RuzeRazoForm& form) {
  Json::Value banner(Json::objectValue);
  auto* view = dynamic_cast<UiDashangView*>(form.FindControl(L"giftview"));
  banner["present"] = view != nullptr;
  // Without the view the object holds "present" alone, so readers must check it before they use
  // the other keys.
  if (!view) return banner;
  auto find = [view](const wchar_t* name) { return view->FindSubControl(name); };
  const ui::Control* box = find(L"gift_box");
  banner["visible"] = box && box->IsVisible();
  for (const auto& [key, name] : {std::pair{"sender", L"sender"}, std::pair{"receiver", L"receiver"},
                                  std::pair{"amount", L"gift_amount"}}) {
    auto* label = dynamic_cast<ui::Label*>(find(name));
    banner[key] = label ? label->GetUTF8Text() : "";
  }
  const ui::Control* amount_box = find(L"gift_amount_box");
  banner["amount_visible"] = amount_box && amount_box->IsVisible();
  const ui::Control* sign = find(L"ctr_x");
  banner["sign"] = sign ? nbase::WideToUTF8(sign->GetBkImage()) : "";
  Json::Value digits(Json::arrayValue);
  // Slots count from 1 but the array from 0: digits[0] is the picture of ctr_1. A missing slot
  // still adds "", which keeps the later positions right.
  for (int slot = 1; slot <= GiftBannerState::kDigitSlots; ++slot) {
    const ui::Control* digit = find((L"ctr_" + std::to_wstring(slot)).c_str());
    digits.append(digit ? nbase::WideToUTF8(digit->GetBkImage()) : "");
  }
  banner["digits"] = digits;
  banner["gift_id"] = view->state().current().gift_id;
  return banner;
}

void NoteBanner(RuzeRazoForm& form) {
  auto& history = History();
  Json::Value banner = BannerState(form);
  // Only the last entry is compared, so a banner that goes and comes back is noted again. The time
  // is kept beside the banner, as inside it it would make unchanged readings differ.
  if (!history.empty() && history.back().first == banner) return;
  // At 200 entries the oldest is dropped first, so a long run loses its earliest banners.
  if (history.size() >= kBannerHistory) history.erase(history.begin());
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  history.emplace_back(std::move(banner),
                       std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

Json::Value BannerHistory() {
  Json::Value history(Json::arrayValue);
  for (const auto& [banner, at_ms] : History()) {
    Json::Value drawn = banner;
    drawn["at_ms"] = static_cast<Json::Int64>(at_ms);
    history.append(drawn);
  }
  return history;
}

}  // namespace room_peer
