#include "im/richtext/emoji_insert.h"

#include <string>
#include <unordered_set>

#include "app/app_dirs.h"
#include "app/log/log.h"
#include "im/richtext/emoji_table.h"
#include "im/richtext/image_object.h"
#include "im/richtext/rich_edit_reading.h"
#include "im/richtext/richtext_constants.h"
#include "platform/ui/controls/rich_edit.h"

namespace nim_comp {

namespace {

void InsertPlainText(ui::RichEdit* edit, std::wstring_view text) {
  if (!text.empty()) edit->ReplaceSel(std::wstring(text), false);
}

// Laid out once at the end, not once per piece: a text of many faces would otherwise lay its
// paragraph out again for each of them.
class EditBatch {
 public:
  explicit EditBatch(ui::RichEdit* edit) : edit_(edit) { edit_->BeginBatch(); }
  ~EditBatch() { edit_->EndBatch(); }
  EditBatch(const EditBatch&) = delete;
  EditBatch& operator=(const EditBatch&) = delete;

 private:
  ui::RichEdit* edit_;
};

}  // namespace

std::wstring GetRichEditText(ui::RichEdit* edit) { return edit ? GetRichText(edit) : std::wstring(); }

int InsertTextWithEmoji(ui::RichEdit* edit, const std::wstring& text) {
  if (!edit || text.empty()) return 0;
  EditBatch batch(edit);
  int faces = 0;
  size_t p = 0;
  while (p < text.size()) {
    const size_t open = text.find(L'[', p);
    if (open == std::wstring::npos) {
      InsertPlainText(edit, std::wstring_view(text).substr(p));
      break;
    }
    InsertPlainText(edit, std::wstring_view(text).substr(p, open - p));
    const size_t close = text.find(L']', open);
    if (close == std::wstring::npos) {
      InsertPlainText(edit, std::wstring_view(text).substr(open));
      break;
    }
    if (InsertTaggedText(edit, text.substr(open, close - open + 1))) ++faces;
    p = close + 1;
  }
  return faces;
}

bool InsertTaggedText(ui::RichEdit* edit, const std::wstring& piece) {
  if (!edit) return false;
  const size_t tag_start = piece.rfind(L'[');
  if (tag_start == std::wstring::npos) {
    InsertPlainText(edit, piece);
    return false;
  }
  InsertPlainText(edit, std::wstring_view(piece).substr(0, tag_start));
  const std::wstring tag = piece.substr(tag_start);
  std::wstring file;
  if (GetEmojiFileByTag(tag, file) && InsertEmojiImage(edit, file, tag)) return true;
  // Without its picture the tag is kept as typed, so the text loses nothing.
  InsertPlainText(edit, tag);
  return false;
}

namespace {

// Whether a face's picture is there. A long text inserts faces by the thousand, and asking the
// file system for each cost a sixth of the insertion: pictures once found are remembered (the
// program's own, which it does not remove), a missing one is asked for again next time.
bool FacePictureReadable(const std::wstring& path) {
  static std::unordered_set<std::wstring> found;  // UI thread only
  if (found.count(path)) return true;
  if (!IsReadableRegularFile(path)) return false;
  found.insert(path);
  return true;
}

}  // namespace

bool InsertEmojiImage(ui::RichEdit* edit, const std::wstring& file, const std::wstring& tag) {
  // The program folder is taken once: asking the system costs more than the face.
  static const std::wstring folder = GetModuleDir() + richtext_names::kEmojiFolder;
  const std::wstring path = folder + file;
  if (!FacePictureReadable(path)) {
    QLOG_ERR(richtext_names::kLogEmojiMissing) << tag << path;
    return false;
  }
  const bool inserted = edit && InsertFace(edit, path, tag);
  if (!inserted) {
    QLOG_ERR(richtext_names::kLogEmojiInsertFailed) << tag << path;
    return false;
  }
  // Not undoable, as the text around it: an empty replacement that cannot be undone ends the
  // edit's undo history.
  edit->ReplaceSel(L"", false);
  return true;
}

}  // namespace nim_comp
