#include "platform/media/jitter_buffer.h"

#include <speex/speex_jitter.h>

#include "platform/media/media_constants.h"
#include "platform/media/protocol/media_packet.h"

namespace media {

namespace {

constexpr std::int32_t kStep = kFrameSamples;
constexpr int kMaxFrames = kJitterMaxMs / kFrameMs;
// A frame this far from the play-out point belongs to another run of the stream.
constexpr std::int32_t kFarJump = kSampleRate;  // 1 s
// Play-out starts at the first 20 ms tick at least this long after the first arrival, which
// averages 40 ms over the tick's phase.
constexpr auto kStartAfter = std::chrono::milliseconds(kJitterStartMs - kFrameMs / 2);
constexpr auto kIdleAfter = std::chrono::milliseconds(kStreamIdleMs);

std::int32_t Distance(std::uint32_t from, std::uint32_t to) {
  return static_cast<std::int32_t>(to - from);
}

}  // namespace

JitterBuffer::JitterBuffer()
    : buffer_(jitter_buffer_init(kStep)), scratch_(media_protocol::kMaxPayloadSize) {
  spx_int32_t step = kStep;
  jitter_buffer_ctl(buffer_, JITTER_BUFFER_SET_DELAY_STEP, &step);
  jitter_buffer_ctl(buffer_, JITTER_BUFFER_SET_CONCEALMENT_SIZE, &step);
  // The delay never shrinks below one frame beyond what the arrivals need.
  jitter_buffer_ctl(buffer_, JITTER_BUFFER_SET_MARGIN, &step);
}

JitterBuffer::~JitterBuffer() { jitter_buffer_destroy(buffer_); }

void JitterBuffer::Restart() {
  jitter_buffer_reset(buffer_);
  playing_ = false;
  first_arrival_.reset();
  waiting_.clear();
}

int JitterBuffer::Available() const {
  spx_int32_t count = 0;
  jitter_buffer_ctl(buffer_, JITTER_BUFFER_GET_AVAILABLE_COUNT, &count);
  return count;
}

int JitterBuffer::Take(JitterBufferPacket* taken) {
  JitterBufferPacket packet{};
  packet.data = reinterpret_cast<char*>(scratch_.data());
  packet.len = static_cast<spx_uint32_t>(scratch_.size());
  spx_int32_t offset = 0;
  const int result = jitter_buffer_get(buffer_, &packet, kStep, &offset);
  if (taken) *taken = packet;
  return result;
}

int JitterBuffer::BufferedMs() const { return Available() * kFrameMs; }

void JitterBuffer::Put(std::uint32_t timestamp, std::vector<std::uint8_t> payload,
                       Clock::time_point now) {
  if (payload.empty() || payload.size() > media_protocol::kMaxPayloadSize) return;
  if (playing_) {
    const std::int32_t distance =
        Distance(static_cast<std::uint32_t>(jitter_buffer_get_pointer_timestamp(buffer_)), timestamp);
    if (distance > kFarJump || distance < -kFarJump) Restart();
  }
  if (!first_arrival_) first_arrival_ = now;
  last_arrival_ = now;
  JitterBufferPacket packet{};
  packet.data = reinterpret_cast<char*>(payload.data());
  packet.len = static_cast<spx_uint32_t>(payload.size());
  packet.timestamp = timestamp;
  packet.span = kStep;
  jitter_buffer_put(buffer_, &packet);
  waiting_[timestamp] = std::move(payload);
  // Timestamps that wrapped around can strand old entries; never keep more than the bound.
  while (waiting_.size() > static_cast<std::size_t>(2 * kMaxFrames)) waiting_.erase(waiting_.begin());
}

JitterBuffer::Slot JitterBuffer::Next(Clock::time_point now) {
  Slot slot;
  if (!first_arrival_) return slot;
  if (now - last_arrival_ >= kIdleAfter && Available() == 0) {
    Restart();
    return slot;
  }
  if (!playing_) {
    if (now - *first_arrival_ < kStartAfter) return slot;
    playing_ = true;
  }
  // Past the upper bound the oldest frames go unplayed, so the delay comes back down.
  while (Available() > kMaxFrames && Take() == JITTER_BUFFER_OK) {
  }
  JitterBufferPacket packet{};
  const int result = Take(&packet);
  jitter_buffer_tick(buffer_);
  slot.timestamp = packet.timestamp;
  if (result == JITTER_BUFFER_OK) {
    slot.kind = Slot::Kind::kFrame;
    slot.payload.assign(scratch_.begin(), scratch_.begin() + packet.len);
  } else {
    slot.kind = Slot::Kind::kLost;
    if (result == JITTER_BUFFER_MISSING) {
      auto next = waiting_.find(packet.timestamp + kStep);
      if (next != waiting_.end()) slot.payload = next->second;
    }
  }
  // Everything up to this slot is played or given up.
  waiting_.erase(waiting_.begin(), waiting_.upper_bound(slot.timestamp));
  return slot;
}

}  // namespace media
