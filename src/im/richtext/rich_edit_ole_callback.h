// The callback the program installs on its rich edits (the chat input, the text bubbles): what
// leaves them carries the private format beside the text, and what comes in through it is
// rebuilt as faces, images and files.
#pragma once

#include <memory>

#include "im/richtext/image_object.h"
#include "platform/ui/controls/rich_edit_callback.h"

namespace ui {
class RichEdit;
}

namespace nim_comp {

class IRichEditOleCallbackEx : public ui::RichEditOleCallback {
 public:
  // `edit` is not owned; the edit holds this callback once SetOleCallback has installed it.
  IRichEditOleCallbackEx(ui::RichEdit* edit, LimitCallback limit_callback);

  // Copy, cut, drag: the text and, with a face, image or file in the range, the private XML.
  ui::HRESULT GetClipboardData(ui::CharRange range, std::uint32_t operation,
                               std::shared_ptr<ui::DataObject>* data) override;
  // Paste, drop: private XML that reads as the format is inserted here (S_FALSE); anything
  // else, XML that yields nothing included, goes on to the edit's own text paste (S_OK).
  ui::HRESULT QueryAcceptData(ui::DataObject* data, ui::ClipFormat* format, std::uint32_t operation,
                              bool really) override;

  ui::ClipFormat clipboard_format() const { return clipboard_format_; }

  // While set, pasting may insert images and files, not only text and faces.
  bool accept_pictures_ = true;

 private:
  ui::ClipFormat clipboard_format_;
  ui::RichEdit* edit_;
  LimitCallback limit_callback_;
};

}  // namespace nim_comp
