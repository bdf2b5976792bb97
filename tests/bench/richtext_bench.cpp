// Reading a full chat input box: 5,000 characters (the box's limit) of which 1,000 are faces
// and 9 images, read as items (GetRichContent), as text with tags (GetRichText) and as the
// private clipboard XML of the whole box (BuildClipboardXml); baseline in the same run: the
// toolkit's plain text of the same box (RichEdit::GetText). Prints the medians in ms:
//   QT_QPA_PLATFORM=offscreen build/bin/richtext_bench [--runs 21]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "im/richtext/clipboard_format.h"
#include "im/richtext/image_object.h"
#include "im/richtext/rich_edit_reading.h"
#include "platform/ui/controls/rich_edit.h"
#include "ui/ui/shell_ui_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double MedianMs(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 21;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  }
  shell_ui_test::StartUiEnvironment();
  auto* window = new shell_ui_test::TestWindowEx(L"RichTextBench", L"RichTextBench");
  window->skin_file = L"richtext_boxes.xml";
  if (!window->Create(0, L"bench", ui::UI_WNDSTYLE_DIALOG, 0)) return 1;
  auto* box = dynamic_cast<ui::RichEdit*>(window->FindControl(L"box_a"));
  box->SetLimitText(5000);
  const std::wstring picture =
      nbase::UTF8ToWide(std::string(TALVO_TEST_SOURCE_DIR) + "/tests/ui/platform/ui/skins/basic/dot.png");
  // 1,000 faces each after 3 or 4 characters of text, 9 images among them.
  int images = 0;
  for (int i = 0; i < 1000; ++i) {
    box->ReplaceSel(i % 10 == 9 ? L"ab\r\n" : L"abcd");
    nim_comp::InsertFace(box, picture, L"[微笑]");
    if (i % 110 == 0 && images < 9 && nim_comp::InsertImage(box, picture, nullptr)) ++images;
  }
  box->ReplaceSel(std::wstring(5000, L'x'));  // up to the limit
  std::printf("box: %d characters, %d images\n", box->GetTextLength(), nim_comp::CountImageObjects(box));

  std::vector<nim_comp::RichEditItem> items;
  std::wstring text, plain, xml;
  const double base = MedianMs(runs, [&] { text = box->GetText(); });
  const double content = MedianMs(runs, [&] { nim_comp::GetRichContent(box, items); });
  const double rich = MedianMs(runs, [&] { text = nim_comp::GetRichText(box); });
  const double clip = MedianMs(runs, [&] {
    nim_comp::BuildClipboardXml(box, ui::CharRange{0, box->GetTextLength()}, &plain, &xml);
  });
  std::printf("median of %d runs (ms): GetText %.3f  GetRichContent %.3f  GetRichText %.3f  BuildClipboardXml %.3f\n",
              runs, base, content, rich, clip);
  window->DestroyWindow();
  shell_ui_test::StopUiEnvironment();
  return 0;
}
