// nim_comp::EmojiForm: private chat's emoji and sticker picker. A pop-up with the grid of the
// emoji table's first category and a page per sticker set, each filled on its first
// selection. A pick hands back a bracketed tag or a (set, picture) pair; the picker closes
// after a pick and when it loses the focus (an outside click). Every callback is posted to the
// UI thread, so it runs after the click that chose it, the pick's before the close's.
//
// Its window class is "EmojiForm", as the room's panel's; its window id "SessionEmojiForm"
// keeps the two apart in the window registry, so neither finds or replaces the other.
// Made with `new`; deletes itself after its final message. UI thread.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/core/types.h"
#include "ui/window/window_ex.h"

namespace ui {
class Box;
struct EventArgs;
}  // namespace ui

namespace nim_comp {

namespace emoji_form_names {
inline constexpr wchar_t kClassName[] = L"EmojiForm";
inline constexpr wchar_t kWindowId[] = L"SessionEmojiForm";
inline constexpr wchar_t kSkinFolder[] = L"emoji";
inline constexpr wchar_t kSkinFile[] = L"emoji_form.xml";
inline constexpr wchar_t kEmojiGrid[] = L"tile_emoj";
inline constexpr wchar_t kStickerArea[] = L"sticker_vector_container";
inline constexpr wchar_t kPages[] = L"emoji_tabs";
inline constexpr wchar_t kEmojiOption[] = L"emoji_op";
inline constexpr wchar_t kSetOptionPrefix[] = L"sticker_op_";
// Wide formats: glibc's wide printf takes a wide string as %ls (%s would read it as bytes).
inline constexpr wchar_t kSetPageFormat[] = L"sticker_%ls";
inline constexpr wchar_t kEmojiItemSkin[] = L"emoji/emoji_item.xml";
inline constexpr wchar_t kEmojiPicture[] = L"ctrl_emoj";
inline constexpr wchar_t kStickerItemSkin[] = L"emoji/sticker.xml";
inline constexpr wchar_t kStickerPicture[] = L"sticker";
inline constexpr wchar_t kStickerNameFormat[] = L"%ls%.3d";
inline constexpr wchar_t kStickerExtension[] = L".png";
}  // namespace emoji_form_names

// A sticker's picture name: the set's name, then its number in three digits ("ajmd001").
std::wstring StickerName(const std::wstring& set, int number);
// A sticker set option's data: its number of pictures; 0 for anything but a decimal 1..999.
int StickerCountOf(const std::wstring& data);

class EmojiForm : public WindowEx {
 public:
  using EmojiCallback = std::function<void(const std::wstring& tag)>;
  using StickerCallback = std::function<void(const std::wstring& set, const std::wstring& name)>;
  using CloseCallback = std::function<void()>;

  EmojiForm() = default;
  ~EmojiForm() override = default;

  std::wstring GetWindowClassName() const override;
  std::wstring GetWindowId() const override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;
  ui::LRESULT HandleMessage(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam) override;
  ui::LRESULT OnClose(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) override;

  // Shows the picker top-most with its top-left corner at the screen point `pos`. With an
  // `owner` (the window that opens it) the picker is that window's pop-up: it stays above it,
  // and where the window system gives no screen positions (Wayland) it is still placed
  // relative to the owner, as `pos` stands to the owner's own position. When it cannot be
  // created it has deleted itself.
  void Popup(bool emoji_only, const ui::UiPoint& pos, EmojiCallback on_emoji, StickerCallback on_sticker,
             CloseCallback on_close, ui::WindowHandle owner = 0);

  bool IsClosing() const { return closing_; }

 private:
  bool OnEmojiItemClick(ui::EventArgs* args);
  bool OnStickerTabSelect(ui::EventArgs* args);
  bool OnStickerItemClick(ui::EventArgs* args);
  void FillEmojiGrid();
  void FillStickerPage(int count, const std::wstring& set);
  ui::Box* NewItem(ui::Box* container, const std::wstring& skin);
  void ShowPage(const std::wstring& page);
  // Starts closing once: later clicks are ignored from here on.
  void StartClosing();

  EmojiCallback on_emoji_;
  StickerCallback on_sticker_;
  CloseCallback on_close_;
  bool emoji_only_ = false;
  bool closing_ = false;
  bool close_told_ = false;
};

}  // namespace nim_comp
