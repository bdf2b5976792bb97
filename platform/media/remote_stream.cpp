/*
 * Turns the packets of one stream into a steady run of 20 ms frames. OnFrame files payloads in the
 * jitter buffer, and each call of Next takes one slot from it and fills `out` with decoded,
 * rebuilt or concealed sound, or with silence. The volume is only stored here; Next does not apply
 * it.
 */
#include "platform/media/remote_stream.h"

#include <algorithm>

namespace media {

std::unique_ptr<RemoteStream> RemoteStream::Create(std::uint32_t stream) {
  auto decoder = OpusFrameDecoder::Create();
  if (!decoder) return nullptr;
  return std::unique_ptr<RemoteStream>(new RemoteStream(stream, std::move(decoder)));
}

void RemoteStream::OnFrame(std::uint32_t timestamp, std::vector<std::uint8_t> payload,
                           JitterBuffer::Clock::time_point now) {
  jitter_.Put(timestamp, std::move(payload), now);
}

RemoteStream::PlayedFrame RemoteStream::Next(JitterBuffer::Clock::time_point now, std::span<std::int16_t> out) {
  const JitterBuffer::Slot slot = jitter_.Next(now);
  PlayedFrame played{slot.kind != JitterBuffer::Slot::Kind::kIdle, false, slot.timestamp};
  switch (slot.kind) {
    case JitterBuffer::Slot::Kind::kIdle:
      std::fill(out.begin(), out.end(), 0);
      // Done once, on the first idle slot after sound, so that the next sound does not build on
      // decoder state from before the gap.
      if (decoding_) decoder_->Reset();
      decoding_ = false;
      level_.AddSilence();
      return played;
    case JitterBuffer::Slot::Kind::kFrame:
      // An undecodable frame comes back concealed.
      played.original = decoder_->Decode(slot.payload, out);
      break;
    case JitterBuffer::Slot::Kind::kLost:
      // A payload in a lost slot belongs to the following frame, whose FEC data may rebuild this
      // one; without it the decoder can only conceal.
      if (slot.payload.empty()) decoder_->Conceal(out);
      else played.original = decoder_->DecodeFromNext(slot.payload, out);
      break;
  }
  decoding_ = true;
  // `out` must hold at least kFrameSamples samples.
  level_.AddFrame(out.first(kFrameSamples));
  return played;
}

}  // namespace media
