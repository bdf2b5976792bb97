/*
 * Checks the WAV reader and writer, the parsing of the input and output settings, and the sources
 * that deliver sound frames. The WAV tests put files into a temporary folder, byte by byte or
 * through WavWriter, and compare what ReadWav and the frame sources make of them. The settings
 * tests go from single strings to LoadEndConfig, which combines the environment with a
 * configuration file. Sources fill interleaved stereo frames and keep their position between
 * reads, so successive reads continue the sound.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/media/end_config.h"
#include "platform/media/frame_source.h"
#include "platform/media/media_constants.h"
#include "platform/media/wav_file.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"

namespace {

using media::InputEnd;
using media::OutputEnd;

// The stream is a temporary, destroyed at the end of the statement, so the bytes are flushed and
// the file closed before a reader opens it. An existing file is replaced.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Lowest byte first, as RIFF stores its numbers: Le(3, 2) is 03 00. Le(0xffff, 2) doubles as the
// 16-bit sample -1.
std::string Le(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
  return out;
}

// A WAV file by hand, so the reader is not judged by its own writer.
std::string Wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                const std::string& data, const std::string& extra_chunk = "") {
  // The two derived fields are bytes per second and bytes per sample frame: 48000 Hz stereo at 16
  // bits gives 192000 and 4.
  const std::string fmt = "fmt " + Le(16, 4) + Le(format, 2) + Le(channels, 2) + Le(rate, 4) +
                          Le(rate * channels * bits / 8, 4) + Le(channels * bits / 8, 2) + Le(bits, 2);
  // The RIFF size counts from "WAVE" on, leaving out the 8 bytes before it, which is why the body
  // is built first.
  const std::string body = "WAVE" + fmt + extra_chunk + "data" + Le(data.size(), 4) + data;
  return "RIFF" + Le(body.size(), 4) + body;
}

TEST(WavTest, ReadsMonoAndStereoPcmAtFortyEightKilohertz) {
  ScopedTempDir dir;
  const std::string path = dir.path() + "a.wav";
  // An odd-sized chunk before the data is skipped with its pad byte.
  WriteBytes(path, Wav(1, 2, 48000, 16, Le(1, 2) + Le(0xffff, 2) + Le(3, 2) + Le(4, 2),
                       "LIST" + Le(3, 4) + "abc" + std::string(1, '\0')));
  std::string error;
  auto wav = media::ReadWav(path, &error);
  ASSERT_TRUE(wav) << error;
  EXPECT_EQ(wav->channels, 2);
  EXPECT_EQ(wav->samples, (std::vector<std::int16_t>{1, -1, 3, 4}));

  media::WavLoopSource loop(wav->channels, wav->samples);
  // Six values are three stereo pairs while the file holds two, so the read has to wrap round
  // within one frame.
  std::vector<std::int16_t> frame(6);
  loop.Read(frame);
  EXPECT_EQ(frame, (std::vector<std::int16_t>{1, -1, 3, 4, 1, -1}));  // looped

  WriteBytes(path, Wav(1, 1, 48000, 16, Le(5, 2) + Le(6, 2)));
  wav = media::ReadWav(path, &error);
  ASSERT_TRUE(wav) << error;
  media::WavLoopSource mono(wav->channels, wav->samples);
  mono.Read(frame);
  EXPECT_EQ(frame, (std::vector<std::int16_t>{5, 5, 6, 6, 5, 5}));  // both channels
}

// Each bad file is tried twice: ReadWav must fail with the fitting reason, and a source made for
// the same path must still work, giving silence and telling the log.
TEST(WavTest, MissingOrWrongFormatGivesSilenceAndOneLogLine) {
  ScopedTempDir dir;
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file at all
    const char* reason;
  };
  // The files built with Wav differ from a readable one in a single respect, so the reason found
  // can be tied to that field.
  const std::vector<Case> cases = {
      {"missing.wav", "", "cannot be opened"},
      {"text.wav", "hello, not a sound", "not a RIFF/WAVE file"},
      {"rate.wav", Wav(1, 1, 44100, 16, Le(1, 2)), "not 48000 Hz"},
      {"bits.wav", Wav(1, 1, 48000, 8, "ab"), "not 16-bit PCM"},
      {"float.wav", Wav(3, 1, 48000, 16, Le(1, 2)), "not 16-bit PCM"},
      {"channels.wav", Wav(1, 3, 48000, 16, Le(1, 2) + Le(1, 2) + Le(1, 2)), "not mono or stereo"},
      {"empty.wav", Wav(1, 1, 48000, 16, ""), "no samples"},
      {"nodata.wav", "RIFF" + Le(4, 4) + "WAVE", "no format chunk"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.path() + c.name;
    if (!c.bytes.empty()) WriteBytes(path, c.bytes);
    std::string error;
    EXPECT_FALSE(media::ReadWav(path, &error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;

    std::vector<std::string> lines;
    InputEnd setting{InputEnd::Kind::kFile};
    setting.path = path;
    auto source = media::MakeFrameSource(setting, [&](const std::string& line) { lines.push_back(line); });
    // Prefilled with 123, so zeros afterwards prove that the source wrote silence and did not just
    // leave the buffer alone.
    std::vector<std::int16_t> frame(2 * media::kFrameSamples, 123);
    source->Read(frame);
    EXPECT_EQ(frame, std::vector<std::int16_t>(frame.size(), 0)) << c.name;
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_NE(lines[0].find(path), std::string::npos);
    EXPECT_NE(lines[0].find("silence"), std::string::npos);
  }
}

TEST(WavTest, WriterKeepsAValidFileAfterEveryWrite) {
  ScopedTempDir dir;
  const std::string path = dir.path() + "out.wav";
  std::string error;
  auto writer = media::WavWriter::Create(path, 1, &error);
  ASSERT_TRUE(writer) << error;
  // Creating the writer succeeds, yet a file without samples is refused by the reader, as in the
  // "no samples" case above.
  EXPECT_FALSE(media::ReadWav(path, &error));  // nothing written yet
  writer->Write(std::vector<std::int16_t>{1, 2, 3});
  auto wav = media::ReadWav(path, &error);  // read while the writer is open
  ASSERT_TRUE(wav) << error;
  EXPECT_EQ(wav->samples, (std::vector<std::int16_t>{1, 2, 3}));
  writer->Write(std::vector<std::int16_t>{-4});
  // Destroying the writer closes the file; the samples of both writes must then be there in order.
  writer.reset();
  wav = media::ReadWav(path, &error);
  ASSERT_TRUE(wav) << error;
  EXPECT_EQ(wav->channels, 1);
  EXPECT_EQ(wav->samples, (std::vector<std::int16_t>{1, 2, 3, -4}));
  // Missing folders are not created; the failure shows as a null writer.
  EXPECT_FALSE(media::WavWriter::Create(dir.path() + "no/such/folder.wav", 1, &error));
}

TEST(EndConfigTest, ParsesInputs) {
  struct Case {
    const char* text;
    std::optional<InputEnd> expected;
  };
  // A tone is a frequency with an optional on/period pair in milliseconds. The frequency must be
  // above 0 and below 24000, half the sample rate; the on time must be above 0 and at most the
  // period, so 20/20 passes and 200/100 does not. A file path is taken whole, spaces included.
  const std::vector<Case> cases = {
      {"", InputEnd{}},
      {"device", InputEnd{}},
      {"silence", InputEnd{InputEnd::Kind::kSilence}},
      {"tone:1000", InputEnd{InputEnd::Kind::kTone, 1000}},
      {"tone:700.5:100/1000", InputEnd{InputEnd::Kind::kTone, 700.5, 100, 1000}},
      {"tone:440:20/20", InputEnd{InputEnd::Kind::kTone, 440, 20, 20}},
      {"file:/tmp/a b.wav", InputEnd{InputEnd::Kind::kFile, 0, 0, 0, "/tmp/a b.wav"}},
      {"tone:", std::nullopt},
      {"tone:0", std::nullopt},
      {"tone:24000", std::nullopt},
      {"tone:abc", std::nullopt},
      {"tone:1000:100", std::nullopt},
      {"tone:1000:200/100", std::nullopt},
      {"tone:1000:0/100", std::nullopt},
      {"file:", std::nullopt},
      {"mic", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(media::ParseInputEnd(c.text, &error), c.expected) << c.text;
    // A refusal has to come with a text, since nullopt alone does not say what was wrong.
    if (!c.expected) {
      EXPECT_FALSE(error.empty()) << c.text;
    }
  }
}

TEST(EndConfigTest, ParsesOutputs) {
  std::string error;
  EXPECT_EQ(media::ParseOutputEnd("device", &error), OutputEnd{});
  EXPECT_EQ(media::ParseOutputEnd("null", &error), OutputEnd{OutputEnd::Kind::kNull});
  EXPECT_EQ(media::ParseOutputEnd("file:out.wav", &error), (OutputEnd{OutputEnd::Kind::kFile, "out.wav"}));
  EXPECT_EQ(media::ParseOutputEnd("speaker", &error), std::nullopt);
  EXPECT_EQ(media::ParseOutputEnd("file:", &error), std::nullopt);
}

TEST(EndConfigTest, EnvironmentFirstThenServiceConfNextToTheProgram) {
  ScopedTempDir dir;
  // The variables take precedence over the file, so values from the shell running the test would
  // otherwise decide the first two loads.
  ScopedEnv input(media::kInputEnv, nullptr);
  ScopedEnv output(media::kOutputEnv, nullptr);
  ScopedEnv trace(media::kTraceEnv, nullptr);
  std::vector<std::string> lines;
  auto log = [&](const std::string& line) { lines.push_back(line); };

  // No configuration file exists yet; its absence gives the defaults and is not logged, which the
  // check for empty lines further down covers too.
  auto config = media::LoadEndConfig(dir.path(), log);
  EXPECT_EQ(config.input, InputEnd{});
  EXPECT_EQ(config.output, OutputEnd{});
  EXPECT_TRUE(config.trace_path.empty());

  // The address entry belongs to other settings and must not disturb reading the voice ones.
  WriteBytes(dir.path() + media::kConfFile,
             R"({"address":"127.0.0.1:1","voice_input":"tone:500","voice_output":"null","voice_trace":"/t.jsonl"})");
  config = media::LoadEndConfig(dir.path(), log);
  EXPECT_EQ(config.input, (InputEnd{InputEnd::Kind::kTone, 500}));
  EXPECT_EQ(config.output, OutputEnd{OutputEnd::Kind::kNull});
  EXPECT_EQ(config.trace_path, "/t.jsonl");
  EXPECT_TRUE(lines.empty());

  ScopedEnv input_set(media::kInputEnv, "silence");
  ScopedEnv output_set(media::kOutputEnv, "bogus");
  config = media::LoadEndConfig(dir.path(), log);
  EXPECT_EQ(config.input, InputEnd{InputEnd::Kind::kSilence});
  // The unusable variable does not fall back to the file's "null": once set, it hides the file's
  // entry, and the result is the default.
  EXPECT_EQ(config.output, OutputEnd{});  // unusable: the device, said once
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(media::kOutputEnv), std::string::npos);
}

TEST(ToneSourceTest, ContinuousPhaseAndGating) {
  // 20 ms on in a period of 60 ms is one 20 ms frame on and two off, so frames 0 and 3 sound.
  media::ToneSource tone(1000, 20, 60);  // sounds one frame in three
  std::vector<std::int16_t> frame(2 * media::kFrameSamples);
  std::vector<double> energy;
  std::vector<std::int16_t> left;
  for (int i = 0; i < 6; ++i) {
    tone.Read(frame);
    double sum = 0;
    for (std::size_t s = 0; s < frame.size(); s += 2) {
      EXPECT_EQ(frame[s], frame[s + 1]);
      sum += double(frame[s]) * frame[s];
      left.push_back(frame[s]);
    }
    energy.push_back(sum);
  }
  // A sounding frame is far above the limit: 960 samples at amplitude 16384 sum to about 1.3e11.
  // The gated frames must be exactly zero.
  for (int i = 0; i < 6; ++i) {
    if (i % 3 == 0) EXPECT_GT(energy[i], 1e9) << i;
    else EXPECT_EQ(energy[i], 0) << i;
  }
  // Zero for both times means no gating. The samples collected from the gated tone are cleared
  // first, as their gaps would break the periodicity check.
  media::ToneSource steady(1000, 0, 0);
  left.clear();
  for (int i = 0; i < 3; ++i) {
    steady.Read(frame);
    for (std::size_t s = 0; s < frame.size(); s += 2) left.push_back(frame[s]);
  }
  // 1 kHz at 48 kHz repeats every 48 samples, across frame borders too.
  for (std::size_t s = 0; s + 48 < left.size(); ++s) ASSERT_EQ(left[s], left[s + 48]) << s;
  // Half of full scale, about -6 dBFS. A quarter period is 12 whole samples, so a sine starting at
  // phase zero has a sample right on its peak.
  EXPECT_EQ(*std::max_element(left.begin(), left.end()), 16384);
}

}  // namespace
