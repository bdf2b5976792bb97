#include "platform/ui/internal/image_cache.h"

#include <sys/stat.h>

#include <QFile>
#include <QImageReader>

#include "platform/base/no_destructor.h"
#include "platform/base/string_util.h"
#include "platform/ui/internal/loop_turn.h"
#include "platform/ui/internal/qt_bridge.h"

namespace ui::internal {

namespace {

// About what an entry costs besides its pixels (path, list node, index), so that remembered
// failures are bounded too.
constexpr size_t kEntryOverhead = 512;

bool IsHeld(const std::shared_ptr<const ImageData>& data) { return data && data.use_count() > 1; }

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

bool HasPngSignature(const QString& path) {
  QFile file(path);
  constexpr qint64 kSize = sizeof(kPngSignature) - 1;
  return file.open(QIODevice::ReadOnly) && file.read(kSize) == QByteArray(kPngSignature, kSize);
}

// The format is told by the file's content. Qt does that by loading every image-format plugin
// to ask each one; a PNG (every skin picture) it reads itself, so a PNG is named as such and
// no plugin is loaded for it.
void ChooseFormat(QImageReader& reader, const QString& path) {
  if (HasPngSignature(path)) {
    reader.setFormat("png");
    reader.setAutoDetectImageFormat(false);
  } else {
    reader.setDecideFormatFromContent(true);
  }
}

}  // namespace

ImageCache& ImageCache::Instance() {
  static nbase::NoDestructor<ImageCache> cache;
  return *cache;
}

ImageCache::FileStamp ImageCache::StampOf(const std::wstring& path) {
  FileStamp stamp;
  struct stat st {};
  if (::stat(nbase::WideToUTF8(path).c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.size = st.st_size;
  stamp.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.inode = st.st_ino;
  return stamp;
}

std::shared_ptr<const ImageData> ImageCache::Decode(const std::wstring& path) {
  const QString file = ToQString(path);
  QImageReader reader(file);
  ChooseFormat(reader, file);
  auto data = std::make_shared<ImageData>();
  data->frame_count = reader.imageCount();
  if (!reader.read(&data->image) || data->image.isNull()) return nullptr;
  if (data->frame_count < 1) data->frame_count = 1;
  return data;
}

std::shared_ptr<const ImageData> ImageCache::Acquire(const std::wstring& path) {
  if (path.empty()) return nullptr;
  // Within one turn of the UI loop a file is checked on disk once: whatever changes it reaches
  // the UI thread in a later turn. Elsewhere every look-up checks.
  const uint64_t turn = CurrentLoopTurn();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = index_.find(path);
    const bool checked = found != index_.end() &&
                         ((turn != 0 && found->second->checked_turn == turn) ||
                          (found->second->data && IsShippedLocked(path)));
    if (checked) {
      entries_.splice(entries_.begin(), entries_, found->second);
      return found->second->data;
    }
  }
  const FileStamp stamp = StampOf(path);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = index_.find(path);
    if (found != index_.end()) {
      EntryList::iterator entry = found->second;
      if (entry->stamp == stamp) {
        entry->checked_turn = turn;
        entries_.splice(entries_.begin(), entries_, entry);
        return entry->data;
      }
      // The file changed: its old picture stays with its holders only.
      entries_.erase(entry);
      index_.erase(found);
    }
  }
  // Decoding takes long; other look-ups go on meanwhile. Two threads decoding the same new
  // file both keep theirs, and the later one is cached.
  std::shared_ptr<const ImageData> data = stamp.exists ? Decode(path) : nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = index_.find(path);
  if (found != index_.end()) {
    entries_.erase(found->second);
    index_.erase(found);
  }
  Entry entry{path, stamp, turn, data, kEntryOverhead};
  if (data) entry.bytes += static_cast<size_t>(data->image.sizeInBytes());
  entries_.push_front(std::move(entry));
  index_.emplace(path, entries_.begin());
  TrimLocked();
  return data;
}

void ImageCache::Release(std::shared_ptr<const ImageData>& data) {
  if (!data) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Only this holder and the cache: no one can copy it meanwhile, so it becomes unheld now.
  const bool last_holder = data.use_count() == 2;
  data.reset();
  if (last_holder) TrimLocked();
}

size_t ImageCache::UnheldBytesLocked() const {
  size_t bytes = 0;
  for (const Entry& entry : entries_) {
    if (!IsHeld(entry.data)) bytes += entry.bytes;
  }
  return bytes;
}

void ImageCache::TrimLocked() {
  size_t unheld = UnheldBytesLocked();
  for (auto it = entries_.end(); unheld > byte_limit_ && it != entries_.begin();) {
    --it;
    if (IsHeld(it->data)) continue;
    unheld -= it->bytes;
    index_.erase(it->path);
    it = entries_.erase(it);
  }
}

bool ImageCache::IsShippedLocked(const std::wstring& path) const {
  return !shipped_folder_.empty() && path.starts_with(shipped_folder_);
}

void ImageCache::SetShippedFolder(const std::wstring& folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  shipped_folder_ = folder;
}

void ImageCache::SetByteLimit(size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  byte_limit_ = bytes;
  TrimLocked();
}

size_t ImageCache::GetByteLimit() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return byte_limit_;
}

size_t ImageCache::UnheldBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return UnheldBytesLocked();
}

size_t ImageCache::CachedBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t bytes = 0;
  for (const Entry& entry : entries_) bytes += entry.bytes;
  return bytes;
}

bool ImageCache::Contains(const std::wstring& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = index_.find(path);
  return found != index_.end() && found->second->data != nullptr;
}

void ImageCache::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  index_.clear();
  entries_.clear();
}

}  // namespace ui::internal
