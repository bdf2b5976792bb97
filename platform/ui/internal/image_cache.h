// Private: decoded pictures, one per file, shared by everything that shows the file.
//
// Every ui::Image is a holder of a cached picture. While some holder exists, the picture stays
// cached and a new look-up of its file shares it. What no holder keeps is kept too, least
// recently used first out, until those pictures together exceed the byte limit. A file that
// has changed on disk since it was decoded (size, time or inode) is decoded again; holders of
// the old picture keep theirs. A file that cannot be read is remembered as unreadable until it
// changes. The file is checked on disk at a look-up, once per turn of the UI loop on its thread
// (internal/loop_turn.h), at every look-up elsewhere; a picture the program ships (under its
// shipped folder) is checked only until it has been decoded. Thread-safe; look-ups are cheap
// enough to run on every paint.
#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ui::internal {

struct ImageData {
  QImage image;  // the still image, or the first frame of an animation
  int frame_count = 0;
};

class ImageCache {
 public:
  // What a picture that no holder keeps may take together, by default: about 32 covers of
  // 360 x 360.
  static constexpr size_t kDefaultByteLimit = 16u << 20;

  // The process's cache, which ui::Image uses (never destroyed: holders may outlive statics).
  static ImageCache& Instance();
  ImageCache() = default;
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // The picture of the file at `path`, decoded on first use or when the file has changed; null
  // when the file is missing or cannot be decoded.
  std::shared_ptr<const ImageData> Acquire(const std::wstring& path);
  // Drops one holder's picture; when that was its last holder, the cache keeps it within the
  // byte limit (which may drop it or older ones).
  void Release(std::shared_ptr<const ImageData>& data);

  void SetByteLimit(size_t bytes);
  size_t GetByteLimit() const;
  // Bytes of the cached pictures that no holder keeps / of every cached picture.
  size_t UnheldBytes() const;
  size_t CachedBytes() const;
  // Whether a decoded picture of the file is cached (held or not).
  bool Contains(const std::wstring& path) const;
  // Forgets every picture (holders keep theirs).
  void Clear();
  // The folder the program ships its own files in (a trailing '/'), or none. Its files do not
  // change while the program runs: a picture decoded from one is not checked on disk again,
  // the check each row of a list made with a shipped picture (the default avatar) paid.
  void SetShippedFolder(const std::wstring& folder);

 private:
  // What identifies one version of a file.
  struct FileStamp {
    bool exists = false;
    int64_t size = 0;
    int64_t mtime_ns = 0;
    uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;
  };
  struct Entry {
    std::wstring path;
    FileStamp stamp;
    uint64_t checked_turn = 0;  // the UI loop's turn that last checked the stamp (loop_turn.h)
    std::shared_ptr<const ImageData> data;  // null: the file could not be decoded
    size_t bytes = 0;
  };
  using EntryList = std::list<Entry>;

  static FileStamp StampOf(const std::wstring& path);
  bool IsShippedLocked(const std::wstring& path) const;
  static std::shared_ptr<const ImageData> Decode(const std::wstring& path);
  // Drops unheld entries, least recently used first, while they exceed the limit.
  void TrimLocked();
  size_t UnheldBytesLocked() const;

  mutable std::mutex mutex_;
  EntryList entries_;  // most recently used first
  std::unordered_map<std::wstring, EntryList::iterator> index_;
  size_t byte_limit_ = kDefaultByteLimit;
  std::wstring shipped_folder_;
};

}  // namespace ui::internal
