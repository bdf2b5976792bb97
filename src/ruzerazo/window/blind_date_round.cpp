#include "ruzerazo/window/blind_date_round.h"

#include <cstdio>

namespace blind_date {

namespace {

// The bar is a progress line: em-dash runs for the part already passed, hyphens for the rest.
constexpr wchar_t kRunA[] = L"———————";
constexpr wchar_t kRunB[] = L"——-----";
constexpr wchar_t kRunC[] = L"-----——";
constexpr wchar_t kRunD[] = L"----------";
constexpr wchar_t kRunE[] = L"-----------------";
constexpr wchar_t kPrepare[] = L"准备环节";
constexpr wchar_t kSelect[] = L"心动选择";
constexpr wchar_t kPublish[] = L"公布心动";
constexpr wchar_t kReached[] = L"pink_gender";
constexpr wchar_t kAhead[] = L"section_unselect";

// Heart boxes sit this far into a seat widget and are this big.
constexpr int kHeartLeft = 29;
constexpr int kHeartTop = 14;
constexpr int kHeartSize = 60;

// A decimal number of digits only, at most nine of them; nullopt for anything else.
std::optional<int> WholeNumber(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

void SelectCountdown::Start(const std::string& surplus_time) {
  seconds_ = kSelectSeconds;
  if (!skip_surplus_) {
    const auto given = WholeNumber(surplus_time);
    if (given && *given >= 1 && *given < kSelectSeconds) seconds_ = *given;
  }
  skip_surplus_ = false;
}

bool SelectCountdown::Tick() {
  if (seconds_ > 0) --seconds_;
  return seconds_ > 0;
}

std::wstring CountdownText(int seconds) {
  if (seconds < 0) seconds = 0;
  wchar_t text[32];
  std::swprintf(text, 32, L"%02d:%02d", seconds / 60, seconds % 60);
  return text;
}

std::optional<SectionBar> SectionBarFor(int section) {
  SectionBar bar;
  switch (section) {
    case 0:
      bar.first = {true, std::wstring(kRunA) + kPrepare, kReached};
      bar.second = {true, std::wstring(kRunD) + kSelect, kAhead};
      bar.third = {true, std::wstring(kRunD) + kPublish + kRunE, kAhead};
      return bar;
    case 1:
      bar.second = {true, std::wstring(kRunB) + kSelect, kReached};
      return bar;
    case 2:
      bar.second = {true, std::wstring(kRunB) + kSelect, kReached};
      bar.third = {true, std::wstring(kRunC) + kPublish + kRunA, kReached};
      return bar;
    default:
      return std::nullopt;
  }
}

Rect HeartTargetAt(int left, int top) {
  return {left + kHeartLeft, top + kHeartTop, left + kHeartLeft + kHeartSize,
          top + kHeartTop + kHeartSize};
}

}  // namespace blind_date
