/*
 * Wraps a libopus encoder and decoder as owning objects that work in whole 20 ms frames. Encoding
 * fails to an empty packet, while decoding falls back to concealment, so a bad or missing packet
 * still leaves something to play. Both codecs carry state from frame to frame, so one object
 * serves one stream, its frames go through in order, and Reset comes between unrelated streams.
 */
#include "platform/media/opus_codec.h"

#include <opus/opus.h>

#include <algorithm>

#include "platform/media/media_constants.h"
#include "platform/media/protocol/media_packet.h"

namespace media {

std::unique_ptr<OpusFrameEncoder> OpusFrameEncoder::Create(int channels) {
  int error = OPUS_OK;
  OpusEncoder* encoder = opus_encoder_create(kSampleRate, channels, OPUS_APPLICATION_VOIP, &error);
  if (error != OPUS_OK || !encoder) return nullptr;
  // Takes ownership before the settings are applied, so the early return below also destroys the
  // encoder.
  std::unique_ptr<OpusFrameEncoder> wrapper(new OpusFrameEncoder(encoder, channels));
  if (opus_encoder_ctl(encoder, OPUS_SET_BITRATE(kOpusBitrate)) != OPUS_OK ||
      opus_encoder_ctl(encoder, OPUS_SET_COMPLEXITY(kOpusComplexity)) != OPUS_OK ||
      opus_encoder_ctl(encoder, OPUS_SET_INBAND_FEC(1)) != OPUS_OK ||
      opus_encoder_ctl(encoder, OPUS_SET_PACKET_LOSS_PERC(kOpusExpectedLossPercent)) != OPUS_OK) {
    return nullptr;
  }
  return wrapper;
}

OpusFrameEncoder::~OpusFrameEncoder() { opus_encoder_destroy(encoder_); }

void OpusFrameEncoder::Reset() { opus_encoder_ctl(encoder_, OPUS_RESET_STATE); }

std::vector<std::uint8_t> OpusFrameEncoder::Encode(std::span<const std::int16_t> frame) {
  // At 48 kHz a 20 ms frame is 960 samples per channel, so stereo needs exactly 1920; opus_encode
  // trusts the count and would read past a shorter span.
  if (frame.size() != static_cast<std::size_t>(kFrameSamples * channels_)) return {};
  std::vector<std::uint8_t> packet(media_protocol::kMaxPayloadSize);
  const opus_int32 size = opus_encode(encoder_, frame.data(), kFrameSamples, packet.data(),
                                      static_cast<opus_int32>(packet.size()));
  if (size <= 0) return {};
  packet.resize(static_cast<std::size_t>(size));
  return packet;
}

std::unique_ptr<OpusFrameDecoder> OpusFrameDecoder::Create() {
  int error = OPUS_OK;
  // One output channel: libopus itself mixes a stereo packet down to mono.
  OpusDecoder* decoder = opus_decoder_create(kSampleRate, 1, &error);
  if (error != OPUS_OK || !decoder) return nullptr;
  return std::unique_ptr<OpusFrameDecoder>(new OpusFrameDecoder(decoder));
}

OpusFrameDecoder::~OpusFrameDecoder() { opus_decoder_destroy(decoder_); }

// The checks run in order and stop at the first failure, so a refused packet reaches the decoder's
// state only through Conceal. An empty packet must not get to opus_decode, which takes zero length
// as a loss.
bool OpusFrameDecoder::DecodeOrConceal(std::span<const std::uint8_t> packet,
                                       std::span<std::int16_t> out, bool from_fec) {
  // A packet of more than one frame would need more room than a frame: it is not ours.
  if (!packet.empty() && out.size() >= static_cast<std::size_t>(kFrameSamples) &&
      opus_packet_get_nb_samples(packet.data(), static_cast<opus_int32>(packet.size()), kSampleRate) ==
          kFrameSamples &&
      opus_decode(decoder_, packet.data(), static_cast<opus_int32>(packet.size()), out.data(),
                  kFrameSamples, from_fec ? 1 : 0) == kFrameSamples) {
    return true;
  }
  Conceal(out);
  return false;
}

bool OpusFrameDecoder::Decode(std::span<const std::uint8_t> packet, std::span<std::int16_t> out) {
  return DecodeOrConceal(packet, out, false);
}

// Call this before Decode on the same packet, as the lost frame comes first. True does not prove
// that FEC data was there: without it libopus conceals and still returns a full frame.
bool OpusFrameDecoder::DecodeFromNext(std::span<const std::uint8_t> next_packet,
                                      std::span<std::int16_t> out) {
  return DecodeOrConceal(next_packet, out, true);
}

void OpusFrameDecoder::Conceal(std::span<std::int16_t> out) {
  if (out.size() < static_cast<std::size_t>(kFrameSamples) ||
      opus_decode(decoder_, nullptr, 0, out.data(), kFrameSamples, 0) != kFrameSamples) {
    // Silence is the last resort, also for an `out` too short for a frame.
    std::fill(out.begin(), out.end(), 0);
  }
}

void OpusFrameDecoder::Reset() { opus_decoder_ctl(decoder_, OPUS_RESET_STATE); }

}  // namespace media
