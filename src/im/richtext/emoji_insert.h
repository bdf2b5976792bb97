// Texts with emoji tags into rich edits, and the plain text of a rich edit. A known tag (a name
// in square brackets in the emoji table) becomes a face object carrying the tag; everything
// else goes in as typed. Insertions replace the selection and are not undoable. UI thread.
#pragma once

#include <string>

namespace ui {
class RichEdit;
}

namespace nim_comp {

// The edit's text with breaks as "\r\n" and each face as its tag.
std::wstring GetRichEditText(ui::RichEdit* edit);

// Inserts the text at the selection, each known tag as its face; the number of faces inserted.
int InsertTextWithEmoji(ui::RichEdit* edit, const std::wstring& text);

// A piece ending in a tag (it starts at the piece's last "["): the text before it as typed, then
// the tag's face when the table knows the tag; true when a face was inserted. A tag that is
// unknown, or whose face cannot be inserted, stays in the text as typed.
bool InsertTaggedText(ui::RichEdit* edit, const std::wstring& piece);

// The face of `file` under the program's "res/emoji/" carrying `tag`; false (logged) when the
// picture is missing or cannot be inserted.
bool InsertEmojiImage(ui::RichEdit* edit, const std::wstring& file, const std::wstring& tag);

}  // namespace nim_comp
