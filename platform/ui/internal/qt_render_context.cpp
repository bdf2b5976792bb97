#include "platform/ui/internal/qt_render_context.h"

#include <QFontMetrics>
#include <QHash>
#include <QHashFunctions>
#include <QPainterPath>

#include <algorithm>
#include <utility>

#include "platform/ui/core/dpi.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/internal/image_cache.h"
#include "platform/ui/internal/paint_bands.h"
#include "platform/ui/internal/painted_shapes.h"
#include "platform/ui/internal/qt_bridge.h"

namespace ui::internal {

namespace {
QRectF ToQRectF(const UiRect& rc) {
  return QRectF(rc.left, rc.top, rc.GetWidth(), rc.GetHeight());
}

enum ShapeKind { kRoundRectFill = 1, kEllipseFill, kRoundRectLine, kEllipseImage };

// A text cut to a width in a font (at a device's resolution).
struct TextCut {
  QFont font;
  int dpi;
  int width;
  QString text;
  bool operator==(const TextCut&) const = default;
};
size_t qHash(const TextCut& cut, size_t seed = 0) { return qHashMulti(seed, cut.font, cut.dpi, cut.width, cut.text); }

// `text` ended with an ellipsis where it is wider than `width` in `font`. Cutting shapes the
// whole text, and a label paints the same text at the same width each time: the cuts are kept,
// as many as the labels of a few windows, and all dropped past that.
QString ElidedText(const QFont& font, int dpi, const QString& text, int width) {
  static QHash<TextCut, QString> cuts;
  constexpr qsizetype kMaxCuts = 1024;
  TextCut cut{font, dpi, width, text};
  if (auto it = cuts.constFind(cut); it != cuts.cend()) return *it;
  if (cuts.size() >= kMaxCuts) cuts.clear();
  QString elided = QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
  cuts.insert(std::move(cut), elided);
  return elided;
}
}  // namespace

template <class Draw>
void QtRenderContext::InBands(const UiRect& area, Draw&& draw) {
  PaintInBands(*Painter(), QRect(area.left, area.top, area.GetWidth(), area.GetHeight()), draw);
}

void QtRenderContext::PaintShape(const UiRect& rc, PaintedShapes::Key key,
                                 const std::function<void(QPainter&)>& paint) {
  if (DrawPaintedShape(rc, key, paint)) return;
  // Too large to keep: painted where it goes, in bands.
  InBands(rc, [&] {
    Painter()->save();
    Painter()->translate(rc.left, rc.top);
    paint(*Painter());
    Painter()->restore();
  });
}

bool QtRenderContext::DrawPaintedShape(const UiRect& rc, PaintedShapes::Key key,
                                       const std::function<void(QPainter&)>& paint) {
  // Copied at whole device pixels only: under a rotation or an uneven scale the shape is
  // painted where it goes.
  const QTransform device = Painter()->deviceTransform();
  if (device.type() > QTransform::TxScale || device.m11() != device.m22() || device.m11() <= 0) return false;
  const double ratio = device.m11();
  key.width = rc.GetWidth();
  key.height = rc.GetHeight();
  key.ratio_percent = static_cast<int>(std::lround(ratio * 100));
  const QImage& image = PaintedShapes::Instance().Get(key, ratio, paint);
  if (image.isNull()) return false;
  InBands(rc, [&] { Painter()->drawImage(QPointF(rc.left, rc.top), image); });
  return true;
}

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
  FillInBands(*Painter(), QRect(rc.left, rc.top, rc.GetWidth(), rc.GetHeight()), ToQColor(argb));
}

void QtRenderContext::FillRoundRect(const UiRect& rc, const UiSize& round, DWORD argb) {
  const QRectF local(0, 0, rc.GetWidth(), rc.GetHeight());
  auto paint = [&](QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToQColor(argb));
    painter.drawRoundedRect(local, round.cx / 2.0, round.cy / 2.0);
  };
  const PaintedShapes::Key key{.kind = kRoundRectFill, .round_x = round.cx, .round_y = round.cy, .argb = argb};
  const int corner = (round.cy + 1) / 2;  // rows of each corner
  if (2 * corner >= rc.GetHeight()) {
    PaintShape(rc, key, paint);
    return;
  }
  if (DrawPaintedShape(rc, key, paint)) return;
  // Too large to keep (a panel's background): only the bands holding the corners are painted
  // as the shape; between them every row is the full width, a plain fill with the same pixels.
  // Painting the whole shape band by band rasterised its outline once per band.
  const UiRect top{rc.left, rc.top, rc.right, rc.top + corner};
  const UiRect bottom{rc.left, rc.bottom - corner, rc.right, rc.bottom};
  for (const UiRect& band : {top, bottom}) {
    // A corner out of the painter's reach (one row repainted in the middle of a panel) costs
    // nothing: setting the clip alone cost more than the row's fill.
    if (band.IsEmpty() || ReachableArea(*Painter(), ToQRectF(band).toRect()).isEmpty()) continue;
    Painter()->save();
    Painter()->setClipRect(QRect(band.left, band.top, band.GetWidth(), band.GetHeight()), Qt::IntersectClip);
    InBands(band, [&] {
      Painter()->save();
      Painter()->translate(rc.left, rc.top);
      paint(*Painter());
      Painter()->restore();
    });
    Painter()->restore();
  }
  const UiRect middle{rc.left, top.bottom, rc.right, bottom.top};
  if (!middle.IsEmpty()) FillRect(middle, argb);
}

void QtRenderContext::FillEllipse(const UiRect& rc, DWORD argb) {
  const QRectF local(0, 0, rc.GetWidth(), rc.GetHeight());
  auto paint = [&](QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToQColor(argb));
    painter.drawEllipse(local);
  };
  PaintShape(rc, {.kind = kEllipseFill, .argb = argb}, paint);
}

void QtRenderContext::DrawRect(const UiRect& rc, int width, DWORD argb) {
  if (width <= 0) return;
  // The frame's four sides as fills: the pixels a square-joined pen of that width strokes
  // inside the rectangle, without stroking the whole outline again for every band of a tall one.
  const int across = std::min(width, rc.GetWidth());
  const int down = std::min(width, rc.GetHeight());
  const UiRect sides[] = {
      {rc.left, rc.top, rc.right, rc.top + down},
      {rc.left, rc.bottom - down, rc.right, rc.bottom},
      {rc.left, rc.top + down, rc.left + across, rc.bottom - down},
      {rc.right - across, rc.top + down, rc.right, rc.bottom - down},
  };
  for (const UiRect& side : sides) {
    if (!side.IsEmpty()) FillRect(side, argb);
  }
}

void QtRenderContext::DrawRoundRect(const UiRect& rc, const UiSize& round, int width, DWORD argb) {
  if (width <= 0) return;
  const double half = width / 2.0;
  const QRectF local(half, half, rc.GetWidth() - width, rc.GetHeight() - width);
  auto paint = [&](QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ToQColor(argb));
    pen.setWidth(width);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(local, round.cx / 2.0, round.cy / 2.0);
  };
  const PaintedShapes::Key key{.kind = kRoundRectLine, .round_x = round.cx, .round_y = round.cy, .pen = width,
                               .argb = argb};
  PaintShape(rc, key, paint);
}

void QtRenderContext::DrawLine(const UiPoint& from, const UiPoint& to, int width, DWORD argb) {
  Painter()->save();
  QPen pen(ToQColor(argb));
  pen.setWidth(width);
  Painter()->setPen(pen);
  Painter()->drawLine(from.x, from.y, to.x, to.y);
  Painter()->restore();
}

void QtRenderContext::DrawQImage(const QImage& image, const UiRect& dest, const UiRect* source, int alpha) {
  if (image.isNull() || dest.IsEmpty() || alpha <= 0) return;
  Painter()->save();
  Painter()->setRenderHint(QPainter::SmoothPixmapTransform);
  Painter()->setOpacity(Painter()->opacity() * alpha / 255.0);
  QRectF src = source ? ToQRectF(*source) : QRectF(image.rect());
  InBands(dest, [&] { Painter()->drawImage(ToQRectF(dest), image, src); });
  Painter()->restore();
}

void QtRenderContext::DrawImage(const Image& image, const UiRect& dest, const UiRect* source, int alpha) {
  if (!image.data()) return;
  DrawQImage(image.data()->image, dest, source, alpha);
}

void QtRenderContext::FillEllipseWithImage(const Image& image, const UiRect& bounds) {
  if (!image.data() || bounds.IsEmpty()) return;
  const QImage& picture = image.data()->image;
  const QRectF local(0, 0, bounds.GetWidth(), bounds.GetHeight());
  auto paint = [&](QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(picture));
    painter.drawEllipse(local);
  };
  PaintShape(bounds, {.kind = kEllipseImage, .image = picture.cacheKey()}, paint);
}

void QtRenderContext::DrawText(const UiRect& rc, const std::wstring& text, DWORD argb,
                               const std::wstring& font, UINT style) {
  if (text.empty() || rc.IsEmpty()) return;
  Painter()->save();
  Painter()->setFont(MakeFont(font));
  Painter()->setPen(ToQColor(argb));
  QString qtext = ToQString(text);
  if (style & kTextEndEllipsis) {
    qtext = ElidedText(Painter()->font(), Painter()->device()->logicalDpiY(), qtext, rc.GetWidth());
  }
  Painter()->drawText(ToQRectF(rc), ToQtTextFlags(style), qtext);
  Painter()->restore();
}

void QtRenderContext::PushClip(const UiRect& rc, const UiSize& round) {
  Painter()->save();
  QPainterPath path;
  if (round.cx > 0 || round.cy > 0) {
    path.addRoundedRect(ToQRectF(rc), round.cx / 2.0, round.cy / 2.0);
  } else {
    path.addRect(ToQRectF(rc));
  }
  Painter()->setClipPath(path, Qt::IntersectClip);
}

void QtRenderContext::PopClip() { Painter()->restore(); }

void QtRenderContext::PushAlpha(int alpha) {
  opacity_stack_.push_back(Painter()->opacity());
  Painter()->setOpacity(Painter()->opacity() * std::clamp(alpha, 0, 255) / 255.0);
}

void QtRenderContext::PopAlpha() {
  if (opacity_stack_.empty()) return;
  Painter()->setOpacity(opacity_stack_.back());
  opacity_stack_.pop_back();
}

}  // namespace ui::internal
