// The blind-date round as plain state: the select section's countdown, the section bar's texts
// and colours, and where a heart starts or lands on a seat. The room window shows them.
#pragma once

#include <optional>
#include <string>

namespace blind_date {

// The select section lasts this long unless the room state says less is left.
constexpr int kSelectSeconds = 300;

// The countdown of the select section, one tick a second.
class SelectCountdown {
 public:
  // The select section begins (or a room state says again that it runs): 300 s, or the room
  // state's "surplusTime" when it is a whole number of 1..299, unless a prepare section came
  // just before (the select section that follows one is a fresh one of the full time). Junk
  // counts as no time given.
  void Start(const std::string& surplus_time);
  // The prepare section: later select sections start at the full time.
  void EnterPrepare() { skip_surplus_ = true; }
  // One second passed; false once it reached 0 (the tick task then stops).
  bool Tick();
  int seconds() const { return seconds_; }

 private:
  int seconds_ = 0;
  bool skip_surplus_ = false;
};

// "%02d:%02d" of minutes and seconds.
std::wstring CountdownText(int seconds);

// One label of the section bar: its new text and colour name, or unchanged.
struct SectionLabel {
  bool changed = false;
  std::wstring text;
  std::wstring color;
};
struct SectionBar {
  SectionLabel first, second, third;
};
// The bar for a section (0 prepare, 1 select, 2 publish); nullopt for any other value.
std::optional<SectionBar> SectionBarFor(int section);

// A rectangle in window client coordinates.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Rect&) const = default;
};
// The 60 x 60 box inside a seat whose widget has its top-left corner at (left, top).
Rect HeartTargetAt(int left, int top);

}  // namespace blind_date
