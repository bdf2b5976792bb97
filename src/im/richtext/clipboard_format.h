// The private clipboard format "Nim_RichEdit_Format": a range of a rich edit as a small XML
// document that keeps faces, images and files, and its insertion back into an edit.
//   <RichEditFormat>
//       <EditElement type="0">text, breaks as "\r\n"</EditElement>
//       <EditElement type="1" facetag="[tag]" />
//       <EditElement type="2" filepath="picture" />   (type 4: a file)
//   </RichEditFormat>
#pragma once

#include <string>

#include "im/richtext/image_object.h"
#include "platform/ui/controls/data_object.h"
#include "platform/ui/controls/rich_edit_callback.h"

namespace ui {
class RichEdit;
}

namespace nim_comp {

inline constexpr wchar_t kRichEditFormatName[] = L"Nim_RichEdit_Format";

// The range as plain text (faces as tags, a space for each image or file, breaks "\r\n") and
// as XML; true when the range holds a face, image or file.
bool BuildClipboardXml(ui::RichEdit* edit, const ui::CharRange& range, std::wstring* plain,
                       std::wstring* xml);

// Inserts the XML's content in place of the selection, in order, while the box has room:
// text runs (cut at the limit, and nothing after a cut one), faces the emoji table knows,
// images and files only with `accept_pictures`. Text keeps its spaces and breaks. False when
// the text is no XML of the format (nothing inserted then).
bool InsertFromClipboardXml(ui::RichEdit* edit, const std::string& xml, bool accept_pictures,
                            const LimitCallback& limit_callback);

// Puts `text` into `data` under `format`: UTF-8 with one zero byte (the text formats too).
void SetClipboardMedium(ui::DataObject* data, ui::ClipFormat format, const std::wstring& text);

}  // namespace nim_comp
