#include "im/session/bubbles/msg_bubble_text.h"

#include <memory>

#include "app/log/log.h"
#include "im/richtext/emoji_insert.h"
#include "im/richtext/rich_edit_ole_callback.h"
#include "im/session/bubbles/bubble_rules.h"
#include "platform/base/string_util.h"
#include "platform/os/process.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/core/dpi.h"
#include "platform/ui/core/global_manager.h"

namespace nim_comp {

namespace {

int ScaledLength(int length) {
  ui::DpiManager* dpi = ui::DpiManager::GetInstance();
  return dpi->IsAdaptDPI() ? dpi->ScaleInt(length) : length;
}

// A computed length the toolkit takes: a real one, stretch or auto.
bool IsUsableLength(int length) { return length >= 0 || length == ui::DUI_LENGTH_STRETCH || length == ui::DUI_LENGTH_AUTO; }

}  // namespace

void MsgBubbleText::SetupControls(bool on_right) {
  MsgBubbleItem::SetupControls(on_right);
  content_ = new ui::Box;
  ui::GlobalManager::FillBox(content_, on_right ? bubble_names::kTextRightSkin : bubble_names::kTextLeftSkin);
  if (ui::Box* box = bubble_box()) {
    box->Add(content_);
  } else {
    delete content_;
    content_ = nullptr;
    return;
  }
  text_ = dynamic_cast<ui::RichEdit*>(content_->FindSubControl(bubble_names::kTextEdit));
  if (!text_) return;
  text_->SetOleCallback(std::make_shared<IRichEditOleCallbackEx>(text_, nullptr));
  // Read-only, its web addresses are links; a right click asks for the bubble menu.
  text_->SetReadOnly(true);
  text_->SetContextMenuEnabled(true);
  text_->AttachMenu(ToWeakCallback([this](ui::EventArgs* args) { return ShowBubbleMenu(args); }));
  text_->AttachEvent(ui::kEventCustomLinkClick, ToWeakCallback([this](ui::EventArgs* args) { return OnLinkClick(args); }));
  text_->SetNaturalSizeHook(ToWeakCallback([this](int width, ui::UiSize* size) { return MeasureText(width, size); }));
}

void MsgBubbleText::BindMessage(const nim::IMMessage& msg) {
  MsgBubbleItem::BindMessage(msg);
  SetContentText(nbase::UTF8ToWide(msg_.content_));
}

void MsgBubbleText::SetContentText(const std::wstring& text) {
  if (!text_) return;
  // A bubble bound again shows only its new text, at the size that text takes.
  text_->SetText(L"");
  if (text.empty()) {
    has_emoji_ = false;
    text_->SetFixedWidth(ScaledLength(bubble_names::kEmptyTextWidth), true, false);
    text_->SetFixedHeight(ScaledLength(bubble_names::kEmptyTextHeight), true, false);
    return;
  }
  has_emoji_ = InsertTextWithEmoji(text_, text) > 0;
}

ui::UiSize MsgBubbleText::EstimateSize(ui::UiSize available) {
  if (text_ && !msg_.content_.empty()) {
    const int width = TextAreaWidth(available.cx, ScaledLength(bubble_names::kTextReservedWidth));
    const ui::UiSize natural = text_->GetNaturalSize(width);
    if (IsUsableLength(natural.cx)) text_->SetFixedWidth(natural.cx, false, false);
    if (IsUsableLength(natural.cy)) text_->SetFixedHeight(natural.cy, false, false);
  }
  return MsgBubbleItem::EstimateSize(available);
}

bool MsgBubbleText::MeasureText(int width, ui::UiSize* size) {
  if (has_emoji_ || !text_) return false;
  // Measured on a copy: the shown text, its selection and links stay as they are.
  return text_->MeasureTextCopy(MeasuredText(text_->GetText()), width, size);
}

bool MsgBubbleText::OnLinkClick(ui::EventArgs* args) {
  if (!args || args->pSender != text_) return true;
  const std::wstring address = text_->GetClickedLink();
  if (!IsOpenableLink(address)) {
    QLOG_WAR(bubble_names::kLogLinkRefused) << address;
    return true;
  }
  nos::ShellOpen(nbase::WideToUTF8(address));
  return true;
}

}  // namespace nim_comp
