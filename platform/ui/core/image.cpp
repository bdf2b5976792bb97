/*
 * An image is a shared hold on a picture decoded by the process-wide cache, together with the path
 * it was loaded from. Load and copying take a hold; Clear gives it back, also for the destructor
 * and both assignments.
 */
#include "platform/ui/core/image.h"

#include "platform/ui/internal/image_cache.h"

namespace ui {

Image::Image() = default;
Image::~Image() { Clear(); }
Image::Image(const Image&) = default;
Image::Image(Image&& other) noexcept : data_(std::move(other.data_)), path_(std::move(other.path_)) {}

Image& Image::operator=(const Image& other) {
  if (this == &other) return *this;
  Clear();
  data_ = other.data_;
  path_ = other.path_;
  return *this;
}

Image& Image::operator=(Image&& other) noexcept {
  if (this == &other) return *this;
  Clear();
  data_ = std::move(other.data_);
  path_ = std::move(other.path_);
  return *this;
}

bool Image::Load(const std::wstring& path) {
  std::shared_ptr<const internal::ImageData> data = internal::ImageCache::Instance().Acquire(path);
  // The new picture is taken before the old one is let go: loading the same file again must not
  // let the cache drop it and decode it anew.
  Clear();
  if (!data) return false;
  data_ = std::move(data);
  path_ = path;
  return true;
}

void Image::Clear() {
  // Through the cache, which keeps the picture within its limit once no one holds it.
  internal::ImageCache::Instance().Release(data_);
  path_.clear();
}

bool Image::IsValid() const { return data_ != nullptr; }
int Image::GetWidth() const { return data_ ? data_->image.width() : 0; }
int Image::GetHeight() const { return data_ ? data_->image.height() : 0; }
int Image::GetFrameCount() const { return data_ ? data_->frame_count : 0; }

}  // namespace ui
