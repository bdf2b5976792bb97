// A picture loaded from a file (PNG, JPEG, BMP, GIF...). Animated files know their frames.
// Pictures are decoded once per file and shared: every Image of the same file holds the same
// decoded picture, which stays in memory at least as long as one holds it (see
// internal/image_cache.h for what is kept after that).
#pragma once

#include <memory>
#include <string>

namespace ui {

namespace internal {
struct ImageData;
}

class Image {
 public:
  Image();
  ~Image();
  Image(const Image&);
  Image& operator=(const Image&);
  Image(Image&&) noexcept;
  Image& operator=(Image&&) noexcept;

  // Holds the file's picture (decoded now unless cached and unchanged on disk); false (and
  // an empty image) when it is missing or unreadable.
  bool Load(const std::wstring& path);
  void Clear();
  bool IsValid() const;
  int GetWidth() const;
  int GetHeight() const;
  // 1 for a still image, the number of frames for an animation, 0 when empty.
  int GetFrameCount() const;
  bool IsAnimated() const { return GetFrameCount() > 1; }
  const std::wstring& GetPath() const { return path_; }

  const internal::ImageData* data() const { return data_.get(); }

 private:
  std::shared_ptr<const internal::ImageData> data_;
  std::wstring path_;
};

}  // namespace ui
