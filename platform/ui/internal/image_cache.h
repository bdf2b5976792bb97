// Private: images loaded once per path and shared.
#pragma once

#include <QImage>

#include <string>

#include "platform/ui/core/image.h"

namespace ui::internal {

struct ImageData {
  QImage image;       // the still image, or the first frame of an animation
  int frame_count = 0;
};

class ImageCache {
 public:
  // The image at the absolute path, loaded on first use; null when it cannot be read.
  static const Image* Get(const std::wstring& path);
  static void Clear();
};

}  // namespace ui::internal
