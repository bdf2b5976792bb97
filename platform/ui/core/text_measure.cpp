/*
 * Measures text with Qt's font metrics, in one of two ways: unbounded, or word-wrapped at a width.
 * The cache in front holds a single result and measures again as soon as one part of its key
 * differs.
 */
#include "platform/ui/core/text_measure.h"

#include <QFontMetrics>

#include "platform/ui/core/dpi.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/internal/qt_render_context.h"

namespace ui {

UiSize TextMeasureCache::Measure(const std::wstring& text, const std::wstring& font, UINT style, int max_width) {
  const bool wraps = !(style & kTextSingleLine) && max_width > 0;
  // Unwrapped text is stored under width 0, so single-line requests at 200 and then 300 share one
  // result.
  const int width = wraps ? max_width : 0;
  const UINT scale = DpiManager::GetInstance()->GetScale();
  // The style needs no place in the key: MeasureText reads only its single-line flag, which wraps_
  // already covers.
  if (valid_ && wraps_ == wraps && max_width_ == width && scale_ == scale && text_ == text && font_ == font) {
    return size_;
  }
  size_ = MeasureText(text, font, style, max_width);
  valid_ = true;
  text_ = text;
  font_ = font;
  wraps_ = wraps;
  max_width_ = width;
  scale_ = scale;
  return size_;
}

UiSize MeasureText(const std::wstring& text, const std::wstring& font, UINT style, int max_width) {
  QFontMetrics metrics(internal::MakeFont(font));
  // Empty text still takes one line's height, with no width.
  if (text.empty()) return UiSize{0, metrics.height()};
  QString qtext = internal::ToQString(text);
  if ((style & kTextSingleLine) || max_width <= 0) {
    QRect bounds = metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, qtext);
    return UiSize{bounds.width(), bounds.height()};
  }
  QRect bounds = metrics.boundingRect(QRect(0, 0, max_width, 100000),
                                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, qtext);
  return UiSize{bounds.width(), bounds.height()};
}

DWORD TextColorOrBlack(const std::wstring& name_or_value) {
  DWORD color = GlobalManager::GetTextColor(name_or_value);
  // A colour of 0 counts as not found, so fully transparent black also comes out opaque black.
  return color == 0 ? 0xFF000000u : color;
}

}  // namespace ui
