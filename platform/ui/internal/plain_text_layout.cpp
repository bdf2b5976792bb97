#include "platform/ui/internal/plain_text_layout.h"

#include <QColor>
#include <QPainter>
#include <QRectF>

#include <algorithm>

namespace ui::internal {

bool PlainTextLayout::IsOneParagraph(const QString& text) {
  // What a document starts a new paragraph at, and its frame marks.
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'\n' || u == u'\r' || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1) return false;
  }
  return true;
}

void PlainTextLayout::Clear() {
  layout_.clearLayout();
  laid_out_ = false;
  height_ = 0;
}

bool PlainTextLayout::LayOut(const QString& text, const QFont& font, const QTextOption& option, qreal margin,
                             int width) {
  Clear();
  layout_.setText(text);
  layout_.setFont(font);
  layout_.setTextOption(option);
  // Painted right after it is measured: the glyphs shaped now are kept for that.
  layout_.setCacheEnabled(true);
  const qreal line_width = std::max<qreal>(0, width - 2 * margin);
  const bool wraps = option.wrapMode() != QTextOption::NoWrap && option.wrapMode() != QTextOption::ManualWrap;
  qreal y = 0;
  bool overflows = false;
  layout_.beginLayout();
  for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
    line.setLineWidth(line_width);
    line.setPosition(QPointF(0, y));
    y += line.height();
    // A document breaks such a line its own way (a glyph on its own, then whole words).
    if (wraps && line.naturalTextWidth() > line.width()) overflows = true;
  }
  layout_.endLayout();
  if (overflows) {
    Clear();
    return false;
  }
  margin_ = margin;
  height_ = y + 2 * margin;
  laid_out_ = true;
  return true;
}

void PlainTextLayout::Paint(QPainter* painter, const QColor& color, const QRectF& clip) const {
  if (!laid_out_) return;
  painter->setPen(color);
  layout_.draw(painter, QPointF(margin_, margin_), {}, clip);
}

}  // namespace ui::internal
