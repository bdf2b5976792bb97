// Private: the Qt widgets behind ui::RichEdit. A multi-purpose QTextEdit for text with images,
// a QLineEdit for passwords (it masks what is typed).
#pragma once

#include <QFont>
#include <QLineEdit>
#include <QTextEdit>

#include <string>
#include <vector>

namespace ui {
class RichEdit;
}

namespace ui::internal {

class RichEditBackend {
 public:
  virtual ~RichEditBackend() = default;
  virtual QWidget* widget() = 0;
  // The widgets that receive the mouse (a QTextEdit's viewport too).
  virtual std::vector<QWidget*> inputWidgets() = 0;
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
  // The height of one line of text in the widget; 0 when the widget centres its line itself.
  virtual int singleLineHeight() = 0;
  virtual void setPlaceholder(const QString& text) = 0;
  virtual void setWordWrap(bool wrap) = 0;
  // Which scroll bars the edit shows when its text overflows it; none on a single line, where
  // they would cover it (it still scrolls to the cursor).
  virtual void setScrollBars(bool horizontal, bool vertical) = 0;
  virtual void copy() = 0;
  virtual void cut() = 0;
  virtual void paste() = 0;
};

class TextEditBackend : public RichEditBackend {
 public:
  explicit TextEditBackend(RichEdit* owner, QWidget* parent);
  QWidget* widget() override { return edit_; }
  std::vector<QWidget*> inputWidgets() override { return {edit_, edit_->viewport()}; }
  QString text() const override;
  void setText(const QString& text) override;
  void setReadOnly(bool read_only) override { edit_->setReadOnly(read_only); }
  void setSel(long start, long end) override;
  void getSel(long& start, long& end) const override;
  QString selectedText() const override;
  void replaceSel(const QString& text) override;
  void enforceLimit(int limit) override;
  bool insertImage(const QString& path, int width, int height) override;
  std::vector<std::wstring> imagePaths() const override;
  int naturalHeight(int width) override;
  int naturalWidth() override;
  int singleLineHeight() override;
  void setPlaceholder(const QString& text) override { edit_->setPlaceholderText(text); }
  void setWordWrap(bool wrap) override;
  void setScrollBars(bool horizontal, bool vertical) override;
  void copy() override { edit_->copy(); }
  void cut() override { edit_->cut(); }
  void paste() override { edit_->paste(); }

 private:
  // The document laid out at `width` on a copy, or the copy's ideal width (`width` -1). The
  // answers are kept until the text, the font or the width change: a list of many edits is
  // laid out again and again, and copying and laying out each document every time made a
  // pass cost as much as all the text in it.
  int MeasureCopy(int width, bool ideal_width);

  QTextEdit* edit_;
  struct Measure {
    bool valid = false;
    int width = 0;
    int value = 0;
  };
  Measure height_measure_;
  Measure width_measure_;
  QFont measured_font_;
  // The height of one line, for the font and document margin it was measured with.
  static int MeasureLine(const QFont& font, qreal margin);
  int line_height_ = -1;
  QFont line_font_;
  qreal line_margin_ = 0;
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

 private:
  QLineEdit* edit_;
  const bool password_;
  // A plain line's height, as a QTextEdit's document lays it out, for its font.
  int line_height_ = -1;
  QFont line_font_;
};

}  // namespace ui::internal
