/*
 * Adds a content box to the common bubble and shows the sticker as its background. SetupControls
 * creates the box once, and each BindMessage works out the picture again from the attachment.
 */
#include "im/session/bubbles/msg_bubble_sticker.h"

#include <string>

#include "app/app_dirs.h"
#include "app/log/log.h"
#include "im/richtext/richtext_constants.h"
#include "im/session/bubbles/bubble_rules.h"
#include "platform/ui/core/global_manager.h"

namespace nim_comp {

void MsgBubbleSticker::SetupControls(bool on_right) {
  MsgBubbleItem::SetupControls(on_right);
  ui::Box* box = bubble_box();
  // Without a "BubbleBox" content_ stays null, which InitSticker checks.
  if (!box) return;
  content_ = new ui::Box;
  ui::GlobalManager::FillBox(content_, on_right ? bubble_names::kStickerRightSkin : bubble_names::kStickerLeftSkin);
  box->Add(content_);
  content_->AttachMenu(ToWeakCallback([this](ui::EventArgs* args) { return ShowBubbleMenu(args); }));
}

void MsgBubbleSticker::BindMessage(const nim::IMMessage& msg) {
  // The base copies the message into msg_, from which InitSticker reads the attachment.
  MsgBubbleItem::BindMessage(msg);
  InitSticker();
}

void MsgBubbleSticker::InitSticker() {
  // Stays empty on a failed parse, a refused name or a missing file, so one test below covers them
  // all.
  std::wstring path;
  if (const std::optional<StickerRef> sticker = ParseStickerAttach(msg_.attach_)) {
    path = StickerPicturePath(GetModuleDir() + richtext_names::kStickerFolder, *sticker);
  }
  if (content_) content_->SetBkImage(path);  // none for a bad attachment, also when bound again
  if (path.empty()) QLOG_ERR(bubble_names::kLogStickerAttachFailed) << msg_.attach_;
}

}  // namespace nim_comp
