/*
 * Reads a rich edit as runs of text with embedded objects between them. WalkBox does the walk and
 * calls back in box order; GetRichText joins the pieces into one string, while GetRichContent
 * splits them into items at each image or file. The other readers ask the edit directly for its
 * text, selection or objects. Nothing is cached, so an answer holds only until the box changes.
 */
#include "im/richtext/rich_edit_reading.h"

#include "im/richtext/image_object.h"
#include "platform/ui/controls/rich_edit.h"

namespace nim_comp {

namespace {

// The walk over a box's objects. The edit names their positions, so text around them is read
// in runs: a position-by-position walk over wide text would lose count at characters that
// take two UTF-16 units.
template <typename OnText, typename OnObject>
void WalkBox(ui::RichEdit* edit, long start, long end, OnText on_text, OnObject on_object) {
  // The first position not yet read. For "ab", an object at 2 and "c" (end 4), the calls are text
  // 0 to 2, the object, then text 3 to 4. This relies on the positions coming in ascending order.
  long next = start;
  for (const long position : edit->GetObjectPositions(start, end)) {
    if (position > next) on_text(edit->GetTextRange(next, position));
    if (auto object = edit->GetObjectAt(position)) on_object(ImageObject(std::move(*object)));
    next = position + 1;
  }
  if (next < end) on_text(edit->GetTextRange(next, end));
}

}  // namespace

std::wstring WithCrLf(const std::wstring& text) {
  std::wstring result;
  result.reserve(text.size() + 8);
  for (const wchar_t c : text) {
    result.push_back(c);
    // Expects breaks as a lone "\r": a "\r\n" in the input would come out as "\r\n\n".
    if (c == L'\r') result.push_back(L'\n');
  }
  return result;
}

std::wstring GetTextRange(ui::RichEdit* edit, const ui::CharRange* range, int* count) {
  if (count) *count = 0;
  if (!edit || !range || range->cpMin >= range->cpMax) return {};
  // Counted in UTF-16 units as the edit counts them.
  const long end = std::min<long>(range->cpMax, edit->GetTextLength());
  // A range of 12 to 15 in a text of 10 has its end cut to 10, and the maximum turns the resulting
  // -2 into 0.
  if (count) *count = static_cast<int>(std::max<long>(0, end - range->cpMin));
  return edit->GetTextRange(range->cpMin, end);
}

std::wstring GetRichText(ui::RichEdit* edit) {
  if (!edit) return {};
  std::wstring result;
  WalkBox(
      edit, 0, edit->GetTextLength(), [&](const std::wstring& run) { result += WithCrLf(run); },
      [&](const ImageObject& object) {
        if (object.GetKind() == kImageObjectFace && !object.GetDescriptor().empty()) {
          result += WithCrLf(object.GetDescriptor());
        }
      });
  return result;
}

void GetRichContent(ui::RichEdit* edit, std::vector<RichEditItem>& items) {
  items.clear();
  if (!edit) return;
  std::wstring pending;
  WalkBox(
      edit, 0, edit->GetTextLength(), [&](const std::wstring& run) { pending += WithCrLf(run); },
      [&](const ImageObject& object) {
        if (object.GetKind() == kImageObjectFace) {
          if (!object.GetDescriptor().empty()) pending += WithCrLf(object.GetDescriptor());
          return;
        }
        // Text collected so far, face tags included, goes out before the object to keep the box
        // order: "Hi", a face tagged "[a]", an image and "bye" give the items "Hi[a]", the image
        // and "bye".
        if (!pending.empty()) {
          items.push_back(RichEditItem{0, L"", std::move(pending), L"", 0});
          pending.clear();
        }
        items.push_back(RichEditItem{object.GetKind(), object.GetId(), object.GetDescriptor(),
                                     object.GetExtraText(), object.GetExtraNumber()});
      });
  if (!pending.empty()) items.push_back(RichEditItem{0, L"", std::move(pending), L"", 0});
}

int GetInsertCapacity(ui::RichEdit* edit) {
  if (!edit) return 0;
  long start = 0, end = 0;
  edit->GetSel(start, end);
  int length = edit->GetTextLength();
  if (end > start) length -= static_cast<int>(end - start);
  // With a limit of 100, a text of 30 and 10 of it selected, 100 - 20 leaves 80. The result is
  // negative when the remaining text is longer than the limit.
  return edit->GetLimitText() - length;
}

int CountImageObjects(ui::RichEdit* edit) {
  if (!edit) return 0;
  int count = 0;
  for (const long position : edit->GetObjectPositions(0, -1)) {
    auto object = edit->GetObjectAt(position);
    if (object && object->kind >= kImageObjectImage) ++count;
  }
  return count;
}

bool IsFileInserted(ui::RichEdit* edit, const std::wstring& path) {
  if (!edit) return false;
  long start = 0, end = 0;
  edit->GetSel(start, end);
  for (const long position : edit->GetObjectPositions(0, -1)) {
    // The end of the selection is exclusive; with a mere caret, start equals end and no object is
    // skipped.
    if (position >= start && position < end) continue;  // about to be replaced
    auto object = edit->GetObjectAt(position);
    if (object && object->kind == kImageObjectFile && object->descriptor == path) return true;
  }
  return false;
}

}  // namespace nim_comp
