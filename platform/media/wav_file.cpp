/*
 * Converts between 48 kHz 16-bit PCM WAV files and interleaved samples. ReadWav loads the whole
 * file, walks its chunks and returns at the first data chunk, which must follow a format chunk.
 * WavWriter::Create puts down a header for zero samples; each Write then appends samples and
 * rewrites that header from the running byte count. Multi-byte fields go through the little-endian
 * helpers, so the host's byte order does not matter.
 */
#include "platform/media/wav_file.h"

#include <cstring>
#include <span>

#include "platform/base/path_util.h"
#include "platform/media/media_constants.h"

namespace media {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xfffe;
constexpr std::size_t kHeaderBytes = 44;
// A RIFF size field holds 32 bits; past that the file keeps growing but says no more.
constexpr std::uint64_t kMaxDataBytes = 0xffffffffull - kHeaderBytes;

std::uint32_t Le32(const unsigned char* p) {
  // The top byte is widened to unsigned first because a value of 0x80 or more shifted by 24 does
  // not fit in an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void PutLe(unsigned char* p, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::optional<WavData> Fail(std::string* error, const std::string& path, const char* why) {
  *error = "WAV file " + path + ": " + why;
  return std::nullopt;
}

}  // namespace

std::optional<WavData> ReadWav(const std::string& path, std::string* error) {
  // In blocks, not a byte at a time through a stream iterator, which is many times slower.
  const std::optional<std::string> data = nbase::ReadFileToString(path);
  if (!data) return Fail(error, path, "cannot be opened");
  const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(data->data()), data->size());
  // The length test comes first so both compares stay inside the buffer. The RIFF size in bytes 4
  // to 7 is not consulted.
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return Fail(error, path, "not a RIFF/WAVE file");
  }
  bool have_format = false;
  WavData wav;
  std::size_t offset = 12;
  while (offset + 8 <= bytes.size()) {
    const unsigned char* chunk = bytes.data() + offset;
    const std::uint32_t size = Le32(chunk + 4);
    const std::size_t body = offset + 8;
    // The stated size is clamped to the bytes present, so reads of the body are bounded by this
    // value and not by the file's claim.
    const std::size_t available = std::min<std::size_t>(size, bytes.size() - body);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (available < 16) return Fail(error, path, "format chunk too short");
      const std::uint16_t format = Le16(chunk + 8);
      const std::uint16_t channels = Le16(chunk + 10);
      const std::uint32_t rate = Le32(chunk + 12);
      const std::uint16_t bits = Le16(chunk + 22);
      bool pcm = format == kFormatPcm;
      // The extensible form keeps the real format code in the first two bytes of its sub-format,
      // at body offset 24, hence the need for 26 bytes.
      if (format == kFormatExtensible && available >= 26) pcm = Le16(chunk + 8 + 24) == kFormatPcm;
      if (!pcm || bits != 16) return Fail(error, path, "not 16-bit PCM");
      if (rate != static_cast<std::uint32_t>(kSampleRate)) return Fail(error, path, "not 48000 Hz");
      if (channels != 1 && channels != 2) return Fail(error, path, "not mono or stereo");
      wav.channels = channels;
      have_format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!have_format) return Fail(error, path, "data before its format");
      // A writer cut short leaves a size beyond the end: take what is there, whole frames only.
      const std::size_t frame_bytes = 2 * static_cast<std::size_t>(wav.channels);
      // With stereo, 1003 available bytes leave 1000 usable, which is 500 samples or 250 frames.
      const std::size_t usable = available - available % frame_bytes;
      wav.samples.resize(usable / 2);
      for (std::size_t i = 0; i < wav.samples.size(); ++i) {
        wav.samples[i] = static_cast<std::int16_t>(Le16(bytes.data() + body + 2 * i));
      }
      if (wav.samples.empty()) return Fail(error, path, "no samples");
      return wav;
    }
    // An odd size of 5 advances by 6 past the chunk header. A size beyond the end of the file ends
    // the loop.
    offset = body + size + (size & 1);  // chunks are padded to even sizes
  }
  return Fail(error, path, have_format ? "no data chunk" : "no format chunk");
}

std::unique_ptr<WavWriter> WavWriter::Create(const std::string& path, int channels,
                                             std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    *error = "WAV file " + path + ": cannot be created";
    return nullptr;
  }
  // The writer owns the file from here, so the failure return below also closes it.
  std::unique_ptr<WavWriter> writer(new WavWriter(file, channels));
  if (!writer->WriteHeader()) {
    *error = "WAV file " + path + ": cannot be written";
    return nullptr;
  }
  return writer;
}

WavWriter::~WavWriter() { std::fclose(file_); }

bool WavWriter::WriteHeader() {
  unsigned char header[kHeaderBytes];
  const std::uint32_t data = static_cast<std::uint32_t>(std::min(data_bytes_, kMaxDataBytes));
  std::memcpy(header, "RIFF", 4);
  // This size leaves out the first 8 bytes of the file, so it is 36 plus the data size; the cap on
  // the data size keeps the sum within 32 bits.
  PutLe(header + 4, data + kHeaderBytes - 8, 4);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutLe(header + 16, 16, 4);
  PutLe(header + 20, kFormatPcm, 2);
  PutLe(header + 22, static_cast<std::uint32_t>(channels_), 2);
  PutLe(header + 24, kSampleRate, 4);
  PutLe(header + 28, kSampleRate * 2 * channels_, 4);
  PutLe(header + 32, 2 * channels_, 2);
  PutLe(header + 34, 16, 2);
  std::memcpy(header + 36, "data", 4);
  PutLe(header + 40, data, 4);
  // The header is overwritten in place, then the position returns to the end so that the next
  // samples are appended.
  return std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(header, 1, kHeaderBytes, file_) == kHeaderBytes &&
         std::fseek(file_, 0, SEEK_END) == 0;
}

bool WavWriter::Write(std::span<const std::int16_t> samples) {
  std::vector<unsigned char> bytes(samples.size() * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    PutLe(bytes.data() + 2 * i, static_cast<std::uint16_t>(samples[i]), 2);
  }
  // Samples go out before the count and header change, so a failed write is never counted in the
  // header.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return false;
  data_bytes_ += bytes.size();
  return WriteHeader() && std::fflush(file_) == 0;
}

}  // namespace media
