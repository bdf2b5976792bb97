/*
 * Loads a picture through ui::Image and wraps its still image or first frame in a pixmap-backed
 * icon.
 */
#include "platform/ui/internal/icon_file.h"

#include <QPixmap>

#include "platform/ui/core/image.h"
#include "platform/ui/internal/image_cache.h"

namespace ui::internal {

QIcon IconFromFile(const std::wstring& path) {
  Image image;
  if (!image.Load(path) || !image.data()) return QIcon();
  return QIcon(QPixmap::fromImage(image.data()->image));
}

}  // namespace ui::internal
