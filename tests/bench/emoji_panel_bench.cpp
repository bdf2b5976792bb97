// The room's emoji panel, in the real room window on the offscreen (or any) Qt platform: the
// time from the face button's selection to the panel laid out and painted, for its first show
// (the panel made, its tiles built) and for the later ones (the panel kept hidden, shown again),
// with a catalogue of 300 emoji; baseline in the same run: a catalogue of 10.
// Prints each run's figures, then the medians:
//   QT_QPA_PLATFORM=offscreen build/bin/emoji_panel_bench [--runs 5]
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "login/context/app_context.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/internal/qt_bridge.h"
#include "ruzerazo/window/emoji_form.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/show_ruzerazo_form.h"
#include "bench_room_env.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kShowsAfterFirst = 20;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

EmojiForm* Panel() {
  return dynamic_cast<EmojiForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(EmojiForm::kClassName, EmojiForm::kClassName));
}

std::vector<RoomEmoji> Catalogue(int count) {
  std::vector<RoomEmoji> list;
  for (int i = 1; i <= count; ++i) {
    RoomEmoji emoji;
    emoji.id = std::to_string(i);
    emoji.name = "表情" + std::to_string(i);
    emoji.need_unlock = i % 3 == 0 ? "1" : "0";
    emoji.emojiPrice = i % 7 == 0 ? "10" : "";
    emoji.timeSpan = "7";
    list.push_back(emoji);
  }
  return list;
}

// The face button selected, then the panel laid out and painted (a grab paints every widget).
double ShowOnce(RuzeRazoForm* form, ui::Option* face) {
  face->Selected(false, false);
  const Clock::time_point start = Clock::now();
  face->Selected(true, true);
  EmojiForm* panel = Panel();
  if (!panel) return -1;
  panel->ArrangeNow();
  ui::internal::WindowClientWidget(panel)->grab();
  const double ms = Ms(Clock::now() - start);
  (void)form;
  return ms;
}

struct Figures {
  double first = 0;
  double later = 0;  // the median of the later shows
  double later_worst = 0;
};

Figures Measure(RuzeRazoForm* form, ui::Option* face, int count) {
  AppContext::GetInstance()->SetEmojiList(Catalogue(count));
  Figures f;
  f.first = ShowOnce(form, face);
  std::vector<double> later;
  for (int i = 0; i < kShowsAfterFirst; ++i) {
    if (EmojiForm* panel = Panel()) panel->ShowWindow(false, false);  // hidden, as on focus loss
    QApplication::processEvents();
    later.push_back(ShowOnce(form, face));
  }
  f.later = Median(later);
  f.later_worst = *std::max_element(later.begin(), later.end());
  // Escape: the panel goes, so the next measure builds a new one.
  if (EmojiForm* panel = Panel()) panel->DestroyWindow();
  shell_ui_test::RunUntil([] { return Panel() == nullptr; });
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = bench_room_env::RunsArg(argc, argv);
  shell_ui_test::StartUiEnvironment();
  {
    const bench_room_env::OfflineRoom offline;
    const RoomInfo room = bench_room_env::BenchRoom();
    RuzeRazoForm* form = ShowRuzeRazoForm(false, room);
    if (!form) return 1;
    form->ArrangeNow();
    auto* face = dynamic_cast<ui::Option*>(form->FindControl(L"btn_face"));
    if (!face) return 1;
    Measure(form, face, 10);  // warm: fonts, skins and pictures read once
    std::vector<double> first300, later300, first10, later10;
    for (int r = 0; r < runs; ++r) {
      const Figures big = Measure(form, face, 300);
      const Figures small = Measure(form, face, 10);
      first300.push_back(big.first);
      later300.push_back(big.later);
      first10.push_back(small.first);
      later10.push_back(small.later);
      std::printf("run %d: 300 emoji first %.1f ms, later %.2f ms (worst %.2f); 10 emoji first %.1f ms, "
                  "later %.2f ms (worst %.2f)\n",
                  r + 1, big.first, big.later, big.later_worst, small.first, small.later, small.later_worst);
    }
    std::printf("median of %d runs: 300 emoji first show %.1f ms, later %.2f ms; baseline 10 emoji first "
                "show %.1f ms, later %.2f ms\n",
                runs, Median(first300), Median(later300), Median(first10), Median(later10));
    form->Close(10);
    shell_ui_test::RunUntil([] { return false; }, std::chrono::milliseconds(200));
  }
  shell_ui_test::StopUiEnvironment();
  return 0;
}
