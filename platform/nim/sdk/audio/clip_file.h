// Voice clips on disk: Ogg Opus files of 48 kHz mono, written frame by frame while recording
// and read whole to be played (libsndfile).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace nim_audio_sdk {

inline constexpr int kClipSampleRate = 48000;

class ClipWriter {
 public:
  // Null with *error set when the file cannot be made.
  static std::unique_ptr<ClipWriter> Create(const std::string& path, std::string* error);
  // Closes the file if Close did not.
  ~ClipWriter();
  ClipWriter(const ClipWriter&) = delete;
  ClipWriter& operator=(const ClipWriter&) = delete;

  // Mono samples; false (and every later call false) once a write failed.
  bool Write(std::span<const std::int16_t> samples);
  // Finishes the file; false when it or an earlier write failed.
  bool Close();
  std::uint64_t frames() const { return frames_; }

 private:
  explicit ClipWriter(SNDFILE* file) : file_(file) {}
  SNDFILE* file_;
  std::uint64_t frames_ = 0;
  bool failed_ = false;
};

enum class ClipReadError { kNone, kMissing, kNotAClip };

// The clip's samples, mono at kClipSampleRate; nullopt with *error set for a missing file or
// one that is not an Ogg Opus clip of that rate.
std::optional<std::vector<std::int16_t>> ReadClip(const std::string& path, ClipReadError* error);
// A sound: a WAV file of kClipSampleRate (any sample format, channels averaged); kNotAClip for
// anything else.
std::optional<std::vector<std::int16_t>> ReadSound(const std::string& path, ClipReadError* error);

}  // namespace nim_audio_sdk
