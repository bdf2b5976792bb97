/*
 * Turns queued gift events into drawing steps. TakeNext compares the front event with the one
 * shown, makes it the current one, and reports either a full rebuild or a change of digits; Hidden
 * clears the giver so that the next event rebuilds.
 */
#include "ruzerazo/window/gift_banner_state.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>

int GiftBannerState::LeadingInt(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Capping at each digit keeps long input from overflowing. The cap is one above INT_MAX so
    // that "-2147483648" stays exact, while "2147483648" becomes INT_MAX.
    value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (negative) return static_cast<int>(std::max<long long>(-value, INT_MIN));
  return static_cast<int>(std::min<long long>(value, INT_MAX));
}

bool GiftBannerState::TakeNext(Step* step) {
  if (queue_.empty()) return false;
  const DaShangInfo gift = queue_.front();
  queue_.pop_front();
  // An empty giver never continues a run: the banner hid, or the event names nobody.
  const bool same = !current_.boss_token.empty() && gift.boss_token == current_.boss_token &&
                    gift.user_token == current_.user_token && gift.gift_id == current_.gift_id;
  current_ = gift;
  combo_ = LeadingInt(gift.count);
  *step = Step{};
  step->rebuild = !same;
  if (step->rebuild) {
    const int amount = LeadingInt(gift.amount);
    step->amount_shown = amount > 1;
    if (step->amount_shown) step->amount_text = "x" + gift.amount;
  }
  if (combo_ > 0) {
    // A combo of 123 fills three slots and leaves two '\0'. The cap keeps the text within the five
    // slots, while combo_ keeps the full number.
    const std::string text = std::to_string(std::min(combo_, kMostCombo));
    step->digits_changed = true;
    for (std::size_t slot = 0; slot < text.size(); ++slot) step->digits[slot] = text[slot];
  } else if (step->rebuild) {
    // A new banner without a count must not show the old banner's digits.
    step->digits_changed = true;
  }
  return true;
}
