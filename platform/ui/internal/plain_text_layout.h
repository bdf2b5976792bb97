// Private: one paragraph of plain text laid out and painted as a rich edit's document lays out
// and paints it, without the document. A document's paragraph looks up its character format
// and font for every run of one script, when it is laid out and again when it is painted: for
// a message row's text that is a third of its layout and a fifth of its painting.
#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

class QColor;
class QPainter;
class QRectF;

namespace ui::internal {

class PlainTextLayout {
 public:
  // Whether a document holding `text` in one plain format would hold it in one paragraph.
  static bool IsOneParagraph(const QString& text);

  // Lays `text` out as a document of that default font and text option and that margin would
  // at `width` (its text width, margins included). False, and nothing laid out, where the
  // document would break the lines otherwise: a wrapped line narrower than one of its glyphs.
  bool LayOut(const QString& text, const QFont& font, const QTextOption& option, qreal margin, int width);
  bool laid_out() const { return laid_out_; }
  // Forgets the layout (the text, the font or the option changed).
  void Clear();
  // The document's height: its lines and the margins above and below.
  qreal height() const { return height_; }
  // Paints the text with its top left at the painter's origin, the lines in `clip` only.
  void Paint(QPainter* painter, const QColor& color, const QRectF& clip) const;

 private:
  QTextLayout layout_;
  qreal margin_ = 0;
  qreal height_ = 0;
  bool laid_out_ = false;
};

}  // namespace ui::internal
