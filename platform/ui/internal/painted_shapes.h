// Private: antialiased shapes (rounded boxes, circles, a picture cut to a circle) painted once
// into a picture of their own and then copied where they go. Qt's raster engine hands an
// antialiased fill of more than about 96 spans to its global thread pool in pieces and waits
// for them; on a busy machine every such handover left the UI thread waiting for longer than
// the fill takes, for each row of a list painted. A copy of an unscaled picture is a plain
// blend on the UI thread. UI thread only.
#pragma once

#include <QImage>

#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>

namespace ui::internal {

class PaintedShapes {
 public:
  // What tells one painted shape from another: its kind, size, corners, pen, colour, the
  // picture inside (QImage::cacheKey) and the device pixel ratio it was painted at.
  struct Key {
    int kind = 0;
    int width = 0;
    int height = 0;
    int round_x = 0;
    int round_y = 0;
    int pen = 0;
    uint32_t argb = 0;
    int64_t image = 0;
    int ratio_percent = 100;
    bool operator==(const Key&) const = default;
  };
  // Paints the shape into a painter over a transparent picture, at (0, 0) in logical pixels.
  using Paint = std::function<void(QPainter&)>;

  // Shapes larger than this are painted where they go, not kept.
  static constexpr int64_t kMaxShapeBytes = 512 * 1024;
  static constexpr int64_t kMaxBytes = 8 * 1024 * 1024;

  static PaintedShapes& Instance();

  // The picture of the shape, painted by `paint` the first time; a null picture when the shape
  // is too large to keep.
  const QImage& Get(const Key& key, double ratio, const Paint& paint);
  int64_t bytes() const { return bytes_; }
  size_t size() const { return entries_.size(); }
  void Clear();

 private:
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };
  struct Entry {
    Key key;
    QImage image;
  };
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
  int64_t bytes_ = 0;
  QImage none_;
};

}  // namespace ui::internal
