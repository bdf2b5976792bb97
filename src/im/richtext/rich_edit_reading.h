// Reading a rich edit that holds image objects: as one text (faces as their tags), as the
// items a message is sent from, and what room it has left.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls/rich_edit_callback.h"

namespace ui {
class RichEdit;
}

namespace nim_comp {

struct RichEditItem {
  int kind = 0;  // 0 text, else the ImageObjectKind
  std::wstring id;
  std::wstring text;  // a text item's text, or an object's descriptor
  std::wstring extra_text;
  int extra_number = 0;
};

// The text of a range, an object one character, a paragraph break "\r"; empty with count 0
// for a null range or start >= end.
std::wstring GetTextRange(ui::RichEdit* edit, const ui::CharRange* range, int* count);
// The whole text with breaks as "\r\n" and each face as its tag; images and files leave no
// trace.
std::wstring GetRichText(ui::RichEdit* edit);
// Replaces `items` with the box's items: faces stay inside the text around them, each image or
// file is an item of its own, no text item is empty.
void GetRichContent(ui::RichEdit* edit, std::vector<RichEditItem>& items);
// How many characters may still be inserted in place of the selection.
int GetInsertCapacity(ui::RichEdit* edit);
// Images and files in the box.
int CountImageObjects(ui::RichEdit* edit);
// Whether a file object with exactly this path stands outside the selection.
bool IsFileInserted(ui::RichEdit* edit, const std::wstring& path);

// Every "\r" (a paragraph break) made "\r\n".
std::wstring WithCrLf(const std::wstring& text);

}  // namespace nim_comp
