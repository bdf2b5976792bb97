#include "platform/audiohook/music_ring.h"

#include <algorithm>
#include <cstring>

#include "platform/media/frame_source.h"
#include "platform/media/media_constants.h"

namespace audiohook {

MusicRing::MusicRing() : ring_(kRingFrames * kMusicChannels) {}

MusicRing::~MusicRing() = default;

void MusicRing::StartRecording() { StartRecording(nullptr); }

void MusicRing::StartRecording(std::unique_ptr<media::FrameSource> generator) {
  std::lock_guard guard(mutex_);
  recording_ = true;
  generator_ = std::move(generator);
  head_ = count_ = 0;
}

void MusicRing::Stop() {
  std::unique_ptr<media::FrameSource> generator;
  std::lock_guard guard(mutex_);
  recording_ = false;
  generator.swap(generator_);
  head_ = count_ = 0;
}

bool MusicRing::recording() const {
  std::lock_guard guard(mutex_);
  return recording_;
}

std::size_t MusicRing::buffered_frames() const {
  std::lock_guard guard(mutex_);
  return count_;
}

void MusicRing::PushFrames(const std::int16_t* samples, std::size_t frames) {
  if (frames > kRingFrames) {  // only the newest 200 ms can stay
    samples += (frames - kRingFrames) * kMusicChannels;
    frames = kRingFrames;
  }
  const std::size_t overflow = count_ + frames > kRingFrames ? count_ + frames - kRingFrames : 0;
  head_ = (head_ + overflow) % kRingFrames;
  count_ -= overflow;
  std::size_t tail = (head_ + count_) % kRingFrames;
  for (std::size_t done = 0; done < frames;) {
    const std::size_t run = std::min(frames - done, kRingFrames - tail);
    std::memcpy(&ring_[tail * kMusicChannels], samples + done * kMusicChannels, run * kFrameBytes);
    done += run;
    tail = (tail + run) % kRingFrames;
  }
  count_ += frames;
}

void MusicRing::Push(std::span<const std::uint8_t> bytes) {
  const std::size_t frames = bytes.size() / kFrameBytes;
  if (frames == 0) return;  // a part frame is dropped; nothing to copy (memcpy takes no null)
  std::vector<std::int16_t> samples(frames * kMusicChannels);
  std::memcpy(samples.data(), bytes.data(), frames * kFrameBytes);
  std::lock_guard guard(mutex_);
  if (!recording_ || generator_) return;
  PushFrames(samples.data(), frames);
}

std::size_t MusicRing::Read(std::uint8_t* out, std::size_t capacity) {
  std::lock_guard guard(mutex_);
  if (!recording_ || !out) return 0;
  const std::size_t wanted = std::min(capacity / kFrameBytes, kRingFrames);
  if (generator_) {
    std::vector<std::int16_t> frame(media::kFrameSamples * kMusicChannels);
    while (count_ < wanted) {
      generator_->Read(frame);
      PushFrames(frame.data(), media::kFrameSamples);
    }
  }
  if (count_ == 0) {  // dry: silence, so the SDK keeps its pace
    std::memset(out, 0, wanted * kFrameBytes);
    return wanted * kFrameBytes;
  }
  const std::size_t frames = std::min(wanted, count_);
  for (std::size_t done = 0; done < frames;) {
    const std::size_t run = std::min(frames - done, kRingFrames - head_);
    std::memcpy(out + done * kFrameBytes, &ring_[head_ * kMusicChannels], run * kFrameBytes);
    done += run;
    head_ = (head_ + run) % kRingFrames;
  }
  count_ -= frames;
  return frames * kFrameBytes;
}

}  // namespace audiohook
