/*
 * Runs the picker from creation to its single close notice. Popup stores the callbacks and creates
 * the window, InitWindow fills the emoji grid, and selecting a set's tab fills that set's page.
 * Each item carries its own value in its tooltip or data id; a click reads it back, posts the
 * stored callback and starts closing. From then on `closing_` shuts out further clicks, while
 * `close_told_` limits the close callback to one post.
 */
#include "im/richtext/emoji_form.h"

#include "app/app_dirs.h"
#include "app/threads.h"
#include "im/richtext/emoji_table.h"
#include "im/richtext/richtext_constants.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/tab_box.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/window/window_messages.h"

namespace nim_comp {

namespace names = emoji_form_names;

namespace {

constexpr int kMostStickersInSet = 999;  // three digits name them
constexpr size_t kMostCountDigits = 3;

// A tag's tooltip: the tag without its first and last character (its brackets).
std::wstring TooltipOfTag(const std::wstring& tag) {
  // "[ok]" gives "ok", while "[]" gives an empty tooltip, which OnEmojiItemClick takes as no pick.
  return tag.size() > 2 ? tag.substr(1, tag.size() - 2) : std::wstring();
}

}  // namespace

std::wstring StickerName(const std::wstring& set, int number) {
  return nbase::StringPrintf(names::kStickerNameFormat, set.c_str(), number);
}

// The length check comes first, so the sum cannot overflow. "24" runs 2, then 2 * 10 + 4 = 24;
// "012" gives 12, and "000" or "12a" gives 0.
int StickerCountOf(const std::wstring& data) {
  if (data.empty() || data.size() > kMostCountDigits) return 0;
  int count = 0;
  for (wchar_t c : data) {
    if (c < L'0' || c > L'9') return 0;
    count = count * 10 + (c - L'0');
  }
  return count <= kMostStickersInSet ? count : 0;
}

std::wstring EmojiForm::GetWindowClassName() const { return names::kClassName; }
std::wstring EmojiForm::GetWindowId() const { return names::kWindowId; }
std::wstring EmojiForm::GetSkinFolder() { return names::kSkinFolder; }
std::wstring EmojiForm::GetSkinFile() { return names::kSkinFile; }

void EmojiForm::Popup(bool emoji_only, const ui::UiPoint& pos, EmojiCallback on_emoji, StickerCallback on_sticker,
                      CloseCallback on_close, ui::WindowHandle owner) {
  // Stored before Create, since InitWindow reads `emoji_only_` to decide on the sticker area.
  emoji_only_ = emoji_only;
  on_emoji_ = std::move(on_emoji);
  on_sticker_ = std::move(on_sticker);
  on_close_ = std::move(on_close);
  // A failed create has deleted the picker already.
  if (!Create(owner, L"", ui::WS_POPUP, 0, true, {})) return;
  // The window keeps the size it was created with; only its corner moves to `pos`.
  const ui::UiRect size = GetWindowRect();
  SetPos(ui::UiRect{pos.x, pos.y, pos.x + size.GetWidth(), pos.y + size.GetHeight()}, false);
  SetTopMost(true);
  ShowWindow(true, true);
}

void EmojiForm::InitWindow() {
  // One handler on the root serves the select events that bubble up, and OnStickerTabSelect sorts
  // them by the sender's name.
  GetRoot()->AttachBubbledEvent(ui::kEventSelect,
                                ToWeakCallback([this](ui::EventArgs* args) { return OnStickerTabSelect(args); }));
  if (emoji_only_) {
    if (ui::Control* area = FindControl(names::kStickerArea)) area->SetVisible(false);
  }
  FillEmojiGrid();
}

// The item is made as a ButtonBox, and both callers static_cast the result back to that type, so a
// different class here would break them.
ui::Box* EmojiForm::NewItem(ui::Box* container, const std::wstring& skin) {
  auto* item = new ui::ButtonBox();
  ui::GlobalManager::FillBox(item, skin);
  container->Add(item);
  item->SetKeyboardEnabled(false);
  return item;
}

void EmojiForm::FillEmojiGrid() {
  auto* grid = dynamic_cast<ui::Box*>(FindControl(names::kEmojiGrid));
  if (!grid) return;
  for (const EmojiInfo& emoji : GetEmojiList()) {
    auto* item = static_cast<ui::ButtonBox*>(NewItem(grid, names::kEmojiItemSkin));
    item->AttachClick(ToWeakCallback([this](ui::EventArgs* args) { return OnEmojiItemClick(args); }));
    // The tooltip is also the item's data: OnEmojiItemClick rebuilds the tag from it, so changing
    // this text changes what a pick reports.
    item->SetToolTipText(TooltipOfTag(emoji.tag));
    if (ui::Control* picture = item->FindSubControl(names::kEmojiPicture)) picture->SetBkImage(emoji.path);
  }
}

bool EmojiForm::OnEmojiItemClick(ui::EventArgs* args) {
  if (closing_ || !args || !args->pSender) return false;
  const std::wstring tooltip = args->pSender->GetToolTipText();
  if (!tooltip.empty() && on_emoji_) {
    // The task holds copies of the callback and the tag, so it needs nothing from the picker,
    // which may be gone when it runs.
    PostTask(kThreadUI, [callback = on_emoji_, tag = L"[" + tooltip + L"]"] { callback(tag); });
  }
  // Closing starts after the pick is posted, which puts the pick's task ahead of the close's.
  StartClosing();
  return false;
}

bool EmojiForm::OnStickerTabSelect(ui::EventArgs* args) {
  if (!args || !args->pSender) return true;
  ui::Control* option = args->pSender;
  const std::wstring& name = option->GetName();
  if (name == names::kEmojiOption) {
    ShowPage(names::kEmojiGrid);
    return true;
  }
  const std::wstring prefix = names::kSetOptionPrefix;
  // Matches at position 0 only. "sticker_op_ajmd" gives the set "ajmd" and the page
  // "sticker_ajmd"; other senders are ignored.
  if (name.rfind(prefix, 0) != 0) return true;
  const std::wstring set = name.substr(prefix.size());
  const std::wstring page = nbase::StringPrintf(names::kSetPageFormat, set.c_str());
  ShowPage(page);
  // The option's data id holds the count until the page is filled. Once emptied it reads as 0, and
  // a later selection just shows the page.
  const int count = StickerCountOf(option->GetDataID());
  if (count > 0) {
    FillStickerPage(count, set);
    option->SetDataID(L"");  // filled on the first selection only
  }
  return true;
}

void EmojiForm::ShowPage(const std::wstring& page) {
  auto* pages = dynamic_cast<ui::TabBox*>(FindControl(names::kPages));
  ui::Control* shown = FindControl(page);
  if (pages && shown) pages->SelectItem(shown);
}

void EmojiForm::FillStickerPage(int count, const std::wstring& set) {
  // An option without its page (a skin out of step) fills nothing.
  auto* container = dynamic_cast<ui::Box*>(FindControl(nbase::StringPrintf(names::kSetPageFormat, set.c_str())));
  if (!container) return;
  // OnStickerItemClick reads the set from the clicked item's parent, so items must stay direct
  // children of this container.
  container->SetDataID(set);
  const std::wstring folder = GetModuleDir() + richtext_names::kStickerFolder + set + L"/";
  // Pictures are numbered from 1: a count of 2 in "ajmd" gives "ajmd001" and "ajmd002".
  for (int i = 1; i <= count; ++i) {
    auto* item = static_cast<ui::ButtonBox*>(NewItem(container, names::kStickerItemSkin));
    item->AttachClick(ToWeakCallback([this](ui::EventArgs* args) { return OnStickerItemClick(args); }));
    const std::wstring picture = StickerName(set, i);
    item->SetDataID(picture);
    if (ui::Control* sticker = item->FindSubControl(names::kStickerPicture)) {
      sticker->SetBkImage(folder + picture + names::kStickerExtension);
    }
  }
}

bool EmojiForm::OnStickerItemClick(ui::EventArgs* args) {
  if (closing_ || !args || !args->pSender) return false;
  const std::wstring picture = args->pSender->GetDataID();
  ui::Box* parent = args->pSender->GetParent();
  const std::wstring set = parent ? parent->GetDataID() : std::wstring();
  if (!picture.empty() && !set.empty() && on_sticker_) {
    PostTask(kThreadUI, [callback = on_sticker_, set, picture] { callback(set, picture); });
  }
  StartClosing();
  return false;
}

void EmojiForm::StartClosing() {
  if (closing_) return;
  // Set before Close, so that a focus loss during closing finds it true and does not call Close
  // again.
  closing_ = true;
  Close();
}

ui::LRESULT EmojiForm::HandleMessage(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam) {
  if (uMsg == ui::WM_KILLFOCUS) StartClosing();
  return WindowEx::HandleMessage(uMsg, wParam, lParam);
}

ui::LRESULT EmojiForm::OnClose(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) {
  // Set here as well, for a close that did not come through StartClosing.
  closing_ = true;
  // Escape and a lost focus may both close it: the owner hears of it once.
  if (!close_told_ && on_close_) {
    close_told_ = true;
    PostTask(kThreadUI, on_close_);
  }
  return WindowEx::OnClose(uMsg, wParam, lParam, bHandled);
}

}  // namespace nim_comp
