#include "platform/ui/controls/rich_edit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>

#include <algorithm>
#include <limits>

#include "platform/base/string_util.h"
#include "platform/ui/internal/rich_edit_backend.h"
#include "platform/ui/internal/rich_edit_objects.h"
#include "platform/ui/core/dpi.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/core/string_table.h"
#include "platform/ui/core/text_measure.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/core/introspection.h"
#include "platform/ui/internal/qt_render_context.h"
#include "platform/ui/internal/window_widget.h"
#include "platform/ui/skin/attributes.h"
#include "platform/ui/window/window.h"

namespace ui {

namespace internal {

// The mouse on a read-only rich text, as the window routes it to the edit: a left press on the
// text (the window's focus has made the native edit by then) is handed to the native edit, and
// so are the moves and the release of that press after it, so the user selects as in a native
// edit; a double click on a painted text starts the same. A right click on a painted text raises
// the menu event only when the edit has a menu, as a native edit's does. None of these reach the
// edit's handlers or its parents: a native edit takes its own presses and releases too.
class PaintedTextInput : public QObject {
 public:
  explicit PaintedTextInput(RichEdit* owner) : owner_(owner) {}

  // True when the event was the text's.
  bool OnMouse(const EventArgs& msg) {
    // The native edit's moves come back through the window, which watches its input: the one
    // handed over now is not handed over again.
    if (sending_) return msg.Type == kEventMouseMove || msg.Type == kEventMouseDoubleClick;
    switch (msg.Type) {
      case kEventMouseMove:
        if (!forwarding_) return false;
        Forward(QEvent::MouseMove, msg.ptMouse, Qt::NoButton, Qt::LeftButton);
        return true;
      case kEventMouseButtonUp:
        if (!forwarding_) return false;
        forwarding_ = false;
        Forward(QEvent::MouseButtonRelease, msg.ptMouse, Qt::LeftButton, Qt::NoButton);
        return true;
      case kEventMouseButtonDown:
        forwarding_ = false;
        if (!OnText(msg.ptMouse) || !owner_->read_only_ || owner_->line_backend_) return false;
        return Press(msg.ptMouse);
      case kEventMouseDoubleClick:
        // A native edit's own double click comes to the window too: only a painted text's is.
        if (!owner_->painted_backend_ || !OnText(msg.ptMouse)) return false;
        forwarding_ = false;
        return Press(msg.ptMouse);
      case kEventMouseRightButtonDown:
      case kEventMouseRightButtonUp:
        return owner_->painted_backend_ && OnText(msg.ptMouse);
      case kEventMouseMenu:
        return owner_->painted_backend_ && OnText(msg.ptMouse) && !(owner_->context_menu_ && owner_->IsEnabled());
      default:
        return false;
    }
  }

 private:
  bool OnText(const UiPoint& pt) const {
    if (!owner_->backend_ || !owner_->IsEnabled()) return false;
    const UiRect& pos = owner_->GetPos();
    return internal::ToQRect(owner_->TextRect()).contains(QPoint(pt.x - pos.left, pt.y - pos.top));
  }

  bool Press(const UiPoint& pt) {
    owner_->MakeNative();
    QWidget* edit = owner_->backend_ ? owner_->backend_->widget() : nullptr;
    if (!edit) return false;
    edit->setFocus(Qt::MouseFocusReason);
    if (owner_->GetWindow() && !owner_->IsFocused()) owner_->GetWindow()->SetFocus(owner_);
    if (!owner_->backend_ || owner_->backend_->widget() != edit) return true;
    forwarding_ = true;
    Forward(QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton);
    return true;
  }

  // The event, as the native edit's input widget would have had it.
  void Forward(QEvent::Type type, const UiPoint& pt, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QWidget* target = owner_->backend_ ? owner_->backend_->mouseTarget() : nullptr;
    QWidget* client = internal::WindowClientWidget(owner_->GetWindow());
    if (!target || !client || !client->isAncestorOf(target)) {
      forwarding_ = false;
      return;
    }
    const QPoint at(pt.x, pt.y);
    QMouseEvent event(type, QPointF(target->mapFrom(client, at)), QPointF(at), QPointF(client->mapToGlobal(at)),
                      button, buttons, QGuiApplication::keyboardModifiers());
    const QPointer<PaintedTextInput> self(this);
    sending_ = true;
    QApplication::sendEvent(target, &event);
    if (self) sending_ = false;
  }

  RichEdit* owner_;
  bool forwarding_ = false;  // a press handed to the native edit is under way
  bool sending_ = false;     // an event is being handed to the native edit
};

}  // namespace internal

// The native edit is made when the edit joins a window or its text is first set, so a skin's
// attributes (password, multiline) pick the kind before any is made. A painted text owns no
// widget: the edit gets one with its first native edit, and keeps it.
RichEdit::RichEdit() : painted_input_(std::make_unique<internal::PaintedTextInput>(this)) {
  SetCursorType(CursorType::kIBeam);
}

RichEdit::~RichEdit() {
  ReleaseBackend();
  if (document_) PublishObject(introspection::kRichEditDocumentProperty, nullptr);
}

void RichEdit::HandleMessageTemplate(EventArgs& msg) {
  if (painted_input_->OnMouse(msg)) return;
  Control::HandleMessageTemplate(msg);
}

std::wstring RichEdit::GetType() const { return L"RichEdit"; }

void RichEdit::ReleaseBackend() {
  if (!backend_) return;
  // A batch does not outlive its native edit: the rest of it is laid out change by change.
  if (batch_open_) backend_->endBatch();
  batch_open_ = false;
  QWidget* widget = backend_->widget();
  if (widget) QObject::disconnect(widget, nullptr, nullptr, nullptr);
  backend_.reset();
  internal::DisposeWidget(widget);
}

internal::RichEditBackend& RichEdit::Backend() {
  if (!backend_) RebuildBackend();
  return *backend_;
}

bool RichEdit::WantsLineEdit() const { return password_ || (!multi_line_ && !has_images_); }

bool RichEdit::WantsPainted() const {
  return read_only_ && !WantsLineEdit() && !native_wanted_ && !overflows_ && !IsFocused();
}

void RichEdit::MatchBackend() {
  if (backend_ && (line_backend_ != WantsLineEdit() || line_password_ != password_ ||
                   (!line_backend_ && painted_backend_ != WantsPainted()))) {
    RebuildBackend();
  }
}

void RichEdit::MakeNative() {
  native_wanted_ = true;
  MatchBackend();
}

void RichEdit::DropNativeWhenIdle() {
  // Later: the focus may be passing through, and the edit may be inside its own handlers. Not
  // from a widget's event, so that the native edit goes at once rather than at a later turn.
  QTimer::singleShot(0, painted_input_.get(), ToWeakCallback([this] {
    if (!read_only_ || painted_backend_ || IsFocused()) return;
    long start = 0, end = 0;
    GetSel(start, end);
    if (start != end) return;  // a selection kept shown stays native
    native_wanted_ = false;
    MatchBackend();
  }));
}

void RichEdit::WatchInputWidgets() {
  if (!backend_) return;
  if (auto* top = dynamic_cast<internal::WindowWidget*>(internal::WindowClientWidget(GetWindow()))) {
    for (QWidget* input : backend_->inputWidgets()) top->WatchNativeWidget(input);
  }
}

void RichEdit::RebuildBackend() {
  // A rich text edit made again takes over the owner's document as it stands (objects,
  // undo); only text moves between a line and a rich text edit.
  const bool had_document = backend_ && !line_backend_;
  const QString text = backend_ ? backend_->text() : QString();
  long sel_start = -1, sel_end = 0;
  if (backend_) backend_->getSel(sel_start, sel_end);
  ReleaseBackend();
  line_backend_ = WantsLineEdit();
  line_password_ = password_;
  painted_backend_ = !line_backend_ && WantsPainted();
  bool keeps_document = false;
  bool new_document = false;
  if (line_backend_) {
    backend_ = std::make_unique<internal::LineEditBackend>(this, host(), password_);
  } else {
    if (!document_) {
      document_ = std::make_unique<internal::RichEditDocument>();
      new_document = true;
      PublishObject(introspection::kRichEditDocumentProperty, document_->doc.get());
    }
    if (painted_backend_) {
      backend_ = std::make_unique<internal::PaintedTextBackend>(this, document_->doc.get());
    } else {
      backend_ = std::make_unique<internal::TextEditBackend>(this, host(), document_->doc.get());
    }
    keeps_document = had_document;
  }
  // A new line or a brand-new document is empty already: every row's text made empty cost a
  // document's clearing and a new layout.
  if (!keeps_document && !(text.isEmpty() && (line_backend_ || new_document))) {
    setting_text_ = true;
    backend_->setText(text);
    setting_text_ = false;
  }
  if (!text.isEmpty()) backend_->setSel(sel_start, sel_end);
  backend_->setReadOnly(read_only_);
  backend_->enforceLimit(GetLimitText());
  backend_->setWordWrap(word_wrap_ && multi_line_);
  ApplyScrollBars();
  backend_->setPlaceholder(internal::ToQString(prompt_));
  WatchInputWidgets();
  ApplyLook();
  OnPosChanged();
  Invalidate();
  QWidget* widget = backend_ ? backend_->widget() : nullptr;
  if (!widget) return;
  widget->show();
  if (IsFocused()) widget->setFocus(Qt::OtherFocusReason);
}

void RichEdit::ApplyLook() {
  if (!backend_) return;
  QWidget* widget = backend_->widget();
  if (!widget) {
    // Painted: the colours are taken at each paint.
    backend_->setFont(internal::MakeFont(font_));
    Invalidate();
    return;
  }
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

UiRect RichEdit::TextRect() const {
  UiRect rc = GetPos();
  rc.Deflate(text_padding_);
  rc.Offset(-GetPos().left, -GetPos().top);
  // A single line sits in the middle of the edit, whichever widget shows it.
  const int line = multi_line_ || !backend_ ? 0 : backend_->singleLineHeight();
  if (line > 0 && rc.GetHeight() > line) {
    rc.top += (rc.GetHeight() - line) / 2;
    rc.bottom = rc.top + line;
  }
  return rc;
}

void RichEdit::OnPosChanged() {
  if (!backend_) return;
  const UiRect rc = TextRect();
  if (read_only_ && multi_line_ && vscroll_bar_ && !line_backend_ && !IsParked() && rc.GetWidth() > 0 &&
      rc.GetHeight() > 0) {
    // Only a native edit scrolls a text taller than the edit.
    const bool overflows = backend_->naturalHeight(rc.GetWidth()) > rc.GetHeight();
    if (overflows != overflows_) {
      overflows_ = overflows;
      MatchBackend();  // places the new backend
      return;
    }
  }
  if (QWidget* widget = backend_->widget()) widget->setGeometry(internal::ToQRect(rc));
}

void RichEdit::PaintText(IRenderContext* ctx) {
  if (!painted_backend_ || !backend_) return;
  auto* qt = dynamic_cast<internal::QtRenderContext*>(ctx);
  if (!qt) return;
  QColor color = internal::ToQColor(TextColorOrBlack(text_color_));
  if (!IsEnabled()) {
    color = disabled_text_color_.empty() ? QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text)
                                         : internal::ToQColor(TextColorOrBlack(disabled_text_color_));
  }
  QRect rect = internal::ToQRect(TextRect());
  rect.translate(GetPos().left, GetPos().top);
  static_cast<internal::PaintedTextBackend*>(backend_.get())->paint(qt->painter(), rect, color);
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
    Invalidate();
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
  if (QWidget* widget = backend_ ? backend_->widget() : nullptr) widget->setEnabled(IsEnabled());
}

void RichEdit::SetFocus() {
  Control::SetFocus();
  QWidget* widget = backend_ ? backend_->widget() : nullptr;
  if (widget && IsFocused()) widget->setFocus(Qt::OtherFocusReason);
}

void RichEdit::HandleMessage(EventArgs& msg) {
  if (msg.Type == kEventSetFocus) {
    if (backend_) {
      // A painted text given the focus (Tab, the program) can be copied from: it goes native.
      if (painted_backend_) MakeNative();
      QWidget* widget = backend_->widget();
      if (widget && !widget->hasFocus()) widget->setFocus(Qt::OtherFocusReason);
      if (sel_all_on_focus_) SetSelAll();
    }
    return;
  }
  if (msg.Type == kEventKillFocus) {
    if (no_sel_on_kill_focus_) SetSelNone();
    if (read_only_ && !painted_backend_ && backend_ && !line_backend_) DropNativeWhenIdle();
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
  backend_->enforceLimit(GetLimitText());
  setting_text_ = false;
  MarkLinks();
  last_text_ = GetText();
  // Whoever measured the old text (a list keeping its rows' sizes) measures again.
  Arrange();
}

void RichEdit::SetUTF8Text(const std::string& text) { SetText(nbase::UTF8ToWide(text)); }
void RichEdit::SetTextId(const std::wstring& id) { SetText(MutiLanSupport::GetInstance()->GetStringViaID(id)); }
int RichEdit::GetTextLength() const { return backend_ ? backend_->length() : 0; }

void RichEdit::SetLimitText(int max_chars) {
  limit_ = max_chars > 0 ? max_chars : 0;
  if (!backend_) return;
  setting_text_ = true;
  backend_->enforceLimit(GetLimitText());
  setting_text_ = false;
  last_text_ = GetText();
}

void RichEdit::SetReadOnly(bool read_only) {
  read_only_ = read_only;
  MatchBackend();
  if (backend_) backend_->setReadOnly(read_only);
  MarkLinks();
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

void RichEdit::SetSel(long start, long end) {
  // A selection shows in a native edit only.
  if (painted_backend_ && start >= 0 && start != end) MakeNative();
  Backend().setSel(start, end);
}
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
  // Qt's own insertion would make two breaks of "\r\n".
  QString normal = internal::ToQString(text);
  normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  long start = 0, end = 0;
  GetSel(start, end);
  const int room = GetLimitText() - (GetTextLength() - static_cast<int>(end - start));
  if (normal.size() > room) {
    qsizetype keep = std::max(0, room);
    if (keep > 0 && normal.at(keep - 1).isHighSurrogate()) --keep;  // no half character
    normal.truncate(keep);
  }
  Backend().replaceSelection(normal, can_undo);
}
// The clipboard goes through the native edit, which asks the program's callback.
void RichEdit::Copy() {
  if (painted_backend_) MakeNative();
  Backend().copy();
}
void RichEdit::Cut() {
  if (painted_backend_) MakeNative();
  Backend().cut();
}
void RichEdit::Paste() {
  if (painted_backend_) MakeNative();
  Backend().paste();
}
void RichEdit::PasteSpecial(ClipFormat format) {
  (void)format;  // every paste of the edit is text, or what the callback makes of it
  if (painted_backend_) MakeNative();
  Backend().pasteText();
}
bool RichEdit::CanPaste() const { return backend_ && IsEnabled() && backend_->canPaste(); }

long RichEdit::CharFromPos(UiPoint point) const {
  if (!backend_) return 0;
  const UiRect text = TextRect();
  const QPoint local(point.x - GetPos().left - text.left, point.y - GetPos().top - text.top);
  return backend_->charFromPos(local);
}

void RichEdit::HideSelection(bool hide) {
  // A selection shown without the focus is a native edit's.
  if (!hide && painted_backend_) MakeNative();
  if (backend_) backend_->setShowSelectionUnfocused(!hide);
}

void RichEdit::BeginBatch() {
  if (batch_depth_++ > 0) return;
  batch_open_ = Backend().beginBatch();
}

void RichEdit::EndBatch() {
  if (batch_depth_ == 0 || --batch_depth_ > 0) return;
  if (batch_open_ && backend_) backend_->endBatch();
  batch_open_ = false;
}

bool RichEdit::InsertObject(const RichEditObject& object, long position) {
  if (password_) return false;
  long start = 0, end = 0;
  if (position < 0) GetSel(start, end);  // the selection goes
  if (GetTextLength() - (end - start) + 1 > GetLimitText()) return false;
  // Objects need the rich text widget: a single line moves to one with its text and caret.
  has_images_ = true;
  MatchBackend();
  const int at = position < 0 ? -1 : static_cast<int>(std::min<long>(position, std::numeric_limits<int>::max()));
  return Backend().insertObject(object, at);
}

std::optional<RichEditObject> RichEdit::GetObjectAt(long position) const {
  if (!backend_ || position < 0 || position > std::numeric_limits<int>::max()) return std::nullopt;
  return backend_->objectAt(static_cast<int>(position));
}

std::vector<long> RichEdit::GetObjectPositions(long start, long end) const {
  if (!backend_) return {};
  const int length = backend_->length();
  const int from = static_cast<int>(std::clamp<long>(start, 0, length));
  const int to = end < 0 ? length : static_cast<int>(std::clamp<long>(end, from, length));
  return backend_->objectPositions(from, to);
}

std::wstring RichEdit::GetTextRange(long start, long end) const {
  if (!backend_ || start < 0 || (end >= 0 && start >= end)) return {};
  const int length = backend_->length();
  const int from = static_cast<int>(std::min<long>(start, length));
  const int to = end < 0 ? length : static_cast<int>(std::min<long>(end, length));
  return internal::FromQString(backend_->textRange(from, to));
}

bool RichEdit::InsertImage(const std::wstring& path, int width, int height) {
  if (GetTextLength() >= GetLimitText()) return false;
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

bool RichEdit::MeasureTextCopy(const std::wstring& text, int width, UiSize* size) {
  if (!backend_ || !size) return false;
  const int horizontal = text_padding_.left + text_padding_.right;
  const std::optional<QSize> measured = backend_->measureText(internal::ToQString(text), width - horizontal);
  if (!measured) return false;
  size->cx = std::min(width, measured->width() + horizontal);
  size->cy = measured->height() + text_padding_.top + text_padding_.bottom;
  return true;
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

void RichEdit::OnNativeRightClick(UiPoint point) {
  if (context_menu_ && IsEnabled()) SendEvent(kEventMouseMenu, 0, 0, 0, point);
}

void RichEdit::OnNativeLinkClick(const std::wstring& address) {
  clicked_link_ = address;
  SendEvent(kEventCustomLinkClick);
}

void RichEdit::MarkLinks() {
  if (!backend_ || !read_only_) return;
  const bool was_setting = setting_text_;
  setting_text_ = true;  // formats only: no text change
  backend_->markLinks();
  setting_text_ = was_setting;
}

void RichEdit::OnNativeTextChanged() {
  if (!setting_text_) MarkLinks();
  if (setting_text_ || !backend_) return;
  setting_text_ = true;
  backend_->enforceLimit(GetLimitText());
  setting_text_ = false;
  std::wstring text = GetText();
  if (text == last_text_) return;
  last_text_ = std::move(text);
  ArrangeIfAutoSized();
  SendEvent(kEventTextChange);
}

}  // namespace ui
