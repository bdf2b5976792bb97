// nim_comp::MsgBubbleText: a text message (type 0) in a read-only rich edit, its emoji tags as
// faces and its web addresses as links that open in the desktop's browser (http and https
// only). The edit is as wide as its text, up to the list's width less the rest of the row; an
// empty text gets a small fixed area. UI thread only.
#pragma once

#include <memory>
#include <string>

#include "im/session/bubbles/msg_bubble_item.h"

namespace ui {
class RichEdit;
}

namespace nim_comp {

class IRichEditOleCallbackEx;

class MsgBubbleText : public MsgBubbleItem {
 public:
  MsgBubbleText() = default;
  ~MsgBubbleText() override = default;

  void SetupControls(bool on_right) override;
  void BindMessage(const nim::IMMessage& msg) override;
  ui::UiSize EstimateSize(ui::UiSize available) override;

  // The edit's natural size for a width, measured with every space as "!" on a copy of its
  // text; false (the toolkit measures) while the text holds a face or the edit has no native
  // edit yet.
  bool MeasureText(int width, ui::UiSize* size);

  ui::RichEdit* text_edit() const { return text_; }
  bool has_emoji() const { return has_emoji_; }

 private:
  void SetContentText(const std::wstring& text);
  bool OnLinkClick(ui::EventArgs* args);

  ui::Box* content_ = nullptr;
  ui::RichEdit* text_ = nullptr;
  bool has_emoji_ = false;
};

}  // namespace nim_comp
