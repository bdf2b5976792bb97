#include "platform/ui/controls/rich_edit.h"

#include <QPalette>

#include "platform/base/string_util.h"
#include "platform/ui/internal/rich_edit_backend.h"
#include "platform/ui/core/dpi.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/core/string_table.h"
#include "platform/ui/core/text_measure.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/internal/qt_render_context.h"
#include "platform/ui/internal/window_widget.h"
#include "platform/ui/skin/attributes.h"
#include "platform/ui/window/window.h"

namespace ui {

// The native edit is made when the edit joins a window or its text is first set, so a skin's
// attributes (password, multiline) pick the kind before any is made.
RichEdit::RichEdit() { SetCursorType(CursorType::kIBeam); }

RichEdit::~RichEdit() { ReleaseBackend(); }

std::wstring RichEdit::GetType() const { return L"RichEdit"; }

void RichEdit::ReleaseBackend() {
  if (!backend_) return;
  QWidget* widget = backend_->widget();
  QObject::disconnect(widget, nullptr, nullptr, nullptr);
  backend_.reset();
  internal::DisposeWidget(widget);
}

internal::RichEditBackend& RichEdit::Backend() {
  if (!backend_) RebuildBackend();
  return *backend_;
}

bool RichEdit::WantsLineEdit() const { return password_ || (!multi_line_ && !has_images_); }

void RichEdit::MatchBackend() {
  if (backend_ && (line_backend_ != WantsLineEdit() || line_password_ != password_)) {
    RebuildBackend();
  }
}

void RichEdit::WatchInputWidgets() {
  if (!backend_) return;
  if (auto* top = dynamic_cast<internal::WindowWidget*>(internal::WindowClientWidget(GetWindow()))) {
    for (QWidget* input : backend_->inputWidgets()) top->WatchNativeWidget(input);
  }
}

void RichEdit::RebuildBackend() {
  const QString text = backend_ ? backend_->text() : QString();
  long sel_start = -1, sel_end = 0;
  if (backend_) backend_->getSel(sel_start, sel_end);
  ReleaseBackend();
  line_backend_ = WantsLineEdit();
  line_password_ = password_;
  if (line_backend_) {
    backend_ = std::make_unique<internal::LineEditBackend>(this, host(), password_);
  } else {
    backend_ = std::make_unique<internal::TextEditBackend>(this, host());
  }
  setting_text_ = true;
  backend_->setText(text);
  setting_text_ = false;
  if (!text.isEmpty()) backend_->setSel(sel_start, sel_end);
  backend_->setReadOnly(read_only_);
  backend_->enforceLimit(limit_);
  backend_->setWordWrap(word_wrap_ && multi_line_);
  ApplyScrollBars();
  backend_->setPlaceholder(internal::ToQString(prompt_));
  WatchInputWidgets();
  ApplyLook();
  OnPosChanged();
  backend_->widget()->show();
  if (IsFocused()) backend_->widget()->setFocus(Qt::OtherFocusReason);
}

void RichEdit::ApplyLook() {
  if (!backend_) return;
  QWidget* widget = backend_->widget();
  widget->setFont(internal::MakeFont(font_));
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Text, internal::ToQColor(TextColorOrBlack(text_color_)));
  if (!disabled_text_color_.empty()) {
    palette.setColor(QPalette::Disabled, QPalette::Text, internal::ToQColor(TextColorOrBlack(disabled_text_color_)));
  }
  if (!prompt_color_.empty()) {
    palette.setColor(QPalette::PlaceholderText, internal::ToQColor(TextColorOrBlack(prompt_color_)));
  }
  widget->setPalette(palette);
  widget->setEnabled(IsEnabled());
}

void RichEdit::SetWindow(Window* window, Box* parent, bool init) {
  Control::SetWindow(window, parent, init);
  if (!backend_) RebuildBackend();  // watches the input widgets itself
  else WatchInputWidgets();
}

void RichEdit::OnPosChanged() {
  if (!backend_) return;
  UiRect rc = GetPos();
  rc.Deflate(text_padding_);
  rc.Offset(-GetPos().left, -GetPos().top);
  // A single line sits in the middle of the edit, whichever widget shows it.
  const int line = multi_line_ ? 0 : backend_->singleLineHeight();
  if (line > 0 && rc.GetHeight() > line) {
    rc.top += (rc.GetHeight() - line) / 2;
    rc.bottom = rc.top + line;
  }
  backend_->widget()->setGeometry(internal::ToQRect(rc));
}

void RichEdit::OnVisibilityChanged() {
  if (!IsVisible() && IsFocused() && GetWindow()) GetWindow()->KillFocus();
}

void RichEdit::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using namespace skin;
  if (name == L"text") SetText(value);
  else if (name == L"textid") SetTextId(value);
  else if (name == L"font") SetFont(value);
  else if (name == L"normaltextcolor" || name == L"textcolor") SetTextColor(value);
  else if (name == L"disabledtextcolor") {
    disabled_text_color_ = value;
    ApplyLook();
  } else if (name == L"limittext" || name == L"maxchar") SetLimitText(ParseInt(value));
  else if (name == L"readonly") SetReadOnly(ParseBool(value));
  else if (name == L"password") SetPassword(ParseBool(value));
  else if (name == L"multiline") SetMultiLine(ParseBool(value));
  else if (name == L"vscrollbar") EnableVScrollBar(ParseBool(value));
  else if (name == L"wantreturn" || name == L"wantreturnmsg") SetWantReturn(ParseBool(value));
  else if (name == L"wanttab") SetWantTab(ParseBool(value));
  else if (name == L"wordwrap") SetWordWrap(ParseBool(value));
  else if (name == L"autoselall" || name == L"selallonfocus") SetSelAllOnFocus(ParseBool(value));
  else if (name == L"nosel") SetNoSelOnKillFocus(ParseBool(value));
  else if (name == L"prompttext") SetPromptText(value);
  else if (name == L"prompttextid") SetPromptTextId(value);
  else if (name == L"promptcolor") {
    prompt_color_ = value;
    ApplyLook();
  } else if (name == L"textpadding") SetTextPadding(ParseRect(value));
  else if (name == L"menu") SetContextMenuEnabled(ParseBool(value));
  else Control::SetAttribute(name, value);
}

void RichEdit::SetEnabled(bool enabled) {
  Control::SetEnabled(enabled);
  if (backend_) backend_->widget()->setEnabled(IsEnabled());
}

void RichEdit::SetFocus() {
  Control::SetFocus();
  if (backend_ && IsFocused()) backend_->widget()->setFocus(Qt::OtherFocusReason);
}

void RichEdit::HandleMessage(EventArgs& msg) {
  if (msg.Type == kEventSetFocus) {
    if (backend_) {
      if (!backend_->widget()->hasFocus()) backend_->widget()->setFocus(Qt::OtherFocusReason);
      if (sel_all_on_focus_) SetSelAll();
    }
    return;
  }
  if (msg.Type == kEventKillFocus) {
    if (no_sel_on_kill_focus_) SetSelNone();
    return;
  }
  Control::HandleMessage(msg);
}

UiSize RichEdit::EstimateContentSize(UiSize available) {
  int width = GetFixedWidth() >= 0 ? GetFixedWidth() : available.cx;
  return GetNaturalSize(width, -1);
}

std::wstring RichEdit::GetText() const {
  return backend_ ? internal::FromQString(backend_->text()) : std::wstring();
}
std::string RichEdit::GetUTF8Text() const { return nbase::WideToUTF8(GetText()); }

void RichEdit::SetText(const std::wstring& text) {
  setting_text_ = true;
  Backend().setText(internal::ToQString(text));
  backend_->enforceLimit(limit_);
  setting_text_ = false;
  last_text_ = GetText();
  // Whoever measured the old text (a list keeping its rows' sizes) measures again.
  Arrange();
}

void RichEdit::SetUTF8Text(const std::string& text) { SetText(nbase::UTF8ToWide(text)); }
void RichEdit::SetTextId(const std::wstring& id) { SetText(MutiLanSupport::GetInstance()->GetStringViaID(id)); }
int RichEdit::GetTextLength() const {
  return backend_ ? static_cast<int>(backend_->text().size()) : 0;
}

void RichEdit::SetLimitText(int max_chars) {
  limit_ = max_chars > 0 ? max_chars : 0;
  if (!backend_) return;
  setting_text_ = true;
  backend_->enforceLimit(limit_);
  setting_text_ = false;
  last_text_ = GetText();
}

void RichEdit::SetReadOnly(bool read_only) {
  read_only_ = read_only;
  if (backend_) backend_->setReadOnly(read_only);
}

void RichEdit::SetPassword(bool password) {
  if (password_ == password) return;
  password_ = password;
  MatchBackend();
}

void RichEdit::EnableVScrollBar(bool enable) {
  vscroll_bar_ = enable;
  ApplyScrollBars();
}

void RichEdit::ApplyScrollBars() {
  if (backend_) backend_->setScrollBars(multi_line_, multi_line_ && vscroll_bar_);
}

void RichEdit::SetMultiLine(bool multi_line) {
  multi_line_ = multi_line;
  MatchBackend();
  if (!backend_) return;
  backend_->setWordWrap(word_wrap_ && multi_line_);
  ApplyScrollBars();
  OnPosChanged();
}

void RichEdit::SetWordWrap(bool wrap) {
  word_wrap_ = wrap;
  if (backend_) backend_->setWordWrap(word_wrap_ && multi_line_);
}

void RichEdit::SetPromptText(const std::wstring& text) {
  prompt_ = text;
  if (backend_) backend_->setPlaceholder(internal::ToQString(text));
}

void RichEdit::SetPromptTextId(const std::wstring& id) {
  SetPromptText(MutiLanSupport::GetInstance()->GetStringViaID(id));
}

void RichEdit::SetTextColor(const std::wstring& color) {
  text_color_ = color;
  ApplyLook();
}

void RichEdit::SetFont(const std::wstring& font) {
  font_ = font;
  ApplyLook();
  OnPosChanged();  // a single line's height follows the font
}

void RichEdit::SetTextPadding(const UiRect& padding, bool need_dpi_scale) {
  text_padding_ = padding;
  if (need_dpi_scale) DpiManager::GetInstance()->ScaleRect(text_padding_);
  OnPosChanged();
}

void RichEdit::SetSel(long start, long end) { Backend().setSel(start, end); }
void RichEdit::GetSel(long& start, long& end) const {
  if (backend_) {
    backend_->getSel(start, end);
  } else {
    start = end = 0;
  }
}
std::wstring RichEdit::GetSelText() const {
  return backend_ ? internal::FromQString(backend_->selectedText()) : std::wstring();
}
void RichEdit::ReplaceSel(const std::wstring& text, bool can_undo) {
  (void)can_undo;
  Backend().replaceSel(internal::ToQString(text));
}
void RichEdit::Copy() { Backend().copy(); }
void RichEdit::Cut() { Backend().cut(); }
void RichEdit::Paste() { Backend().paste(); }

bool RichEdit::InsertImage(const std::wstring& path, int width, int height) {
  if (limit_ > 0 && GetTextLength() >= limit_) return false;
  if (password_) return false;
  // Images need the rich text widget: a single line moves to one with its text and caret.
  has_images_ = true;
  MatchBackend();
  return Backend().insertImage(internal::ToQString(path), width, height);
}

std::vector<std::wstring> RichEdit::GetImagePaths() const {
  return backend_ ? backend_->imagePaths() : std::vector<std::wstring>();
}

UiSize RichEdit::GetNaturalSize(int width, int height) {
  (void)height;
  if (natural_size_hook_) {
    UiSize size;
    if (natural_size_hook_(width, &size)) return size;
  }
  UiSize size;
  size.cy = BackendHeight(width);
  size.cx = std::min(width, Backend().naturalWidth() + text_padding_.left + text_padding_.right);
  return size;
}

int RichEdit::GetNaturalHeight(int width) {
  if (natural_size_hook_) {
    UiSize size;
    if (natural_size_hook_(width, &size)) return size.cy;
  }
  return BackendHeight(width);
}

int RichEdit::BackendHeight(int width) {
  const int inner = width - text_padding_.left - text_padding_.right;
  return Backend().naturalHeight(inner) + text_padding_.top + text_padding_.bottom;
}

bool RichEdit::OnNativeKey(UINT vk, bool shift, bool control) {
  (void)shift;
  (void)control;
  if (vk == VK_RETURN && !(want_return_ && multi_line_)) {
    SendEvent(kEventReturn, vk, 0, static_cast<wchar_t>(vk));
    return true;
  }
  if (vk == VK_TAB && !want_tab_) {
    SendEvent(kEventTab, vk, 0, static_cast<wchar_t>(vk));
    return true;
  }
  return false;
}

void RichEdit::OnNativeFocusIn() {
  if (GetWindow() && !IsFocused()) GetWindow()->SetFocus(this);
}

void RichEdit::OnNativeTextChanged() {
  if (setting_text_ || !backend_) return;
  setting_text_ = true;
  backend_->enforceLimit(limit_);
  setting_text_ = false;
  std::wstring text = GetText();
  if (text == last_text_) return;
  last_text_ = std::move(text);
  ArrangeIfAutoSized();
  SendEvent(kEventTextChange);
}

}  // namespace ui
