/*
 * Builds the emoji panel and turns clicks in it into posted callbacks. ShowAt stores the callbacks
 * and creates the window; InitWindow subscribes to downloads and tab selection, then fills the
 * room emoji grid from the catalogue. Pictures that arrive later find their tile through
 * sticker_controls_, while sticker set pages are filled from local files when first selected. Both
 * kinds of tile come from NewTile and share OnStickerClick, which reads the id from the clicked
 * control and the category from the box that holds the tile.
 */
#include "ruzerazo/window/emoji_form.h"

#include <cstdio>

#include "app/threads.h"
#include "platform/base/string_util.h"
#include "platform/os/folders.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/tab_box.h"
#include "platform/ui/core/dpi.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/core/layout.h"
#include "platform/ui/window/window_messages.h"
#include "ruzerazo/session/emoji_manager.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ui/http/http_service.h"

namespace panel_names = emoji_form_names;

namespace {

constexpr int kStickerIdDigits = 3;
// Tied to the nesting in the tile skin: the picture button must sit three parents below the grid,
// or OnStickerClick reads its category from the wrong control.
constexpr size_t kStickerAncestorsToGrid = 3;
constexpr int kMostStickersInSet = 999;  // three digits name them

// A set option's data: its number of stickers, 0 for anything but a decimal 1..999.
int StickerCount(const std::wstring& text) {
  // The length check also keeps the sum small. "012" gives 12, while "1000", "-5" and "" give 0,
  // which the caller takes as nothing to build.
  if (text.empty() || text.size() > 3) return 0;
  int count = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return 0;
    count = count * 10 + (c - L'0');
  }
  return count;
}

}  // namespace

EmojiTileLook PlanEmojiTile(const RoomEmoji& emoji) {
  EmojiTileLook look;
  look.dimmed = !emoji.unlocked;
  // The purchase outweighs the unlock flag: an unlocked emoji priced "30" and not bought is still
  // dimmed and marked, while a locked one without a price is dimmed with no mark.
  if (!emoji.emojiPrice.empty() && !emoji.bought) {
    look.dimmed = true;
    look.lock_mark = true;
  }
  return look;
}

std::wstring StickerId(const std::wstring& set, int number) {
  wchar_t digits[8] = {};
  // The precision sets the least number of digits and pads with zeros, so set "cat" and number 7
  // give "cat007". The buffer has room for seven digits and the terminator.
  std::swprintf(digits, sizeof digits / sizeof digits[0], L"%.*d", kStickerIdDigits, number);
  return set + digits;
}

std::wstring StickerPicturePath(const std::wstring& program_folder, const std::wstring& set, int number) {
  // No separator is put after the program folder, so it must end with one: "/opt/app/", "cat" and
  // 7 give "/opt/app/res/stickers/cat/cat007.png".
  return program_folder + L"res/stickers/" + set + L"/" + StickerId(set, number) + L".png";
}

EmojiForm::~EmojiForm() {
  // Empty when InitWindow did not get as far as registering, and then there is nothing to undo.
  if (download_registration_) download_registration_();
}

std::wstring EmojiForm::GetWindowClassName() const { return panel_names::kClassName; }
std::wstring EmojiForm::GetWindowId() const { return panel_names::kClassName; }
std::wstring EmojiForm::GetSkinFolder() { return panel_names::kSkinFolder; }
std::wstring EmojiForm::GetSkinFile() { return panel_names::kSkinFile; }
std::wstring EmojiForm::GetZIPFileName() const { return panel_names::kZipFile; }

void EmojiForm::ShowAt(bool only_emoji, ui::WindowHandle owner, int x, int y, GifCallback on_gif_chosen,
                       ClosedCallback on_closed) {
  // Stored before Create, since InitWindow reads only_emoji_ and no member may be touched once a
  // create has failed.
  only_emoji_ = only_emoji;
  on_gif_chosen_ = std::move(on_gif_chosen);
  on_closed_ = std::move(on_closed);
  // A failed create has deleted the panel already.
  if (!Create(owner, panel_names::kClassName, ui::WS_POPUP, 0, true, {})) return;
  const ui::UiRect size = GetWindowRect();
  SetPos(ui::UiRect{x, y, x + size.GetWidth(), y + size.GetHeight()}, false);
  SetTopMost(true);
  ShowWindow(true, true);
}

void EmojiForm::InitWindow() {
  download_registration_ = RegHttpDownloadCallback(
      ToWeakCallback([this](HttpResourceType type, const std::string& id, const std::wstring& path) {
        OnResourceDownloaded(static_cast<int>(type), id, path);
      }));
  // One handler on the root receives the select events that bubble up from the controls below it;
  // OnStickerSetSelect picks out the set options by their name prefix.
  GetRoot()->AttachBubbledEvent(ui::kEventSelect,
                                ToWeakCallback([this](ui::EventArgs* args) { return OnStickerSetSelect(args); }));
  sticker_gif_ = dynamic_cast<ui::Box*>(FindControl(panel_names::kGrid));
  // This is the category that OnStickerClick reports for a room emoji; the sticker pages carry
  // their set's name in the same place.
  if (sticker_gif_) sticker_gif_->SetDataID(panel_names::kGridData);
  if (only_emoji_) {
    if (ui::Control* area = FindControl(panel_names::kSetArea)) area->SetVisible(false);
  }
  FillEmojiGrid();
}

void EmojiForm::FillEmojiGrid() {
  if (!sticker_gif_) return;
  EmojiManager& emojis = RuzeRazoManager::GetInstance()->GetEmojiManager();
  emojis.FetchEmojiCount();
  std::vector<RoomEmoji> list;
  emojis.GetEmojiList(list);
  if (list.empty()) {
    AddReloadButton();
    return;
  }
  for (const RoomEmoji& emoji : list) {
    // A tile without an id would close the panel; a second of an id would never get its picture.
    if (emoji.id.empty() || sticker_controls_.contains(emoji.id)) continue;
    ui::Box* tile = NewTile(sticker_gif_);
    if (!tile) continue;
    const std::wstring name = nbase::UTF8ToWide(emoji.name);
    tile->SetToolTipText(name);
    if (auto* label = dynamic_cast<ui::Label*>(tile->FindSubControl(panel_names::kStickerName))) label->SetText(name);
    ui::Control* sticker = tile->FindSubControl(panel_names::kSticker);
    if (!sticker) continue;
    sticker->SetDataID(nbase::UTF8ToWide(emoji.id));
    // If the picture's file comes later, OnResourceDownloaded sets the image again with the path
    // it is given.
    sticker->SetBkImage(GetHttpResourcePath(HttpResourceType(panel_names::kEmojiResourceType), emoji.id, emoji.jpg_url));
    const EmojiTileLook look = PlanEmojiTile(emoji);
    if (look.dimmed) sticker->SetAlpha(panel_names::kLockedAlpha);
    if (ui::Control* lock = tile->FindSubControl(panel_names::kStickerLock)) lock->SetVisible(look.lock_mark);
    // Keyed by the UTF-8 id, the form in which the download notice names it, and not by the wide
    // copy kept in the control. The pointers are borrowed from the grid, so code that removes
    // tiles must clear this map as well.
    sticker_controls_[emoji.id] = sticker;
  }
}

void EmojiForm::AddReloadButton() {
  auto* reload = new ui::Button();
  reload->SetName(panel_names::kReloadName);
  reload->SetClass(panel_names::kReloadClass);
  reload->SetFixedWidth(panel_names::kReloadWidth);
  reload->SetFixedHeight(panel_names::kReloadHeight);
  reload->SetText(panel_names::kReloadText);
  // The button shares the tiles' click handler, so this id is what tells the gif callback that a
  // reload is wanted. The button sits directly in the grid, not in a tile, so its category means
  // nothing.
  reload->SetDataID(panel_names::kReloadId);
  reload->SetHorAlignType(ui::HorAlignment::kCenter);
  reload->SetVerAlignType(ui::VerAlignment::kCenter);
  reload->AttachClick(ToWeakCallback([this](ui::EventArgs* args) { return OnStickerClick(args); }));
  // A plain layout instead of the grid's tiles, so the button keeps its size in the middle.
  sticker_gif_->ReSetLayout(new ui::Layout());
  sticker_gif_->Add(reload);
}

ui::Box* EmojiForm::NewTile(ui::Box* grid) {
  // The tile skin's root is a VBox: the picture above its name.
  auto* tile = new ui::VBox();
  ui::GlobalManager::FillBox(tile, panel_names::kTileSkin);
  grid->Add(tile);
  tile->SetMargin(ui::UiRect{panel_names::kTileMargin, panel_names::kTileMargin, panel_names::kTileMargin, panel_names::kTileMargin});
  // A skin whose picture is not a button still gives a tile, but one without a click handler.
  if (auto* sticker = dynamic_cast<ui::Button*>(tile->FindSubControl(panel_names::kSticker))) {
    sticker->AttachClick(ToWeakCallback([this](ui::EventArgs* args) { return OnStickerClick(args); }));
  }
  return tile;
}

void EmojiForm::OnResourceDownloaded(int type, const std::string& id, const std::wstring& path) {
  // Any thread: the tiles are read and changed on the UI thread only.
  if (type != panel_names::kEmojiResourceType) return;
  // The id and path are captured by value because the notice's references may end before the task
  // runs. The map lookup belongs inside the task too, and an id without a tile is ignored.
  PostTask(kThreadUI, ToWeakCallback([this, id, path] {
             auto it = sticker_controls_.find(id);
             if (it != sticker_controls_.end()) it->second->SetBkImage(path);
           }));
}

bool EmojiForm::OnStickerClick(ui::EventArgs* args) {
  if (!args || !args->pSender) return true;
  const std::wstring id = args->pSender->GetDataID();
  // A control without an id has nothing to report, so the panel closes instead of hiding and the
  // gif callback is not called.
  if (id.empty()) {
    Close(1);
    return true;
  }
  ui::Control* ancestor = args->pSender;
  // Climbs from the picture button to the grid or set page. A shallower tree ends in null, which
  // gives an empty category.
  for (size_t i = 0; i < kStickerAncestorsToGrid && ancestor; ++i) ancestor = ancestor->GetParent();
  const std::wstring category = ancestor ? ancestor->GetDataID() : std::wstring();
  if (on_gif_chosen_) {
    // The task owns copies of the callback and both strings, so it does not depend on the panel
    // still existing. It is posted before HidePanel posts the closed notice, so the choice is
    // queued first.
    PostTask(kThreadUI, [callback = on_gif_chosen_, category, id] { callback(category, id); });
  }
  HidePanel();
  return true;
}

bool EmojiForm::OnStickerSetSelect(ui::EventArgs* args) {
  if (!args || !args->pSender) return true;
  ui::Control* option = args->pSender;
  const std::wstring& name = option->GetName();
  const std::wstring prefix = panel_names::kSetOptionPrefix;
  // A starts-with test: "sticker_op_cat" yields the set "cat" and the page "sticker_cat", and
  // other select events pass through untouched.
  if (name.rfind(prefix, 0) != 0) return true;
  const std::wstring set = name.substr(prefix.size());
  // The set's page shows (the room emoji's page is the set "gif").
  if (auto* tabs = dynamic_cast<ui::TabBox*>(FindControl(panel_names::kTabs))) {
    if (ui::Control* page = FindControl(panel_names::kSetBoxPrefix + set)) tabs->SelectItem(page);
  }
  const int count = StickerCount(option->GetDataID());
  if (count > 0) {
    FillStickerSet(count, set);
    // StickerCount reads the emptied data as 0, so later selections just switch the page and add
    // no second copy of the tiles.
    option->SetDataID(L"");  // each set is built once
  }
  return true;
}

void EmojiForm::FillStickerSet(int count, const std::wstring& set) {
  auto* box = dynamic_cast<ui::Box*>(FindControl(panel_names::kSetBoxPrefix + set));
  if (!box) return;
  box->SetDataID(set);
  const std::wstring program = nbase::UTF8ToWide(nos::GetProgramDir());
  // Numbers start at 1, so a count of 3 gives 001 to 003. The cap is repeated here because this
  // public method can be called with a count that did not pass through StickerCount.
  for (int i = 1; i <= count && i <= kMostStickersInSet; ++i) {
    ui::Box* tile = NewTile(box);
    ui::Control* sticker = tile ? tile->FindSubControl(panel_names::kSticker) : nullptr;
    if (!sticker) continue;
    // These tiles stay out of sticker_controls_: their pictures are local files, and
    // emoji_tile_count covers the room emoji alone.
    sticker->SetDataID(StickerId(set, i));
    sticker->SetBkImage(StickerPicturePath(program, set, i));
  }
}

void EmojiForm::HidePanel() {
  // Hidden, not destroyed: the form and its tiles live on until the window is closed.
  ShowWindow(false, false);
  PostClosed();
}

void EmojiForm::PostClosed() {
  // Hiding and a later close each post this, so the receiver must cope with more than one notice
  // from the same panel.
  if (on_closed_) PostTask(kThreadUI, on_closed_);
}

ui::LRESULT EmojiForm::HandleMessage(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam) {
  // A click elsewhere dismisses the panel. The visibility test keeps a panel that is already
  // hidden from posting another notice when it loses focus.
  if (uMsg == ui::WM_KILLFOCUS && IsWindowVisible()) HidePanel();
  return nim_comp::WindowEx::HandleMessage(uMsg, wParam, lParam);
}

ui::LRESULT EmojiForm::OnClose(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) {
  PostClosed();
  return nim_comp::WindowEx::OnClose(uMsg, wParam, lParam, bHandled);
}
