/*
 * Keeps painted shapes in a least recently used list, with a hash index of iterators into it. Get
 * returns a kept picture or paints, stores and counts a new one, then evicts from the back; index,
 * list and byte count must change together.
 */
#include "platform/ui/internal/painted_shapes.h"

#include <QPainter>

#include <cmath>

#include "platform/base/no_destructor.h"
#include "platform/ui/internal/paint_bands.h"

namespace ui::internal {

PaintedShapes& PaintedShapes::Instance() {
  static nbase::NoDestructor<PaintedShapes> shapes;
  return *shapes;
}

size_t PaintedShapes::KeyHash::operator()(const Key& key) const {
  size_t hash = 0;
  for (int64_t part : {int64_t{key.kind}, int64_t{key.width}, int64_t{key.height}, int64_t{key.round_x},
                       int64_t{key.round_y}, int64_t{key.pen}, int64_t{key.argb}, key.image,
                       int64_t{key.ratio_percent}}) {
    hash = hash * 1000003u ^ std::hash<int64_t>()(part);
  }
  return hash;
}

const QImage& PaintedShapes::Get(const Key& key, double ratio, const Paint& paint) {
  if (auto found = index_.find(key); found != index_.end()) {
    // Splicing moves the node without copying, so the iterator in the index stays valid.
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->image;
  }
  // Rounded up so that no edge is cut off: 33 logical pixels at a ratio of 1.25 need 42.
  const int width = static_cast<int>(std::ceil(key.width * ratio));
  const int height = static_cast<int>(std::ceil(key.height * ratio));
  const int64_t size = int64_t{width} * height * 4;
  if (width <= 0 || height <= 0 || size > kMaxShapeBytes) return none_;
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    // A shape taller than one band calls paint once per band, so paint must draw the same each
    // time.
    PaintInBands(painter, QRect(0, 0, key.width, key.height), [&] { paint(painter); });
  }
  entries_.push_front(Entry{key, std::move(image)});
  index_[key] = entries_.begin();
  bytes_ += size;
  // The newest entry is never evicted, as its image is returned by reference; a later Get may
  // evict it.
  while (bytes_ > kMaxBytes && entries_.size() > 1) {
    const Entry& oldest = entries_.back();
    bytes_ -= int64_t{oldest.image.width()} * oldest.image.height() * 4;
    index_.erase(oldest.key);
    entries_.pop_back();
  }
  return entries_.front().image;
}

void PaintedShapes::Clear() {
  entries_.clear();
  index_.clear();
  bytes_ = 0;
}

}  // namespace ui::internal
