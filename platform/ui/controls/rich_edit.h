// ui::RichEdit: an editable (or read-only) text with embedded images. A single line of plain
// text or a password is shown by a QLineEdit, anything else (several lines, an image inserted)
// by a QTextEdit; the native edit is made when the edit joins its window or its text is set.
// Events: kEventTextChange (39) when the user changes the text (SetText does not raise it),
// kEventReturn (40) for Return unless the edit wants returns, kEventTab (41) for Tab unless it
// wants tabs, kEventSetFocus/kEventKillFocus, kEventMouseMenu on a right click.
// Lengths count UTF-16 units, an image counting one.
// Skin: text, textid, font, normaltextcolor, disabledtextcolor, limittext (or maxchar),
// readonly, password, multiline, wantreturn, wanttab, wordwrap, autoselall (select all on
// focus), nosel (clear the selection when the focus leaves; default true), prompttext,
// prompttextid, promptcolor, textpadding, menu (context-menu events on right click).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/core/control.h"

namespace ui {

namespace internal {
class RichEditBackend;
}

class RichEdit : public Control {
 public:
  RichEdit();
  ~RichEdit() override;

  std::wstring GetType() const override;
  void SetWindow(Window* window, Box* parent, bool init = true) override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void SetEnabled(bool enabled = true) override;
  void SetFocus() override;
  void HandleMessage(EventArgs& msg) override;
  UiSize EstimateContentSize(UiSize available) override;

  std::wstring GetText() const;
  std::string GetUTF8Text() const;
  void SetText(const std::wstring& text);
  void SetUTF8Text(const std::string& text);
  void SetTextId(const std::wstring& id);
  // In UTF-16 units.
  int GetTextLength() const;

  // At most `max_chars` UTF-16 units; typing or pasting beyond it is cut. 0 or less: no limit.
  void SetLimitText(int max_chars);
  int GetLimitText() const { return limit_; }
  bool IsReadOnly() const { return read_only_; }
  void SetReadOnly(bool read_only);
  bool IsPassword() const { return password_; }
  void SetPassword(bool password);
  bool IsMultiLine() const { return multi_line_; }
  void SetMultiLine(bool multi_line);
  // Skin "vscrollbar" ("true" default): whether a multi-line edit shows a vertical scroll bar
  // when its text is taller than it. An edit sized to its text (a message row's) has no use
  // for one, and one shown there narrows the text, which then wraps into more lines.
  bool HasVScrollBar() const { return vscroll_bar_; }
  void EnableVScrollBar(bool enable);
  bool IsWantReturn() const { return want_return_; }
  void SetWantReturn(bool want) { want_return_ = want; }
  bool IsWantTab() const { return want_tab_; }
  void SetWantTab(bool want) { want_tab_ = want; }
  void SetWordWrap(bool wrap);
  // Select the whole text whenever the edit gets the focus.
  bool IsSelAllOnFocus() const { return sel_all_on_focus_; }
  void SetSelAllOnFocus(bool on) { sel_all_on_focus_ = on; }
  // Clear the selection (caret at the end) when the focus leaves.
  bool IsNoSelOnKillFocus() const { return no_sel_on_kill_focus_; }
  void SetNoSelOnKillFocus(bool on) { no_sel_on_kill_focus_ = on; }
  bool IsContextMenuEnabled() const { return context_menu_; }
  void SetContextMenuEnabled(bool on) { context_menu_ = on; }
  void SetPromptText(const std::wstring& text);
  void SetPromptTextId(const std::wstring& id);
  void SetTextColor(const std::wstring& color);
  const std::wstring& GetTextColor() const { return text_color_; }
  void SetFont(const std::wstring& font);
  const std::wstring& GetFont() const { return font_; }
  void SetTextPadding(const UiRect& padding, bool need_dpi_scale = true);

  // Selection in UTF-16 units; (0, -1) selects all; (-1, 0) selects nothing.
  void SetSel(long start, long end);
  void SetSelAll() { SetSel(0, -1); }
  void SetSelNone() { SetSel(-1, 0); }
  void GetSel(long& start, long& end) const;
  std::wstring GetSelText() const;
  void ReplaceSel(const std::wstring& text, bool can_undo = true);
  void Copy();
  void Cut();
  void Paste();

  // Inserts an image object at the caret (width/height 0: the image's size). False when the
  // file cannot be read or the edit is a password edit.
  bool InsertImage(const std::wstring& path, int width = 0, int height = 0);
  // The paths of the images in the text, in order.
  std::vector<std::wstring> GetImagePaths() const;

  // The size the text needs at `width` (height -1: unbounded). A hook set by the program
  // answers first when it returns true.
  using NaturalSizeHook = std::function<bool(int width, UiSize* size)>;
  void SetNaturalSizeHook(NaturalSizeHook hook) { natural_size_hook_ = std::move(hook); }
  UiSize GetNaturalSize(int width, int height = -1);
  // Only the height of GetNaturalSize at `width`: it spares laying the text out on one line
  // for a width the caller does not use.
  int GetNaturalHeight(int width);

  void AttachReturn(const EventCallback& cb) { AttachEvent(kEventReturn, cb); }
  void AttachTextChange(const EventCallback& cb) { AttachEvent(kEventTextChange, cb); }
  void AttachTab(const EventCallback& cb) { AttachEvent(kEventTab, cb); }

  // Called by the native widget.
  bool OnNativeKey(UINT vk, bool shift, bool control);
  void OnNativeFocusIn();
  void OnNativeTextChanged();

 protected:
  void OnPosChanged() override;
  void OnVisibilityChanged() override;

 private:
  // The native edit, made on first use.
  internal::RichEditBackend& Backend();
  // A single line of plain text (or a password) is a QLineEdit; anything else a QTextEdit.
  bool WantsLineEdit() const;
  // Makes the native edit again when it is of another kind than the edit now needs.
  void MatchBackend();
  void RebuildBackend();
  void ReleaseBackend();
  void ApplyScrollBars();
  // Routes the native edit's keys and mouse through the window's messages.
  void WatchInputWidgets();
  void ApplyLook();

  std::unique_ptr<internal::RichEditBackend> backend_;
  std::wstring font_;
  std::wstring text_color_;
  std::wstring disabled_text_color_;
  std::wstring prompt_;
  std::wstring prompt_color_;
  UiRect text_padding_;
  int limit_ = 0;
  bool read_only_ = false;
  bool password_ = false;
  bool multi_line_ = false;
  bool has_images_ = false;  // an image was inserted: the edit stays rich text
  bool line_backend_ = false;  // the native edit's kind, as made
  bool line_password_ = false;
  bool vscroll_bar_ = true;
  bool want_return_ = false;
  bool want_tab_ = false;
  bool word_wrap_ = true;
  bool sel_all_on_focus_ = false;
  bool no_sel_on_kill_focus_ = true;
  bool context_menu_ = false;
  bool setting_text_ = false;
  std::wstring last_text_;  // to tell a real change from a keystroke the limit cut away
  // The backend's height at `width`, with the text padding.
  int BackendHeight(int width);
  NaturalSizeHook natural_size_hook_;
};

}  // namespace ui
