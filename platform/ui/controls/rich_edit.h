// ui::RichEdit: an editable (or read-only) text with embedded images. A single line of plain
// text or a password is shown by a QLineEdit, anything else (several lines, an image inserted)
// by a QTextEdit; the native edit is made when the edit joins its window or its text is set.
// A read-only rich text (a message's) is painted by the edit itself, laid out once per width,
// and owns no widget: it has a QTextEdit (and a widget of its own to hold it, kept after) only
// while the user selects or copies in it (pressed in, until the focus leaves it with nothing
// selected) or while its text is taller than it with a scroll bar.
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
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/data_object.h"
#include "platform/ui/controls/rich_edit_callback.h"
#include "platform/ui/controls/rich_edit_object.h"
#include "platform/ui/core/control.h"

namespace ui {

namespace internal {
class RichEditBackend;
struct RichEditDocument;
class PaintedTextInput;
}

// The limit of an edit that was given none.
inline constexpr int kDefaultRichEditLimit = 32767;

class RichEdit : public Control {
 public:
  RichEdit();
  ~RichEdit() override;

  std::wstring GetType() const override;
  void SetWindow(Window* window, Box* parent, bool init = true) override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void SetEnabled(bool enabled = true) override;
  void SetFocus() override;
  void HandleMessageTemplate(EventArgs& msg) override;
  void HandleMessage(EventArgs& msg) override;
  UiSize EstimateContentSize(UiSize available) override;
  void PaintText(IRenderContext* ctx) override;

  std::wstring GetText() const;
  std::string GetUTF8Text() const;
  void SetText(const std::wstring& text);
  void SetUTF8Text(const std::string& text);
  void SetTextId(const std::wstring& id);
  // In UTF-16 units.
  int GetTextLength() const;

  // At most `max_chars` UTF-16 units; typing or pasting beyond it is cut. 0 or less: the
  // default limit, 32,767.
  void SetLimitText(int max_chars);
  int GetLimitText() const { return limit_ > 0 ? limit_ : kDefaultRichEditLimit; }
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
  // The text replaces the selection, cut to what the limit leaves room for; "\r\n", "\r" and
  // "\n" each make one paragraph break. Not undoable (`can_undo` false): the undo history ends.
  void ReplaceSel(const std::wstring& text, bool can_undo = true);
  void Copy();
  void Cut();
  void Paste();
  // Pastes the clipboard as text (the callback may still take it; `format` is the text
  // format asked for).
  void PasteSpecial(ClipFormat format);
  // Whether the clipboard holds text, or a registered format, that the edit could paste.
  bool CanPaste() const;
  // The character position nearest to a point in window-client coordinates.
  long CharFromPos(UiPoint point) const;
  // false: the selection stays shown while the edit has no focus.
  void HideSelection(bool hide);

  // Many small changes between these two are laid out once, at EndBatch (nested pairs count
  // as one); the caret shows where it ends. A single-line edit lays each change out at once.
  void BeginBatch();
  void EndBatch();

  // Objects (rich_edit_object.h): each one character position. Inserted in place of the
  // selection, the caret after it, or with `position` 0 or more at that character position
  // (past the end: at the end), the selection kept on its text; false for a password edit or
  // when the limit leaves no room.
  bool InsertObject(const RichEditObject& object, long position = -1);
  // The object at a position, as it was inserted; none for text or another embedded picture.
  std::optional<RichEditObject> GetObjectAt(long position) const;
  // The positions in [start, end) where objects stand (end -1: the end of the text).
  std::vector<long> GetObjectPositions(long start, long end) const;
  // The text of [start, end): an object or picture one U+FFFC, a paragraph break "\r".
  std::wstring GetTextRange(long start, long end) const;

  // The program's part in copy, cut, drag, paste and drop (rich_edit_callback.h).
  void SetOleCallback(std::shared_ptr<RichEditOleCallback> callback) { ole_callback_ = std::move(callback); }
  std::shared_ptr<RichEditOleCallback> GetOleCallback() const { return ole_callback_; }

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
  // The size another plain text would need in this edit at `width` (its font and padding),
  // measured on a copy, so the edit's own text, selection and links stay as they are; what
  // GetNaturalSize answers for a text, without the hook. False while the edit has no native
  // edit (before its window, or parked).
  bool MeasureTextCopy(const std::wstring& text, int width, UiSize* size);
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
  // A right click at a point in window-client coordinates: the menu event, when the edit has one.
  void OnNativeRightClick(UiPoint point);
  void OnNativeLinkClick(const std::wstring& address);

  // A read-only rich text shows its web addresses as links; a click on one raises
  // kEventCustomLinkClick, the address then in GetClickedLink.
  const std::wstring& GetClickedLink() const { return clicked_link_; }

 protected:
  void OnPosChanged() override;
  void OnVisibilityChanged() override;

 private:
  friend class internal::PaintedTextInput;

  // The native edit, made on first use.
  internal::RichEditBackend& Backend();
  // A single line of plain text (or a password) is a QLineEdit; anything else a QTextEdit.
  bool WantsLineEdit() const;
  // A read-only rich text nobody selects in is painted, without a native edit.
  bool WantsPainted() const;
  // Makes the native edit again when it is of another kind than the edit now needs.
  void MatchBackend();
  // The user presses, or copying is asked: a painted text gets its native edit.
  void MakeNative();
  // Back to painted text once the focus left with nothing selected.
  void DropNativeWhenIdle();
  // Where the native edit stands (or the painted text is drawn), in the control's widget.
  UiRect TextRect() const;
  void RebuildBackend();
  void ReleaseBackend();
  void ApplyScrollBars();
  // Routes the native edit's keys and mouse through the window's messages.
  void WatchInputWidgets();
  void ApplyLook();

  // The rich text, kept here so that a native edit made again keeps objects and undo.
  std::unique_ptr<internal::RichEditDocument> document_;
  int batch_depth_ = 0;
  bool batch_open_ = false;  // the native edit batches
  std::unique_ptr<internal::RichEditBackend> backend_;
  std::shared_ptr<RichEditOleCallback> ole_callback_;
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
  bool painted_backend_ = false;  // the text is painted, no native edit
  bool native_wanted_ = false;  // the user selects in a read-only text
  bool overflows_ = false;  // a read-only text taller than the edit, which has a scroll bar
  std::unique_ptr<internal::PaintedTextInput> painted_input_;
  bool vscroll_bar_ = true;
  bool want_return_ = false;
  bool want_tab_ = false;
  bool word_wrap_ = true;
  bool sel_all_on_focus_ = false;
  bool no_sel_on_kill_focus_ = true;
  bool context_menu_ = false;
  bool setting_text_ = false;
  std::wstring clicked_link_;
  void MarkLinks();
  std::wstring last_text_;  // to tell a real change from a keystroke the limit cut away
  // The backend's height at `width`, with the text padding.
  int BackendHeight(int width);
  NaturalSizeHook natural_size_hook_;
};

}  // namespace ui
