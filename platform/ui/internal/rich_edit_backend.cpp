#include "platform/ui/internal/rich_edit_backend.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPalette>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QUrl>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/controls/rich_edit_callback.h"
#include "platform/ui/internal/plain_script.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/internal/rich_edit_objects.h"
#include "platform/ui/internal/window_widget.h"

namespace ui::internal {

namespace {

// Hands keys and focus to the owning RichEdit before Qt's editing.
template <typename Base>
class OwnedEdit : public Base {
 public:
  OwnedEdit(RichEdit* owner, QWidget* parent) : Base(parent), owner_(owner) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    UINT vk = VirtualKeyFromQt(event->key());
    if (vk && owner_->OnNativeKey(vk, event->modifiers() & Qt::ShiftModifier,
                                  event->modifiers() & Qt::ControlModifier)) {
      event->accept();
      return;
    }
    Base::keyPressEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    Base::focusInEvent(event);
    owner_->OnNativeFocusIn();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    Base::mouseReleaseEvent(event);
    if constexpr (std::is_base_of_v<QTextEdit, Base>) {
      // A read-only text's web addresses are links (TextEditBackend::markLinks).
      if (event->button() == Qt::LeftButton && this->isReadOnly()) {
        const QString href = this->anchorAt(event->position().toPoint());
        if (!href.isEmpty()) owner_->OnNativeLinkClick(FromQString(href));
        return;
      }
    }
    // The window sees no button of a native edit: the edit's menu event comes from here.
    if (event->button() != Qt::RightButton) return;
    const QPoint pt = this->window()->mapFromGlobal(event->globalPosition().toPoint());
    owner_->OnNativeRightClick(UiPoint{pt.x(), pt.y()});
  }
  bool focusNextPrevChild(bool) override { return false; }  // Tab is the owner's business

 private:
  RichEdit* owner_;
};

// What leaves the edit (copy, cut, drag) and what comes in (paste, drop) passes the owner's
// callback first; what the edit then does itself is plain text.
class RichTextEdit : public OwnedEdit<QTextEdit> {
 public:
  RichTextEdit(RichEdit* owner, QWidget* parent) : OwnedEdit<QTextEdit>(owner, parent), owner_(owner) {}

  // The operation the next data asked for serves.
  void setOperation(std::uint32_t operation) { operation_ = operation; }

 protected:
  QMimeData* createMimeDataFromSelection() const override {
    const QTextCursor cursor = textCursor();
    if (auto callback = owner_->GetOleCallback()) {
      std::shared_ptr<DataObject> data;
      const CharRange range{cursor.selectionStart(), cursor.selectionEnd()};
      if (callback->GetClipboardData(range, operation_, &data) == S_OK && data) {
        return MimeFromDataObject(*data).release();
      }
    }
    // The edit's own copy: the text without its objects, which only the callback can carry.
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.remove(QChar::ObjectReplacementCharacter);
    auto* mime = new QMimeData;
    mime->setText(text);
    return mime;
  }

  bool canInsertFromMimeData(const QMimeData* source) const override {
    if (source->hasText()) return true;
    // A format the program registered (its own rich content) may be taken by its callback;
    // a picture alone is not pasted.
    for (const QString& type : source->formats()) {
      if (!type.contains(QLatin1Char('/')) && !type.isEmpty()) return true;
    }
    return false;
  }

  void insertFromMimeData(const QMimeData* source) override {
    if (isReadOnly()) return;
    const std::uint32_t operation = operation_ == RECO_DROP ? RECO_DROP : RECO_PASTE;
    if (auto callback = owner_->GetOleCallback()) {
      MimeDataObject data(source);
      ClipFormat format = 0;
      if (callback->QueryAcceptData(&data, &format, operation, true) == S_FALSE) return;
    }
    if (source->hasText()) owner_->ReplaceSel(FromQString(source->text()), true);
  }

  void dropEvent(QDropEvent* event) override {
    operation_ = RECO_DROP;
    OwnedEdit<QTextEdit>::dropEvent(event);
    operation_ = RECO_COPY;
  }

  void keyPressEvent(QKeyEvent* event) override {
    // Qt's own cut keys (Ctrl+X, Shift+Delete) take the data as a copy does: say it is a cut.
    const bool cut = event->matches(QKeySequence::Cut);
    if (cut) operation_ = RECO_CUT;
    OwnedEdit<QTextEdit>::keyPressEvent(event);
    if (cut) operation_ = RECO_COPY;
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    // A drag starts from here.
    operation_ = RECO_DRAG;
    OwnedEdit<QTextEdit>::mouseMoveEvent(event);
    operation_ = RECO_COPY;
  }

 private:
  RichEdit* owner_;
  std::uint32_t operation_ = RECO_COPY;
};

bool ClipboardHasPastable() {
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  if (!mime) return false;
  if (mime->hasText() && !mime->text().isEmpty()) return true;
  for (const QString& type : mime->formats()) {
    if (!type.contains(QLatin1Char('/')) && !type.isEmpty()) return true;
  }
  return false;
}

}  // namespace

DocumentBackend::DocumentBackend(QTextDocument* doc) : doc_(doc) {
  RegisterObjectHandler(doc);
  contents_changed_ = QObject::connect(doc, &QTextDocument::contentsChanged, doc, [this] {
    height_measure_.valid = false;
    width_measure_.valid = false;
  });
}

DocumentBackend::~DocumentBackend() { QObject::disconnect(contents_changed_); }

QColor DocumentBackend::LinkColor() const { return QGuiApplication::palette().color(QPalette::Link); }

TextEditBackend::TextEditBackend(RichEdit* owner, QWidget* parent, QTextDocument* doc)
    : DocumentBackend(doc), edit_(new RichTextEdit(owner, parent)) {
  edit_->setDocument(doc);
  edit_->setAcceptRichText(false);
  edit_->setFrameStyle(QFrame::NoFrame);
  edit_->setContextMenuPolicy(Qt::NoContextMenu);
  edit_->setTabChangesFocus(false);
  edit_->document()->setDocumentMargin(1);
  // The box behind shows through. A palette rather than a style sheet: a sheet of its own
  // gives every edit a style to build and polish, a cost each row of a long list paid.
  QPalette palette = edit_->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  edit_->setPalette(palette);
  edit_->viewport()->setAutoFillBackground(false);
  QObject::connect(edit_, &QTextEdit::textChanged, edit_, [owner] { owner->OnNativeTextChanged(); });
}

TextEditBackend::~TextEditBackend() {
  // The document stays with the owner; the widget, disposed of later, lets go of it now, and
  // the document is laid out for no widget again.
  edit_->setDocument(nullptr);
  doc_->documentLayout()->setPaintDevice(nullptr);
}

QColor TextEditBackend::LinkColor() const { return edit_->palette().color(QPalette::Link); }

void TextEditBackend::copy() {
  auto* edit = static_cast<RichTextEdit*>(edit_);
  edit->setOperation(RECO_COPY);
  edit_->copy();
}

void TextEditBackend::cut() {
  auto* edit = static_cast<RichTextEdit*>(edit_);
  edit->setOperation(RECO_CUT);
  edit_->cut();
  edit->setOperation(RECO_COPY);
}

int DocumentBackend::length() const { return doc_->characterCount() - 1; }

QString DocumentBackend::textRange(int start, int end) const {
  QTextDocument* doc = doc_;
  const int total = length();
  start = std::clamp(start, 0, total);
  end = std::clamp(end, start, total);
  QString text;
  text.reserve(end - start);
  // Block by block: a block's text, then its break, which ends every block but the last.
  for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
    const int from = std::max(start, block.position());
    const int block_end = block.position() + block.length() - 1;  // where its break stands
    const int to = std::min(end, block_end);
    if (to > from) text += block.text().mid(from - block.position(), to - from);
    if (end > block_end && block_end >= start) text += QLatin1Char('\r');
  }
  text.replace(QChar::LineSeparator, QLatin1Char('\r'));
  return text;
}

std::optional<RichEditObject> DocumentBackend::objectAt(int position) const {
  if (position < 0 || position >= length()) return std::nullopt;
  const QTextBlock block = doc_->findBlock(position);
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!fragment.contains(position)) continue;
    return ObjectFromFormat(fragment.charFormat());
  }
  return std::nullopt;
}

std::vector<long> DocumentBackend::objectPositions(int start, int end) const {
  std::vector<long> positions;
  QTextDocument* doc = doc_;
  for (QTextBlock block = doc->findBlock(std::max(0, start)); block.isValid() && block.position() < end;
       block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.charFormat().objectType() != kRichObjectType) continue;
      // Equal objects side by side may share one fragment.
      for (int p = fragment.position(); p < fragment.position() + fragment.length(); ++p) {
        if (p >= start && p < end) positions.push_back(p);
      }
    }
  }
  return positions;
}

QTextCursor TextEditBackend::Cursor() const { return batch_cursor_ ? *batch_cursor_ : edit_->textCursor(); }

void TextEditBackend::SetCursor(const QTextCursor& cursor) {
  if (batch_cursor_) *batch_cursor_ = cursor;
  else edit_->setTextCursor(cursor);
}

bool DocumentBackend::insertObject(const RichEditObject& object, int position) {
  if (position >= 0) {
    // Elsewhere than the selection: the caret and selection stay on the text they were on.
    QTextCursor at(doc_);
    at.setPosition(std::min(position, length()));
    at.insertText(QString(QChar::ObjectReplacementCharacter), ObjectFormat(object));
    return true;
  }
  QTextCursor cursor = Cursor();
  cursor.insertText(QString(QChar::ObjectReplacementCharacter), ObjectFormat(object));
  // Typing after the object is plain text again.
  cursor.setCharFormat(QTextCharFormat());
  SetCursor(cursor);
  return true;
}

bool TextEditBackend::beginBatch() {
  batch_cursor_ = edit_->textCursor();
  batch_cursor_->beginEditBlock();
  return true;
}

void TextEditBackend::endBatch() {
  if (!batch_cursor_) return;
  QTextCursor cursor = *batch_cursor_;
  batch_cursor_.reset();
  cursor.endEditBlock();
  edit_->setTextCursor(cursor);
}

void DocumentBackend::replaceSelection(const QString& text, bool can_undo) {
  QTextDocument* doc = doc_;
  QTextCursor cursor = Cursor();
  if (!can_undo) doc->setUndoRedoEnabled(false);  // a change that cannot be undone ends the history
  cursor.insertText(text, QTextCharFormat());
  if (!can_undo) doc->setUndoRedoEnabled(true);
  SetCursor(cursor);
}

int TextEditBackend::charFromPos(const QPoint& point) const {
  return edit_->cursorForPosition(edit_->viewport()->mapFrom(edit_, point)).position();
}

bool TextEditBackend::canPaste() const { return !edit_->isReadOnly() && ClipboardHasPastable(); }

void DocumentBackend::markLinks() {
  // Web addresses up to a space or an object; closing punctuation after one is no part of it.
  static const QRegularExpression kAddress(QStringLiteral(R"((?:https?://|www\.)[^\s<>"\x{FFFC}\x{2029}]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
  static const QString kTrailing = QStringLiteral(".,;:!?)]}'\"\u3002\uFF0C\uFF1B\uFF1A\uFF01\uFF1F\uFF09\u3011");
  QTextDocument* doc = doc_;
  const QString text = textRange(0, length());
  for (auto it = kAddress.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    QString address = match.captured();
    while (!address.isEmpty() && kTrailing.contains(address.back())) address.chop(1);
    const int start = static_cast<int>(match.capturedStart());
    QTextCursor cursor(doc);
    cursor.setPosition(start + 1);
    if (cursor.charFormat().isAnchor()) continue;  // marked before
    cursor.setPosition(start);
    cursor.setPosition(start + static_cast<int>(address.size()), QTextCursor::KeepAnchor);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(address.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ? QStringLiteral("http://") + address
                                                                                        : address);
    link.setFontUnderline(true);
    link.setForeground(LinkColor());
    cursor.mergeCharFormat(link);
  }
}

void TextEditBackend::setShowSelectionUnfocused(bool show) {
  QPalette palette = edit_->palette();
  const QPalette base = edit_->style()->standardPalette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight,
                   show ? palette.color(QPalette::Active, QPalette::Highlight) : base.color(QPalette::Inactive, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   show ? palette.color(QPalette::Active, QPalette::HighlightedText)
                        : base.color(QPalette::Inactive, QPalette::HighlightedText));
  edit_->setPalette(palette);
}

QString DocumentBackend::text() const { return doc_->toPlainText(); }

void TextEditBackend::setText(const QString& text) {
  // QTextEdit gives a new plain text its caret's character format. A caret a click left in a
  // link holds the link's: the whole new text would be that link, and the links looked for in
  // it taken as marked already. The new text starts from no format.
  QTextCursor caret = edit_->textCursor();
  caret.clearSelection();
  caret.setCharFormat(QTextCharFormat());
  edit_->setTextCursor(caret);
  edit_->setPlainText(text);
}

void DocumentBackend::setSel(long start, long end) {
  QTextCursor cursor = Cursor();
  const int length = static_cast<int>(doc_->characterCount()) - 1;
  if (start < 0) {
    cursor.movePosition(QTextCursor::End);
  } else {
    int from = std::clamp(static_cast<int>(start), 0, length);
    int to = end < 0 ? length : std::clamp(static_cast<int>(end), 0, length);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
  }
  SetCursor(cursor);
}

void DocumentBackend::getSel(long& start, long& end) const {
  QTextCursor cursor = Cursor();
  start = cursor.selectionStart();
  end = cursor.selectionEnd();
}

QString DocumentBackend::selectedText() const {
  QString text = Cursor().selectedText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return text;
}

void DocumentBackend::replaceSel(const QString& text) {
  QTextCursor cursor = Cursor();
  cursor.insertText(text);
  SetCursor(cursor);
}

void DocumentBackend::enforceLimit(int limit) {
  if (limit <= 0) return;
  QTextDocument* doc = doc_;
  const int length = doc->characterCount() - 1;
  if (length <= limit) return;
  // Drop the excess just before the caret, where the typing or pasting ended.
  const QTextCursor caret = Cursor();
  int end = caret.position();
  int excess = length - limit;
  int start = std::max(0, end - excess);
  if (end - start < excess) {  // the caret was not after the new text: cut the tail
    start = limit;
    end = length;
  }
  QTextCursor cut(doc);
  cut.setPosition(start);
  cut.setPosition(end, QTextCursor::KeepAnchor);
  cut.removeSelectedText();
}

bool DocumentBackend::insertImage(const QString& path, int width, int height) {
  QImage image(path);
  if (image.isNull()) return false;
  QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
  doc_->addResource(QTextDocument::ImageResource, url, image);
  QTextImageFormat format;
  format.setName(url.toString());
  format.setWidth(width > 0 ? width : image.width());
  format.setHeight(height > 0 ? height : image.height());
  QTextCursor cursor = Cursor();
  cursor.insertImage(format);
  SetCursor(cursor);
  return true;
}

std::vector<std::wstring> DocumentBackend::imagePaths() const {
  std::vector<std::wstring> paths;
  for (QTextBlock block = doc_->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      QTextCharFormat format = it.fragment().charFormat();
      if (format.isImageFormat()) {
        paths.push_back(FromQString(QUrl(format.toImageFormat().name()).toLocalFile()));
      }
    }
  }
  return paths;
}

// Measured on a copy, so the edit's own layout stays as it is.
int DocumentBackend::MeasureCopy(int width, bool ideal_width) {
  if (doc_->defaultFont() != measured_font_) {
    measured_font_ = doc_->defaultFont();
    height_measure_.valid = false;
    width_measure_.valid = false;
  }
  Measure& measure = ideal_width ? width_measure_ : height_measure_;
  if (measure.valid && measure.width == width) return measure.value;
  std::unique_ptr<QTextDocument> doc(doc_->clone());
  RegisterObjectHandler(doc.get());
  doc->setTextWidth(ideal_width ? -1 : std::max(1, width));
  measure.value = static_cast<int>(std::ceil(ideal_width ? doc->idealWidth() : doc->size().height()));
  measure.width = width;
  measure.valid = true;
  return measure.value;
}

int DocumentBackend::naturalHeight(int width) { return MeasureCopy(width, false); }

std::optional<QSize> DocumentBackend::measureText(const QString& text, int width) {
  if (text_measure_ && text_measure_->text == text && text_measure_->width == width &&
      text_measure_->font == doc_->defaultFont()) {
    return text_measure_->size;
  }
  std::unique_ptr<QTextDocument> doc(doc_->clone());
  doc->setPlainText(text);
  doc->setTextWidth(-1);
  const int ideal = static_cast<int>(std::ceil(doc->idealWidth()));
  doc->setTextWidth(std::max(1, width));
  const QSize size(ideal, static_cast<int>(std::ceil(doc->size().height())));
  text_measure_ = TextMeasure{text, doc_->defaultFont(), width, size};
  return size;
}

void TextEditBackend::setScrollBars(bool horizontal, bool vertical) {
  edit_->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  edit_->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

int DocumentBackend::singleLineHeight() {
  // Asked on every placement of the edit: kept until the font or the margin change.
  const qreal margin = doc_->documentMargin();
  if (line_height_ >= 0 && doc_->defaultFont() == line_font_ && margin == line_margin_) return line_height_;
  line_font_ = doc_->defaultFont();
  line_margin_ = margin;
  line_height_ = MeasureLine(line_font_, margin);
  return line_height_;
}

int DocumentBackend::MeasureLine(const QFont& font, qreal margin) {
  // A line of the edit's font, Chinese and Latin, with the document's margins.
  QTextDocument probe;
  probe.setDefaultFont(font);
  probe.setDocumentMargin(margin);
  probe.setPlainText(QStringLiteral("Xg\u624B"));
  return static_cast<int>(std::ceil(probe.size().height()));
}

int DocumentBackend::naturalWidth() { return MeasureCopy(-1, true); }

void TextEditBackend::setWordWrap(bool wrap) {
  edit_->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

PaintedTextBackend::PaintedTextBackend(RichEdit* owner, QTextDocument* doc) : DocumentBackend(doc), cursor_(doc) {
  // No page, no layout: the text is laid out when it is first measured or painted at a width
  // (LayOut). A text set before the edit had its width was laid out on one line first, then
  // again at the width, each shaping the whole text.
  doc->setPageSize(QSizeF(0, 0));
  doc->setDocumentMargin(1);
  // What a native edit says of its text: changes as the user's (the owner tells a real change),
  // and a new look.
  font_ = doc->defaultFont();
  changed_ = QObject::connect(doc, &QTextDocument::contentsChanged, doc, [this, owner] {
    // Text that came otherwise than as a whole (objects, links, a cursor's insertion) may need
    // shaping: the text is shaped again once it does.
    if (unshaped_ && !setting_text_ && !IsPlainScript(doc_->toPlainText())) {
      unshaped_ = false;
      ApplyFont();
    }
    // Anything but a whole new text (objects, links, a cursor's insertion) may carry formats
    // of its own: the document lays it out from now on.
    if (!setting_text_) {
      plain_.reset();
      plain_layout_.Clear();
    }
    owner->OnNativeTextChanged();
    owner->Invalidate();
  });
}

PaintedTextBackend::~PaintedTextBackend() { QObject::disconnect(changed_); }

void PaintedTextBackend::setText(const QString& text) {
  // Chosen before the text is in: a document laid out already lays a new text out at once.
  unshaped_ = IsPlainScript(text);
  ApplyFont();
  plain_layout_.Clear();
  if (unshaped_ && PlainTextLayout::IsOneParagraph(text)) {
    plain_ = text;
    // Laid out without it: the document has no page until something reads its layout.
    if (doc_->textWidth() > 0) doc_->setPageSize(QSizeF(0, 0));
  } else {
    plain_.reset();
  }
  setting_text_ = true;
  doc_->setPlainText(text);
  setting_text_ = false;
  cursor_ = QTextCursor(doc_);
}

void PaintedTextBackend::setFont(const QFont& font) {
  font_ = font;
  ApplyFont();
}

void PaintedTextBackend::ApplyFont() {
  // Shaping is most of laying a row's text out, and text of these characters looks the same
  // without it.
  QFont font = font_;
  if (unshaped_) font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
  // Setting it lays the whole document out again, even the same font.
  if (doc_->defaultFont() == font) return;
  doc_->setDefaultFont(font);
  plain_layout_.Clear();
}

void PaintedTextBackend::setWordWrap(bool wrap) {
  // As a native edit sets it: wrapped at words, or anywhere in a word longer than the line.
  QTextOption option = doc_->defaultTextOption();
  const QTextOption::WrapMode mode = wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap;
  if (option.wrapMode() == mode) return;
  option.setWrapMode(mode);
  doc_->setDefaultTextOption(option);
  plain_layout_.Clear();
}

void PaintedTextBackend::KeepShapedGlyphs() const {
  for (QTextBlock block = doc_->begin(); block.isValid(); block = block.next()) {
    if (QTextLayout* layout = block.layout()) layout->setCacheEnabled(true);
  }
}

void PaintedTextBackend::LayOut(int width) {
  width = std::max(1, width);
  if (plain_) {
    if (plain_layout_.laid_out() && laid_width_ == width) return;
    laid_width_ = width;
    if (plain_layout_.LayOut(*plain_, doc_->defaultFont(), doc_->defaultTextOption(), doc_->documentMargin(), width)) {
      return;
    }
    plain_.reset();  // the document breaks its lines its own way at this width
  }
  // Setting the width lays the whole document out again, even the same width.
  if (laid_width_ == width && doc_->textWidth() == width) return;
  laid_width_ = width;
  LayOutDocument();
}

void PaintedTextBackend::LayOutDocument() const {
  if (laid_width_ < 0 || doc_->textWidth() == laid_width_) return;
  KeepShapedGlyphs();
  doc_->setTextWidth(laid_width_);
}

int PaintedTextBackend::naturalHeight(int width) {
  // Measured on what paints it: the text is painted at the width it was measured at.
  LayOut(width);
  const qreal height = plain_layout_.laid_out() ? plain_layout_.height() : doc_->size().height();
  return static_cast<int>(std::ceil(height));
}

int PaintedTextBackend::charFromPos(const QPoint& point) const {
  LayOutDocument();
  const int hit = doc_->documentLayout()->hitTest(point, Qt::FuzzyHit);
  return hit < 0 ? length() : hit;
}

void PaintedTextBackend::paint(QPainter* painter, const QRect& rect, const QColor& text_color) {
  LayOut(rect.width());
  const QRectF clip(0, 0, rect.width(), rect.height());
  painter->save();
  painter->translate(rect.topLeft());
  painter->setClipRect(clip, Qt::IntersectClip);
  if (plain_layout_.laid_out()) {
    plain_layout_.Paint(painter, text_color, clip);
  } else {
    KeepShapedGlyphs();  // blocks laid out since, as their text changed
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, text_color);
    context.clip = clip;
    doc_->documentLayout()->draw(painter, context);
  }
  painter->restore();
}

LineEditBackend::LineEditBackend(RichEdit* owner, QWidget* parent, bool password)
    : edit_(new OwnedEdit<QLineEdit>(owner, parent)), password_(password) {
  edit_->setFrame(false);
  edit_->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
  // A plain line is placed as a rich edit's would be (singleLineHeight).
  if (!password) edit_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  edit_->setContextMenuPolicy(Qt::NoContextMenu);
  edit_->setStyleSheet("QLineEdit { background: transparent; }");
  QObject::connect(edit_, &QLineEdit::textChanged, edit_, [owner] { owner->OnNativeTextChanged(); });
}

void LineEditBackend::setSel(long start, long end) {
  const int length = static_cast<int>(edit_->text().size());
  if (start < 0) {
    edit_->deselect();
    edit_->setCursorPosition(length);
    return;
  }
  int from = std::clamp(static_cast<int>(start), 0, length);
  int to = end < 0 ? length : std::clamp(static_cast<int>(end), 0, length);
  edit_->setSelection(from, to - from);
}

void LineEditBackend::getSel(long& start, long& end) const {
  if (edit_->hasSelectedText()) {
    start = edit_->selectionStart();
    end = edit_->selectionEnd();
  } else {
    start = end = edit_->cursorPosition();
  }
}

void LineEditBackend::enforceLimit(int limit) {
  // Setting the same limit again would move the caret to the end.
  const int max_length = limit > 0 ? limit : 32767;
  if (edit_->maxLength() != max_length) edit_->setMaxLength(max_length);
}

void LineEditBackend::setText(const QString& text) {
  edit_->setText(text);
  // As in a rich edit, the caret of a plain line set by the program is at its start.
  if (!password_) edit_->setCursorPosition(0);
}

int LineEditBackend::singleLineHeight() {
  if (password_) return 0;  // QLineEdit centres its text
  if (line_height_ >= 0 && edit_->font() == line_font_) return line_height_;
  line_font_ = edit_->font();
  // The line of TextEditBackend::MeasureLine, laid out without a document: its height with
  // the document's margin of 1 above and below, and its text where the document has it.
  QTextLayout probe(QStringLiteral("Xg\u624B"), line_font_);
  probe.beginLayout();
  const QTextLine line = probe.createLine();
  probe.endLayout();
  constexpr qreal kDocumentMargin = 1;
  line_height_ = static_cast<int>(std::ceil(line.height() + 2 * kDocumentMargin));
  // QLineEdit's own margins: 2 left of the text, 1 above a line aligned to the top.
  constexpr int kLineEditLeft = 2, kLineEditTop = 1;
  const int baseline = qRound(kDocumentMargin + line.ascent());
  edit_->setTextMargins(qRound(kDocumentMargin) - kLineEditLeft,
                        baseline - edit_->fontMetrics().ascent() - kLineEditTop, 0, 0);
  return line_height_;
}

bool LineEditBackend::canPaste() const {
  return !edit_->isReadOnly() && QApplication::clipboard()->mimeData() &&
         QApplication::clipboard()->mimeData()->hasText();
}

int LineEditBackend::naturalHeight(int) { return edit_->fontMetrics().height() + 2; }
int LineEditBackend::naturalWidth() { return edit_->fontMetrics().horizontalAdvance(edit_->text()) + 2; }

}  // namespace ui::internal
