// Texts with emoji tags into a read-only rich edit, as a message bubble shows them: 5,000
// characters holding 1,000 known tags (each a face) against the same length of plain text, in
// the same run, on the offscreen (or any) Qt platform. Prints each run's figures, then the
// medians:
//   QT_QPA_PLATFORM=offscreen build/bin/emoji_text_bench [--runs 5] [--tags 1000] [--inserts 20]
// (each run's figure is the median of its inserts).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "im/richtext/emoji_insert.h"
#include "im/richtext/emoji_table.h"
#include "platform/ui/controls/rich_edit.h"
#include "ui/ui/shell_ui_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kLength = 5000;
// Settable from the command line, to see how the time grows with the faces.
size_t tag_count = 1000;
int inserts_per_run = 20;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// tag_count tags of the table in turn, with letters between them up to kLength characters.
std::wstring TaggedText() {
  const auto& emoji = nim_comp::GetEmojiList();
  std::wstring tags;
  for (size_t i = 0; i < tag_count; ++i) tags += emoji[i % emoji.size()].tag;
  const size_t letters = kLength > tags.size() ? kLength - tags.size() : 0;
  std::wstring text;
  size_t letters_left = letters;
  for (size_t i = 0; i < tag_count; ++i) {
    const size_t here = letters_left / (tag_count - i);
    text.append(here, L'a' + static_cast<wchar_t>(i % 26));
    letters_left -= here;
    text += emoji[i % emoji.size()].tag;
  }
  return text;
}

// The median time of inserting `text` into the emptied edit.
double InsertMs(ui::RichEdit* edit, const std::wstring& text, int* faces) {
  std::vector<double> times;
  for (int i = 0; i < inserts_per_run; ++i) {
    edit->SetText(L"");
    const Clock::time_point start = Clock::now();
    *faces = nim_comp::InsertTextWithEmoji(edit, text);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::string(argv[i]) == "--tags") tag_count = std::max(1, std::atoi(argv[i + 1]));
    if (std::string(argv[i]) == "--inserts") inserts_per_run = std::max(1, std::atoi(argv[i + 1]));
  }
  shell_ui_test::StartUiEnvironment();
  nim_comp::LoadEmojiTable();
  if (nim_comp::GetEmojiList().empty()) {
    std::fprintf(stderr, "no emoji table next to the program\n");
    return 1;
  }
  {
    auto* window = shell_ui_test::OpenTestWindow(L"EmojiTextBench", L"EmojiTextBench");
    if (!window) return 1;
    auto* edit = new ui::RichEdit();
    edit->SetMultiLine(true);
    edit->SetReadOnly(true);
    window->GetRoot()->Add(edit);
    window->ArrangeNow();
    const std::wstring tagged = TaggedText();
    const std::wstring plain(tagged.size(), L'x');
    int faces = 0;
    InsertMs(edit, tagged, &faces);  // warm: pictures read once
    std::vector<double> tagged_ms, plain_ms;
    for (int r = 0; r < runs; ++r) {
      tagged_ms.push_back(InsertMs(edit, tagged, &faces));
      int none = 0;
      plain_ms.push_back(InsertMs(edit, plain, &none));
      std::printf("run %d: %zu characters with %d faces %.2f ms; plain text %.2f ms\n", r + 1, tagged.size(), faces,
                  tagged_ms.back(), plain_ms.back());
    }
    const double t = Median(tagged_ms);
    const double p = Median(plain_ms);
    std::printf("median of %d runs: with %d faces %.2f ms; plain text %.2f ms; ratio %.2f\n", runs, faces, t, p,
                p > 0 ? t / p : 0.0);
    window->DestroyWindow();
  }
  shell_ui_test::StopUiEnvironment();
  return 0;
}
