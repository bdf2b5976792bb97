/*
 * Encodes 16-bit mono samples into clips and decodes clips and sounds into memory, through
 * libsndfile. A ClipWriter holds an open handle from Create until Close or its destructor, and
 * remembers the first failure so that Close can report it. ReadClip and ReadSound share one reader
 * and differ only in which file formats they accept.
 */
#include "platform/nim/sdk/audio/clip_file.h"

#include <sndfile.h>

#include <filesystem>

namespace nim_audio_sdk {

namespace {

constexpr int kClipFormat = SF_FORMAT_OGG | SF_FORMAT_OPUS;
constexpr sf_count_t kReadChunkFrames = 4800;

}  // namespace

// The constructor is private, hence plain new instead of make_unique. With no handle to ask,
// sf_strerror(nullptr) gives the reason the open failed.
std::unique_ptr<ClipWriter> ClipWriter::Create(const std::string& path, std::string* error) {
  SF_INFO info{};
  info.samplerate = kClipSampleRate;
  info.channels = 1;
  info.format = kClipFormat;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    *error = "clip " + path + " cannot be made: " + sf_strerror(nullptr);
    return nullptr;
  }
  return std::unique_ptr<ClipWriter>(new ClipWriter(file));
}

ClipWriter::~ClipWriter() { Close(); }

// A short write counts as a failure and sticks, and frames_ grows only by blocks written whole.
// After Close the null handle makes this false too.
bool ClipWriter::Write(std::span<const std::int16_t> samples) {
  if (!file_ || failed_) return false;
  const auto count = static_cast<sf_count_t>(samples.size());
  if (sf_write_short(file_, samples.data(), count) != count) {
    failed_ = true;
    return false;
  }
  frames_ += samples.size();
  return true;
}

// May be called again: clearing file_ keeps the destructor from closing the handle twice, and a
// repeated call returns the same result.
bool ClipWriter::Close() {
  if (file_) {
    if (sf_close(file_) != 0) failed_ = true;
    file_ = nullptr;
  }
  return !failed_;
}

namespace {

// The file's samples at kClipSampleRate, channels averaged, when `accepted` takes its format.
template <typename Accepted>
std::optional<std::vector<std::int16_t>> ReadMono(const std::string& path, ClipReadError* error,
                                                  Accepted accepted) {
  // The error_code overload does not throw; a directory, or a path whose status cannot be read,
  // also ends as kMissing.
  std::error_code exists_error;
  if (!std::filesystem::is_regular_file(path, exists_error)) {
    *error = ClipReadError::kMissing;
    return std::nullopt;
  }
  // libsndfile wants the format field zero before opening for reading, hence the braces.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file || !accepted(info.format) || info.samplerate != kClipSampleRate || info.channels < 1) {
    // The file may have opened and still be refused for its format or rate, so the handle is
    // released here.
    if (file) sf_close(file);
    *error = ClipReadError::kNotAClip;
    return std::nullopt;
  }
  // Read to the end rather than trusting the header's count; channels are averaged.
  std::vector<std::int16_t> mono;
  // Holds interleaved values, not frames: a stereo file needs 4800 * 2 = 9600.
  std::vector<std::int16_t> chunk(static_cast<std::size_t>(kReadChunkFrames * info.channels));
  for (;;) {
    const sf_count_t read = sf_readf_short(file, chunk.data(), kReadChunkFrames);
    if (read <= 0) break;
    for (sf_count_t frame = 0; frame < read; ++frame) {
      // Summed as int because 16 bits would overflow: 30000 and 20000 give 50000, and the average
      // 25000 fits again.
      int sum = 0;
      for (int channel = 0; channel < info.channels; ++channel) sum += chunk[frame * info.channels + channel];
      mono.push_back(static_cast<std::int16_t>(sum / info.channels));
    }
  }
  // The loop stops alike at the end and on an error, so the handle is asked which it was, before
  // it is closed. Samples read before an error are dropped.
  const bool failed = sf_error(file) != SF_ERR_NO_ERROR;
  sf_close(file);
  if (failed) {
    *error = ClipReadError::kNotAClip;
    return std::nullopt;
  }
  *error = ClipReadError::kNone;
  return mono;
}

}  // namespace

std::optional<std::vector<std::int16_t>> ReadClip(const std::string& path, ClipReadError* error) {
  return ReadMono(path, error, [](int format) { return format == kClipFormat; });
}

std::optional<std::vector<std::int16_t>> ReadSound(const std::string& path, ClipReadError* error) {
  // The mask leaves only the container type, so the sample encoding and byte order do not matter
  // here, whereas ReadClip compares the whole format value.
  return ReadMono(path, error, [](int format) { return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV; });
}

}  // namespace nim_audio_sdk
