/*
 * Keeps captured sound in a circular buffer of stereo frames and hands it out to a reader. Sound
 * comes in one of three ways, chosen at the start: pushes, a feed emptied at the head of each
 * read, or a generator run until the read has enough. Ring, fill and backlog window share one
 * mutex, which PushFrames, TakeFeed and DrainBacklog expect their caller to hold.
 */
#include "platform/audiohook/music_ring.h"

#include <algorithm>
#include <cstring>

#include "platform/media/frame_source.h"
#include "platform/media/media_constants.h"

namespace audiohook {

namespace {
// A take from the feed: more than the server writes between two reads, so a read that comes
// back short finds the feed empty and the next take is spared.
constexpr std::size_t kFeedTakeBytes = 16 * 1024;
}  // namespace

MusicRing::MusicRing() : ring_(kRingFrames * kMusicChannels) {}

MusicRing::~MusicRing() = default;

void MusicRing::StartRecording() { Start(nullptr, nullptr); }

void MusicRing::StartRecording(std::unique_ptr<media::FrameSource> generator) { Start(std::move(generator), nullptr); }

void MusicRing::StartRecording(std::unique_ptr<MusicFeed> feed) { Start(nullptr, std::move(feed)); }

void MusicRing::Start(std::unique_ptr<media::FrameSource> generator, std::unique_ptr<MusicFeed> feed) {
  std::lock_guard guard(mutex_);
  recording_ = true;
  generator_.swap(generator);  // the previous ones go after the lock
  feed_.swap(feed);
  // Sized before the feed is first used: with an empty buffer TakeFeed would never see a short
  // take and would loop for ever.
  if (feed_ && feed_buffer_.empty()) feed_buffer_.resize(kFeedTakeBytes);
  head_ = count_ = 0;
  window_asked_ = 0;
  window_lowest_ = kRingFrames;
}

void MusicRing::Stop() {
  // Declared ahead of the guard, so the old feed and generator are destroyed after the mutex is
  // released.
  std::unique_ptr<media::FrameSource> generator;
  std::unique_ptr<MusicFeed> feed;
  std::lock_guard guard(mutex_);
  recording_ = false;
  generator.swap(generator_);
  feed.swap(feed_);
  head_ = count_ = 0;
  window_asked_ = 0;
  window_lowest_ = kRingFrames;
}

bool MusicRing::recording() const {
  std::lock_guard guard(mutex_);
  return recording_;
}

std::size_t MusicRing::buffered_frames() const {
  std::lock_guard guard(mutex_);
  return count_;
}

void MusicRing::PushFrames(const std::uint8_t* bytes, std::size_t frames) {
  if (frames > kRingFrames) {  // only the newest 200 ms can stay
    bytes += (frames - kRingFrames) * kFrameBytes;
    frames = kRingFrames;
  }
  // Room is made by moving the head over the oldest frames: with 9000 held and 1000 coming, 400
  // are dropped, 8600 stay and the ring ends full at 9600.
  const std::size_t overflow = count_ + frames > kRingFrames ? count_ + frames - kRingFrames : 0;
  head_ = (head_ + overflow) % kRingFrames;
  count_ -= overflow;
  std::size_t tail = (head_ + count_) % kRingFrames;
  for (std::size_t done = 0; done < frames;) {
    // A run stops at the ring's end, so a copy that wraps takes two: 300 frames at tail 9500 go as
    // 100 there and 200 at the start.
    const std::size_t run = std::min(frames - done, kRingFrames - tail);
    std::memcpy(&ring_[tail * kMusicChannels], bytes + done * kFrameBytes, run * kFrameBytes);
    done += run;
    tail = (tail + run) % kRingFrames;
  }
  count_ += frames;
}

void MusicRing::Push(std::span<const std::uint8_t> bytes) {
  const std::size_t frames = bytes.size() / kFrameBytes;
  if (frames == 0) return;  // a part frame is dropped; nothing to copy (memcpy takes no null)
  std::lock_guard guard(mutex_);
  // Pushes are ignored while a feed or generator is the source, so two sounds never mix.
  if (!recording_ || generator_ || feed_) return;
  PushFrames(bytes.data(), frames);
}

void MusicRing::TakeFeed() {
  for (;;) {
    const std::size_t bytes = std::min(feed_->Take(feed_buffer_), feed_buffer_.size());
    if (bytes >= kFrameBytes) PushFrames(feed_buffer_.data(), bytes / kFrameBytes);
    if (bytes < feed_buffer_.size()) return;
  }
}

std::size_t MusicRing::Read(std::uint8_t* out, std::size_t capacity) {
  std::lock_guard guard(mutex_);
  if (!recording_ || !out) return 0;
  // Capped at the ring's size, since count_ cannot grow past it and the generator loop below would
  // otherwise never end.
  const std::size_t wanted = std::min(capacity / kFrameBytes, kRingFrames);
  if (feed_) TakeFeed();
  if (generator_) {
    std::vector<std::int16_t> frame(media::kFrameSamples * kMusicChannels);
    while (count_ < wanted) {
      generator_->Read(frame);
      PushFrames(reinterpret_cast<const std::uint8_t*>(frame.data()), media::kFrameSamples);
    }
  }
  if (count_ == 0) {  // dry: silence, so the SDK keeps its pace
    std::memset(out, 0, wanted * kFrameBytes);
    DrainBacklog(wanted);
    return wanted * kFrameBytes;
  }
  // A partly filled ring gives a short read, not one padded with silence.
  const std::size_t frames = std::min(wanted, count_);
  for (std::size_t done = 0; done < frames;) {
    const std::size_t run = std::min(frames - done, kRingFrames - head_);
    std::memcpy(out + done * kFrameBytes, &ring_[head_ * kMusicChannels], run * kFrameBytes);
    done += run;
    head_ = (head_ + run) % kRingFrames;
  }
  count_ -= frames;
  DrainBacklog(wanted);
  return frames * kFrameBytes;
}

void MusicRing::DrainBacklog(std::size_t frames_asked) {
  window_lowest_ = std::min(window_lowest_, count_);
  window_asked_ += frames_asked;
  if (window_asked_ < kBacklogWindowFrames) return;
  // If the fill never fell below 1500 frames in the window, 540 are dropped to leave a floor of
  // 960. The lowest fill includes the present one, so count_ cannot go below zero.
  if (window_lowest_ > kTargetFillFrames) {
    const std::size_t standing = window_lowest_ - kTargetFillFrames;
    head_ = (head_ + standing) % kRingFrames;
    count_ -= standing;
  }
  window_asked_ = 0;
  window_lowest_ = kRingFrames;
}

}  // namespace audiohook
