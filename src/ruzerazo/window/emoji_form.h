// EmojiForm: the room's emoji panel. A grid of the room emoji (dimmed while locked, with a lock
// mark while a priced one is not bought; a reload button when the catalogue is empty) and tabs
// of local sticker sets, each built on its first selection. A chosen tile goes to the gif
// callback; hiding or closing the panel to the close callback; both are posted to the UI thread,
// so the room window never runs inside the panel's event.
//
// Made with `new` by the room window, owned by it (stays above it, destroyed with it), deletes
// itself after its final message. UI thread, except the download notice, which posts.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/controls/list_box.h"
#include "ruzerazo/session/records/room_emoji.h"
#include "ui/window/window_ex.h"

namespace emoji_form_names {
inline constexpr wchar_t kClassName[] = L"EmojiForm";
inline constexpr wchar_t kSkinFolder[] = L"emoji_ruzerazo";
inline constexpr wchar_t kSkinFile[] = L"emoji_form.xml";
inline constexpr wchar_t kZipFile[] = L"emoji_form.zip";
inline constexpr wchar_t kTileSkin[] = L"emoji_ruzerazo/sticker.xml";
inline constexpr wchar_t kGrid[] = L"sticker_gif";
inline constexpr wchar_t kGridData[] = L"gif";
inline constexpr wchar_t kTabs[] = L"sticker_tabs";
inline constexpr wchar_t kSetArea[] = L"sticker_vector_container";
inline constexpr wchar_t kSticker[] = L"sticker";
inline constexpr wchar_t kStickerName[] = L"sticker_name";
inline constexpr wchar_t kStickerLock[] = L"sticker_lock";
inline constexpr wchar_t kSetOptionPrefix[] = L"sticker_op_";
inline constexpr wchar_t kSetBoxPrefix[] = L"sticker_";
inline constexpr wchar_t kReloadText[] = L"重新加载";
inline constexpr wchar_t kReloadId[] = L"download";
inline constexpr wchar_t kReloadName[] = L"btn_reload";
inline constexpr wchar_t kReloadClass[] = L"btn_global_green_80x30";
inline constexpr int kReloadWidth = 80;
inline constexpr int kReloadHeight = 40;
inline constexpr int kLockedAlpha = 100;
inline constexpr int kTileMargin = 3;
inline constexpr int kEmojiResourceType = 4;
}  // namespace emoji_form_names

// How a catalogue entry's tile looks: dimmed while not unlocked or while priced and not
// bought; the lock mark only for a priced emoji not bought.
struct EmojiTileLook {
  bool dimmed = false;
  bool lock_mark = false;
};
EmojiTileLook PlanEmojiTile(const RoomEmoji& emoji);

// A local sticker's id and picture path: the set's name, then its number in three digits.
std::wstring StickerId(const std::wstring& set, int number);
std::wstring StickerPicturePath(const std::wstring& program_folder, const std::wstring& set, int number);

class EmojiForm : public nim_comp::WindowEx {
 public:
  static constexpr const wchar_t* kClassName = emoji_form_names::kClassName;
  using GifCallback = std::function<void(const std::wstring& category, const std::wstring& id)>;
  using ClosedCallback = std::function<void()>;

  EmojiForm() = default;
  ~EmojiForm() override;

  std::wstring GetWindowClassName() const override;
  std::wstring GetWindowId() const override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  std::wstring GetZIPFileName() const override;
  void InitWindow() override;
  ui::LRESULT HandleMessage(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam) override;
  ui::LRESULT OnClose(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) override;

  // Creates the panel owned by `owner` and shows it top-most with its top-left corner at the
  // screen point (x, y) (not scaled again: the caller's point is in screen pixels).
  void ShowAt(bool only_emoji, ui::WindowHandle owner, int x, int y, GifCallback on_gif_chosen,
              ClosedCallback on_closed);

  bool OnStickerClick(ui::EventArgs* args);
  bool OnStickerSetSelect(ui::EventArgs* args);
  void OnResourceDownloaded(int type, const std::string& id, const std::wstring& path);
  void FillStickerSet(int count, const std::wstring& set);

  // The tiles of the room emoji grid, for their owner's checks.
  size_t emoji_tile_count() const { return sticker_controls_.size(); }

 private:
  void FillEmojiGrid();
  void AddReloadButton();
  ui::Box* NewTile(ui::Box* grid);
  void HidePanel();
  void PostClosed();

  ui::Box* sticker_gif_ = nullptr;
  GifCallback on_gif_chosen_;
  ClosedCallback on_closed_;
  bool only_emoji_ = false;
  std::map<std::string, ui::Control*> sticker_controls_;
  nbase::StdClosure download_registration_;
};
