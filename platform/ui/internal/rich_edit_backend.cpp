#include "platform/ui/internal/rich_edit_backend.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/internal/qt_bridge.h"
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
  bool focusNextPrevChild(bool) override { return false; }  // Tab is the owner's business

 private:
  RichEdit* owner_;
};

}  // namespace

TextEditBackend::TextEditBackend(RichEdit* owner, QWidget* parent)
    : edit_(new OwnedEdit<QTextEdit>(owner, parent)) {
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
  QObject::connect(edit_->document(), &QTextDocument::contentsChanged, edit_, [this] {
    height_measure_.valid = false;
    width_measure_.valid = false;
  });
}

QString TextEditBackend::text() const { return edit_->toPlainText(); }

void TextEditBackend::setText(const QString& text) { edit_->setPlainText(text); }

void TextEditBackend::setSel(long start, long end) {
  QTextCursor cursor = edit_->textCursor();
  const int length = static_cast<int>(edit_->document()->characterCount()) - 1;
  if (start < 0) {
    cursor.movePosition(QTextCursor::End);
  } else {
    int from = std::clamp(static_cast<int>(start), 0, length);
    int to = end < 0 ? length : std::clamp(static_cast<int>(end), 0, length);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
  }
  edit_->setTextCursor(cursor);
}

void TextEditBackend::getSel(long& start, long& end) const {
  QTextCursor cursor = edit_->textCursor();
  start = cursor.selectionStart();
  end = cursor.selectionEnd();
}

QString TextEditBackend::selectedText() const {
  QString text = edit_->textCursor().selectedText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return text;
}

void TextEditBackend::replaceSel(const QString& text) { edit_->textCursor().insertText(text); }

void TextEditBackend::enforceLimit(int limit) {
  if (limit <= 0) return;
  QTextDocument* doc = edit_->document();
  const int length = doc->characterCount() - 1;
  if (length <= limit) return;
  // Drop the excess just before the caret, where the typing or pasting ended.
  QTextCursor caret = edit_->textCursor();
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

bool TextEditBackend::insertImage(const QString& path, int width, int height) {
  QImage image(path);
  if (image.isNull()) return false;
  QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
  edit_->document()->addResource(QTextDocument::ImageResource, url, image);
  QTextImageFormat format;
  format.setName(url.toString());
  format.setWidth(width > 0 ? width : image.width());
  format.setHeight(height > 0 ? height : image.height());
  edit_->textCursor().insertImage(format);
  return true;
}

std::vector<std::wstring> TextEditBackend::imagePaths() const {
  std::vector<std::wstring> paths;
  for (QTextBlock block = edit_->document()->begin(); block.isValid(); block = block.next()) {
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
int TextEditBackend::MeasureCopy(int width, bool ideal_width) {
  if (edit_->font() != measured_font_) {
    measured_font_ = edit_->font();
    height_measure_.valid = false;
    width_measure_.valid = false;
  }
  Measure& measure = ideal_width ? width_measure_ : height_measure_;
  if (measure.valid && measure.width == width) return measure.value;
  std::unique_ptr<QTextDocument> doc(edit_->document()->clone(edit_));
  doc->setTextWidth(ideal_width ? -1 : std::max(1, width));
  measure.value = static_cast<int>(std::ceil(ideal_width ? doc->idealWidth() : doc->size().height()));
  measure.width = width;
  measure.valid = true;
  return measure.value;
}

int TextEditBackend::naturalHeight(int width) { return MeasureCopy(width, false); }

void TextEditBackend::setScrollBars(bool horizontal, bool vertical) {
  edit_->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  edit_->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

int TextEditBackend::singleLineHeight() {
  // Asked on every placement of the edit: kept until the font or the margin change.
  const qreal margin = edit_->document()->documentMargin();
  if (line_height_ >= 0 && edit_->font() == line_font_ && margin == line_margin_) return line_height_;
  line_font_ = edit_->font();
  line_margin_ = margin;
  line_height_ = MeasureLine(line_font_, margin);
  return line_height_;
}

int TextEditBackend::MeasureLine(const QFont& font, qreal margin) {
  // A line of the edit's font, Chinese and Latin, with the document's margins.
  QTextDocument probe;
  probe.setDefaultFont(font);
  probe.setDocumentMargin(margin);
  probe.setPlainText(QStringLiteral("Xg\u624B"));
  return static_cast<int>(std::ceil(probe.size().height()));
}

int TextEditBackend::naturalWidth() { return MeasureCopy(-1, true); }

void TextEditBackend::setWordWrap(bool wrap) {
  edit_->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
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

int LineEditBackend::naturalHeight(int) { return edit_->fontMetrics().height() + 2; }
int LineEditBackend::naturalWidth() { return edit_->fontMetrics().horizontalAdvance(edit_->text()) + 2; }

}  // namespace ui::internal
