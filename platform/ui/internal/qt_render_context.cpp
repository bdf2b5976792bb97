#include "platform/ui/internal/qt_render_context.h"

#include <QFontMetrics>
#include <QPainterPath>

#include "platform/ui/core/dpi.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/internal/image_cache.h"
#include "platform/ui/internal/qt_bridge.h"

namespace ui::internal {

namespace {
QRectF ToQRectF(const UiRect& rc) {
  return QRectF(rc.left, rc.top, rc.GetWidth(), rc.GetHeight());
}
}  // namespace

QFont MakeFont(const std::wstring& id_or_index) {
  const FontInfo& info = GlobalManager::GetFont(id_or_index);
  std::wstring family = info.family;
  if (family.empty() || family == L"system") family = GlobalManager::GetSystemFontFamily();
  QFont font(ToQString(family));
  font.setPixelSize(std::max(1, DpiManager::GetInstance()->ScaleInt(info.size)));
  font.setBold(info.bold);
  font.setItalic(info.italic);
  font.setUnderline(info.underline);
  return font;
}

int ToQtTextFlags(UINT style) {
  int flags = 0;
  if (style & kTextCenter) flags |= Qt::AlignHCenter;
  else if (style & kTextRight) flags |= Qt::AlignRight;
  else flags |= Qt::AlignLeft;
  if (style & kTextVCenter) flags |= Qt::AlignVCenter;
  else if (style & kTextBottom) flags |= Qt::AlignBottom;
  else flags |= Qt::AlignTop;
  if (!(style & kTextSingleLine)) flags |= Qt::TextWordWrap;
  return flags;
}

void QtRenderContext::FillRect(const UiRect& rc, DWORD argb) {
  painter_->fillRect(ToQRectF(rc), ToQColor(argb));
}

void QtRenderContext::FillRoundRect(const UiRect& rc, const UiSize& round, DWORD argb) {
  painter_->save();
  painter_->setRenderHint(QPainter::Antialiasing);
  painter_->setPen(Qt::NoPen);
  painter_->setBrush(ToQColor(argb));
  painter_->drawRoundedRect(ToQRectF(rc), round.cx / 2.0, round.cy / 2.0);
  painter_->restore();
}

void QtRenderContext::FillEllipse(const UiRect& rc, DWORD argb) {
  painter_->save();
  painter_->setRenderHint(QPainter::Antialiasing);
  painter_->setPen(Qt::NoPen);
  painter_->setBrush(ToQColor(argb));
  painter_->drawEllipse(ToQRectF(rc));
  painter_->restore();
}

void QtRenderContext::DrawRect(const UiRect& rc, int width, DWORD argb) {
  if (width <= 0) return;
  painter_->save();
  QPen pen(ToQColor(argb));
  pen.setWidth(width);
  pen.setJoinStyle(Qt::MiterJoin);
  painter_->setPen(pen);
  painter_->setBrush(Qt::NoBrush);
  const double half = width / 2.0;
  painter_->drawRect(QRectF(rc.left + half, rc.top + half, rc.GetWidth() - width, rc.GetHeight() - width));
  painter_->restore();
}

void QtRenderContext::DrawRoundRect(const UiRect& rc, const UiSize& round, int width, DWORD argb) {
  if (width <= 0) return;
  painter_->save();
  painter_->setRenderHint(QPainter::Antialiasing);
  QPen pen(ToQColor(argb));
  pen.setWidth(width);
  painter_->setPen(pen);
  painter_->setBrush(Qt::NoBrush);
  const double half = width / 2.0;
  painter_->drawRoundedRect(QRectF(rc.left + half, rc.top + half, rc.GetWidth() - width, rc.GetHeight() - width),
                            round.cx / 2.0, round.cy / 2.0);
  painter_->restore();
}

void QtRenderContext::DrawLine(const UiPoint& from, const UiPoint& to, int width, DWORD argb) {
  painter_->save();
  QPen pen(ToQColor(argb));
  pen.setWidth(width);
  painter_->setPen(pen);
  painter_->drawLine(from.x, from.y, to.x, to.y);
  painter_->restore();
}

void QtRenderContext::DrawQImage(const QImage& image, const UiRect& dest, const UiRect* source, int alpha) {
  if (image.isNull() || dest.IsEmpty() || alpha <= 0) return;
  painter_->save();
  painter_->setRenderHint(QPainter::SmoothPixmapTransform);
  painter_->setOpacity(painter_->opacity() * alpha / 255.0);
  QRectF src = source ? ToQRectF(*source) : QRectF(image.rect());
  painter_->drawImage(ToQRectF(dest), image, src);
  painter_->restore();
}

void QtRenderContext::DrawImage(const Image& image, const UiRect& dest, const UiRect* source, int alpha) {
  if (!image.data()) return;
  DrawQImage(image.data()->image, dest, source, alpha);
}

void QtRenderContext::FillEllipseWithImage(const Image& image, const UiRect& bounds) {
  if (!image.data() || bounds.IsEmpty()) return;
  painter_->save();
  painter_->setRenderHint(QPainter::Antialiasing);
  painter_->setRenderHint(QPainter::SmoothPixmapTransform);
  QBrush brush(image.data()->image);
  brush.setTransform(QTransform::fromTranslate(bounds.left, bounds.top));
  painter_->setPen(Qt::NoPen);
  painter_->setBrush(brush);
  painter_->drawEllipse(ToQRectF(bounds));
  painter_->restore();
}

void QtRenderContext::DrawText(const UiRect& rc, const std::wstring& text, DWORD argb,
                               const std::wstring& font, UINT style) {
  if (text.empty() || rc.IsEmpty()) return;
  painter_->save();
  painter_->setFont(MakeFont(font));
  painter_->setPen(ToQColor(argb));
  QString qtext = ToQString(text);
  if (style & kTextEndEllipsis) {
    QFontMetrics metrics(painter_->font());
    qtext = metrics.elidedText(qtext, Qt::ElideRight, rc.GetWidth());
  }
  painter_->drawText(ToQRectF(rc), ToQtTextFlags(style), qtext);
  painter_->restore();
}

void QtRenderContext::PushClip(const UiRect& rc, const UiSize& round) {
  painter_->save();
  QPainterPath path;
  if (round.cx > 0 || round.cy > 0) {
    path.addRoundedRect(ToQRectF(rc), round.cx / 2.0, round.cy / 2.0);
  } else {
    path.addRect(ToQRectF(rc));
  }
  painter_->setClipPath(path, Qt::IntersectClip);
}

void QtRenderContext::PopClip() { painter_->restore(); }

void QtRenderContext::PushAlpha(int alpha) {
  opacity_stack_.push_back(painter_->opacity());
  painter_->setOpacity(painter_->opacity() * std::clamp(alpha, 0, 255) / 255.0);
}

void QtRenderContext::PopAlpha() {
  if (opacity_stack_.empty()) return;
  painter_->setOpacity(opacity_stack_.back());
  opacity_stack_.pop_back();
}

}  // namespace ui::internal
