#include "platform/ui/core/image.h"

#include <QImageReader>

#include <map>

#include "platform/ui/internal/image_cache.h"
#include "platform/ui/internal/qt_bridge.h"

namespace ui {

Image::Image() = default;
Image::~Image() = default;
Image::Image(const Image&) = default;
Image& Image::operator=(const Image&) = default;

bool Image::Load(const std::wstring& path) {
  Clear();
  QImageReader reader(internal::ToQString(path));
  reader.setDecideFormatFromContent(true);
  auto data = std::make_shared<internal::ImageData>();
  data->frame_count = reader.imageCount();
  if (!reader.read(&data->image) || data->image.isNull()) return false;
  if (data->frame_count < 1) data->frame_count = 1;
  data_ = std::move(data);
  path_ = path;
  return true;
}

void Image::Clear() {
  data_.reset();
  path_.clear();
}

bool Image::IsValid() const { return data_ != nullptr; }
int Image::GetWidth() const { return data_ ? data_->image.width() : 0; }
int Image::GetHeight() const { return data_ ? data_->image.height() : 0; }
int Image::GetFrameCount() const { return data_ ? data_->frame_count : 0; }

namespace internal {

namespace {
std::map<std::wstring, Image>& Cache() {
  static std::map<std::wstring, Image> cache;
  return cache;
}
}  // namespace

const Image* ImageCache::Get(const std::wstring& path) {
  if (path.empty()) return nullptr;
  auto& cache = Cache();
  auto it = cache.find(path);
  if (it == cache.end()) {
    Image image;
    image.Load(path);  // a failed load is remembered as an empty image
    it = cache.emplace(path, std::move(image)).first;
  }
  return it->second.IsValid() ? &it->second : nullptr;
}

void ImageCache::Clear() { Cache().clear(); }

}  // namespace internal
}  // namespace ui
