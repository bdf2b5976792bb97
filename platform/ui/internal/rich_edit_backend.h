// Private: the Qt widgets behind ui::RichEdit. A multi-purpose QTextEdit for text with images,
// a QLineEdit for passwords (it masks what is typed).
#pragma once

#include <QFont>
#include <QLineEdit>
#include <QTextEdit>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/rich_edit_object.h"
#include "platform/ui/internal/plain_text_layout.h"

namespace ui {
class RichEdit;
}

namespace ui::internal {

class RichEditBackend {
 public:
  virtual ~RichEditBackend() = default;
  // The native edit; none while a read-only text is painted.
  virtual QWidget* widget() = 0;
  // The widgets that receive the mouse (a QTextEdit's viewport too); none for painted text.
  virtual std::vector<QWidget*> inputWidgets() = 0;
  // The widget a press on the edit goes to.
  virtual QWidget* mouseTarget() { return widget(); }
  virtual QString text() const = 0;
  virtual void setText(const QString& text) = 0;
  virtual void setReadOnly(bool read_only) = 0;
  virtual void setSel(long start, long end) = 0;
  virtual void getSel(long& start, long& end) const = 0;
  virtual QString selectedText() const = 0;
  virtual void replaceSel(const QString& text) = 0;
  // Cuts the text back to `limit` UTF-16 units, dropping what was typed last.
  virtual void enforceLimit(int limit) = 0;
  virtual bool insertImage(const QString& path, int width, int height) = 0;
  virtual std::vector<std::wstring> imagePaths() const = 0;
  virtual int naturalHeight(int width) = 0;
  virtual int naturalWidth() = 0;
  // Another plain text in the edit's font, measured on a copy: its ideal width and its height
  // at `width`; none where the edit cannot tell.
  virtual std::optional<QSize> measureText(const QString& text, int width) {
    (void)text;
    (void)width;
    return std::nullopt;
  }
  // The height of one line of text in the widget; 0 when the widget centres its line itself.
  virtual int singleLineHeight() = 0;
  virtual void setPlaceholder(const QString& text) = 0;
  // The font of a backend without a widget (a widget's font is set on the widget).
  virtual void setFont(const QFont&) {}
  virtual void setWordWrap(bool wrap) = 0;
  // Which scroll bars the edit shows when its text overflows it; none on a single line, where
  // they would cover it (it still scrolls to the cursor).
  virtual void setScrollBars(bool horizontal, bool vertical) = 0;
  virtual void copy() = 0;
  virtual void cut() = 0;
  virtual void paste() = 0;

  // UTF-16 units, an object one, a paragraph break one.
  virtual int length() const { return static_cast<int>(text().size()); }
  // The units of [start, end): an object U+FFFC, a paragraph break "\r".
  virtual QString textRange(int start, int end) const { return text().mid(start, end - start); }
  virtual std::optional<RichEditObject> objectAt(int) const { return std::nullopt; }
  // Positions in [start, end) where an object of the edit's own kind stands, in order.
  virtual std::vector<long> objectPositions(int, int) const { return {}; }
  // Replaces the selection by the object; the caret ends after it.
  // At `position` (clamped to the text) when it is 0 or more, else in place of the selection.
  virtual bool insertObject(const RichEditObject&, int /*position*/) { return false; }
  // Changes between the two are laid out once, at the end; false when this edit cannot batch.
  virtual bool beginBatch() { return false; }
  virtual void endBatch() {}
  // The text replaces the selection ("\n" a paragraph break), as one step to undo or none.
  virtual void replaceSelection(const QString& text, bool can_undo) {
    (void)can_undo;
    replaceSel(text);
  }
  // The character nearest to a point of the widget.
  virtual int charFromPos(const QPoint& point) const = 0;
  // Whether the clipboard holds something the edit can paste.
  virtual bool canPaste() const = 0;
  // Paste the clipboard's text (the program's callback asked first).
  virtual void pasteText() { paste(); }
  // Shows the selection while the widget has no focus (or not).
  virtual void setShowSelectionUnfocused(bool) {}
  // Makes the text's web addresses links (a read-only edit's).
  virtual void markLinks() {}
};

// What a rich text backend does on the owner's document alone: reading and changing it through
// a caret, objects, links, measures. Its caret is the native edit's, or the painted text's own.
class DocumentBackend : public RichEditBackend {
 public:
  explicit DocumentBackend(QTextDocument* doc);
  ~DocumentBackend() override;
  QString text() const override;
  void setSel(long start, long end) override;
  void getSel(long& start, long& end) const override;
  QString selectedText() const override;
  void replaceSel(const QString& text) override;
  void enforceLimit(int limit) override;
  bool insertImage(const QString& path, int width, int height) override;
  std::vector<std::wstring> imagePaths() const override;
  int naturalHeight(int width) override;
  int naturalWidth() override;
  std::optional<QSize> measureText(const QString& text, int width) override;
  int singleLineHeight() override;
  int length() const override;
  QString textRange(int start, int end) const override;
  std::optional<RichEditObject> objectAt(int position) const override;
  std::vector<long> objectPositions(int start, int end) const override;
  bool insertObject(const RichEditObject& object, int position) override;
  void replaceSelection(const QString& text, bool can_undo) override;
  void markLinks() override;

 protected:
  // The caret and selection.
  virtual QTextCursor Cursor() const = 0;
  virtual void SetCursor(const QTextCursor& cursor) = 0;
  // The colour of a link.
  virtual QColor LinkColor() const;
  // The document laid out at `width` on a copy, or the copy's ideal width (`width` -1). The
  // answers are kept until the text, the font or the width change: a list of many edits is
  // laid out again and again, and copying and laying out each document every time made a
  // pass cost as much as all the text in it.
  int MeasureCopy(int width, bool ideal_width);

  QTextDocument* doc_;

 private:
  QMetaObject::Connection contents_changed_;
  struct Measure {
    bool valid = false;
    int width = 0;
    int value = 0;
  };
  Measure height_measure_;
  Measure width_measure_;
  QFont measured_font_;
  // The last other text measured (measureText), kept like the measures above.
  struct TextMeasure {
    QString text;
    QFont font;
    int width = 0;
    QSize size;
  };
  std::optional<TextMeasure> text_measure_;
  // The height of one line, for the font and document margin it was measured with.
  static int MeasureLine(const QFont& font, qreal margin);
  int line_height_ = -1;
  QFont line_font_;
  qreal line_margin_ = 0;
};

class TextEditBackend : public DocumentBackend {
 public:
  // `doc` is the owner's and outlives the widget.
  TextEditBackend(RichEdit* owner, QWidget* parent, QTextDocument* doc);
  ~TextEditBackend() override;
  QWidget* widget() override { return edit_; }
  std::vector<QWidget*> inputWidgets() override { return {edit_, edit_->viewport()}; }
  QWidget* mouseTarget() override { return edit_->viewport(); }
  void setText(const QString& text) override;
  void setReadOnly(bool read_only) override { edit_->setReadOnly(read_only); }
  void setPlaceholder(const QString& text) override { edit_->setPlaceholderText(text); }
  void setWordWrap(bool wrap) override;
  void setScrollBars(bool horizontal, bool vertical) override;
  void copy() override;
  void cut() override;
  void paste() override { edit_->paste(); }
  bool beginBatch() override;
  void endBatch() override;
  int charFromPos(const QPoint& point) const override;
  bool canPaste() const override;
  void pasteText() override { edit_->paste(); }
  void setShowSelectionUnfocused(bool show) override;

 protected:
  // The edit's own caret, or during a batch a copy handed back at its end (the edit's own
  // brings the caret into view, laying the paragraph out at each change).
  QTextCursor Cursor() const override;
  void SetCursor(const QTextCursor& cursor) override;
  QColor LinkColor() const override;

 private:
  QTextEdit* edit_;
  std::optional<QTextCursor> batch_cursor_;
};

// A read-only rich text that is only looked at: no widget, the owner paints the document,
// laid out at the width it is shown at and kept so while the text and the width stay. The
// owner makes a native edit when the user selects or copies in it.
class PaintedTextBackend : public DocumentBackend {
 public:
  // `doc` is the owner's and outlives the backend.
  PaintedTextBackend(RichEdit* owner, QTextDocument* doc);
  ~PaintedTextBackend() override;
  QWidget* widget() override { return nullptr; }
  std::vector<QWidget*> inputWidgets() override { return {}; }
  void setText(const QString& text) override;
  void setReadOnly(bool) override {}
  void setFont(const QFont& font) override;
  void setPlaceholder(const QString&) override {}
  void setWordWrap(bool wrap) override;
  void setScrollBars(bool, bool) override {}
  // The owner goes native for these.
  void copy() override {}
  void cut() override {}
  void paste() override {}
  int naturalHeight(int width) override;
  int charFromPos(const QPoint& point) const override;
  bool canPaste() const override { return false; }

  // Draws the text at `rect`'s top left, laid out at its width.
  void paint(QPainter* painter, const QRect& rect, const QColor& text_color);

 protected:
  QTextCursor Cursor() const override { return cursor_; }
  void SetCursor(const QTextCursor& cursor) override { cursor_ = cursor; }

 private:
  // Lays the text out at `width` unless it is laid out at it already: without the document
  // while it holds one plain paragraph (plain_), else the document.
  void LayOut(int width);
  // The document laid out at the width the text was, for what reads its layout (hit tests).
  void LayOutDocument() const;
  // A block's layout drops the glyphs it shaped once it is laid out, and each paint shaped the
  // text again: a list paints its rows far more often than their text changes. Kept, they go
  // with the layout when the text, its formats or the width change.
  void KeepShapedGlyphs() const;
  // The owner's font, told to skip OpenType shaping while every character of the text is one
  // that looks the same without it (see internal/plain_script.h).
  void ApplyFont();

  QTextCursor cursor_;
  int laid_width_ = -1;
  // The text as set, while the document holds nothing else: one paragraph of plain script in
  // the default format. Laid out by plain_layout_ at laid_width_ when that one can.
  std::optional<QString> plain_;
  PlainTextLayout plain_layout_;
  QFont font_;
  bool unshaped_ = false;
  bool setting_text_ = false;
  QMetaObject::Connection changed_;
};

// A single line of plain text, a password's or another's: a QLineEdit spares the text
// document machinery a QTextEdit brings.
class LineEditBackend : public RichEditBackend {
 public:
  LineEditBackend(RichEdit* owner, QWidget* parent, bool password);
  QWidget* widget() override { return edit_; }
  std::vector<QWidget*> inputWidgets() override { return {edit_}; }
  QString text() const override { return edit_->text(); }
  void setText(const QString& text) override;
  void setReadOnly(bool read_only) override { edit_->setReadOnly(read_only); }
  void setSel(long start, long end) override;
  void getSel(long& start, long& end) const override;
  QString selectedText() const override { return edit_->selectedText(); }
  void replaceSel(const QString& text) override { edit_->insert(text); }
  void enforceLimit(int limit) override;
  bool insertImage(const QString&, int, int) override { return false; }
  std::vector<std::wstring> imagePaths() const override { return {}; }
  int naturalHeight(int width) override;
  int naturalWidth() override;
  int singleLineHeight() override;
  void setPlaceholder(const QString& text) override { edit_->setPlaceholderText(text); }
  void setWordWrap(bool) override {}
  void setScrollBars(bool, bool) override {}
  void copy() override { edit_->copy(); }
  void cut() override { edit_->cut(); }
  void paste() override { edit_->paste(); }
  int charFromPos(const QPoint& point) const override { return edit_->cursorPositionAt(point); }
  bool canPaste() const override;

 private:
  QLineEdit* edit_;
  const bool password_;
  // A plain line's height, as a QTextEdit's document lays it out, for its font.
  int line_height_ = -1;
  QFont line_font_;
};

}  // namespace ui::internal
