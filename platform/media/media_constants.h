// The media core's fixed formats, timings and configuration names.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace media {

inline constexpr int kSampleRate = 48000;
inline constexpr int kFrameMs = 20;
inline constexpr int kFrameSamples = kSampleRate * kFrameMs / 1000;  // per channel
inline constexpr std::chrono::microseconds kFrameDuration{kFrameMs * 1000};
// Capture runs in stereo so a stereo publication needs no second device stream; mono sends
// the channels' mean. Play-out is mono.
inline constexpr int kCaptureChannels = 2;

inline constexpr int kOpusBitrate = 32000;
// libopus's effort from 0 to 10: 5 takes about half the time of its default 10 per frame.
inline constexpr int kOpusComplexity = 5;
// What the encoder assumes of the network when it adds in-band FEC.
inline constexpr int kOpusExpectedLossPercent = 10;

// Jitter buffer bounds.
inline constexpr int kJitterMinMs = 20;
inline constexpr int kJitterMaxMs = 200;
inline constexpr int kJitterStartMs = 40;
// A remote stream that sends nothing this long starts afresh with its next packet.
inline constexpr int kStreamIdleMs = 300;

// Levels: RMS over the last 200 ms; anything below -50 dBFS counts as silence.
inline constexpr int kLevelWindowFrames = 200 / kFrameMs;
inline constexpr double kLevelFloorDb = -50.0;
enum class LevelScale { kZego = 100, kAgora = 255 };

inline constexpr std::chrono::seconds kKeepAliveInterval{1};

// Configuration: the environment first, else these keys in "service.conf" next to the program.
inline constexpr char kInputEnv[] = "TALVO_VOICE_INPUT";
inline constexpr char kOutputEnv[] = "TALVO_VOICE_OUTPUT";
inline constexpr char kTraceEnv[] = "TALVO_VOICE_TRACE";
inline constexpr char kConfFile[] = "service.conf";
inline constexpr char kInputConfKey[] = "voice_input";
inline constexpr char kOutputConfKey[] = "voice_output";
inline constexpr char kTraceConfKey[] = "voice_trace";

// End specifications.
inline constexpr char kEndDevice[] = "device";
inline constexpr char kEndSilence[] = "silence";
inline constexpr char kEndNull[] = "null";
inline constexpr char kEndTonePrefix[] = "tone:";
inline constexpr char kEndFilePrefix[] = "file:";

}  // namespace media
