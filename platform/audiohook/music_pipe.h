// The pipe the sound server writes the player's sound into (its pipe sink, timed by the system
// clock, drops what a full pipe cannot take). The kit makes it in a folder of its own that only
// the user can enter; the SDK's audio thread takes what has come at each of its reads, so no
// thread of the kit wakes for the sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/audiohook/music_ring.h"

namespace audiohook {

class MusicPipe {
 public:
  // A new pipe in a private folder under `base` (nullopt when it cannot be made, or when its
  // path would need quoting in the server's module arguments).
  static std::optional<MusicPipe> Make(const std::string& base);
  MusicPipe(MusicPipe&& other) noexcept;
  MusicPipe& operator=(MusicPipe&& other) noexcept;
  MusicPipe(const MusicPipe&) = delete;
  MusicPipe& operator=(const MusicPipe&) = delete;
  // Removes the pipe and its folder.
  ~MusicPipe();

  const std::string& path() const { return path_; }
  // Its read end, whatever waits in it thrown away (a start must not begin with stale sound);
  // null when it cannot be opened.
  std::unique_ptr<MusicFeed> OpenFeed() const;

 private:
  MusicPipe(std::string folder, std::string path) : folder_(std::move(folder)), path_(std::move(path)) {}
  void Remove();

  std::string folder_;
  std::string path_;
};

// A pipe's read end that never waits; a frame split between two reads is kept for the next.
class PipeFeed : public MusicFeed {
 public:
  explicit PipeFeed(int fd) : fd_(fd) {}
  ~PipeFeed() override;
  PipeFeed(const PipeFeed&) = delete;
  PipeFeed& operator=(const PipeFeed&) = delete;

  std::size_t Take(std::span<std::uint8_t> out) override;

 private:
  int fd_;
  std::uint8_t part_[kFrameBytes] = {};
  std::size_t part_size_ = 0;
};

}  // namespace audiohook
