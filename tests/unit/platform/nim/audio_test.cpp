// The IM SDK's audio module through its wrapper, on the media core's tone and file ends: a
// recorded tone is an Ogg Opus clip of the length reported, a clip plays into the output file,
// cancel deletes the clip, and every operation is answered once, in order, on the UI thread.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "file_util.h"
#include "goertzel.h"
#include "platform/media/wav_file.h"
#include "platform/nim/wrapper/nim_audio.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "ui_thread_fixture.h"
#include "wait_until.h"

namespace {

namespace fs = std::filesystem;
using nim_audio::Audio;
using nim_audio::AudioClip;
using talvo_test::TestUiThread;
using talvo_test::WaitUntil;

constexpr int kRate = 48000;
constexpr double kInputHz = 440;

// One notice as the program's handler saw it.
struct Notice {
  std::string kind;  // "start_play", "stop_play", "start_capture", "stop_capture", "cancel", "devices"
  int code = 0;
  std::string path;
  std::string call_id;
  AudioClip clip;
  bool on_ui_thread = false;
};

class Notices {
 public:
  void Add(Notice notice) {
    notice.on_ui_thread = TestUiThread::IsCurrent();
    std::lock_guard lock(mutex_);
    notices_.push_back(std::move(notice));
  }
  // Waits for the n-th notice (from 0) and returns it.
  std::optional<Notice> Wait(std::size_t index) {
    if (!WaitUntil([&] { return Count() > index; })) return std::nullopt;
    std::lock_guard lock(mutex_);
    return notices_[index];
  }
  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return notices_.size();
  }

 private:
  std::mutex mutex_;
  std::vector<Notice> notices_;
};

std::vector<std::int16_t> DecodeClip(const std::string& path, SF_INFO* info) {
  *info = {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, info);
  std::vector<std::int16_t> samples;
  if (!file) return samples;
  std::vector<std::int16_t> chunk(4800 * std::max(info->channels, 1));
  sf_count_t read = 0;
  while ((read = sf_readf_short(file, chunk.data(), 4800)) > 0) {
    samples.insert(samples.end(), chunk.begin(), chunk.begin() + read * info->channels);
  }
  sf_close(file);
  return samples;
}

// A mono Ogg Opus clip of a sine, made by libsndfile directly.
void WriteToneClip(const std::string& path, double hz, int ms) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(kRate) * ms / 1000);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * hz * i / kRate));
  }
  ASSERT_EQ(sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size())),
            static_cast<sf_count_t>(samples.size()));
  sf_close(file);
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) files.push_back(entry.path());
  return files;
}

// The module on a tone input and a WAV output in a fresh folder, its notices recorded.
class AudioModuleTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    output_ = dir_.path() + "played.wav";
    input_env_.emplace("TALVO_VOICE_INPUT", "tone:440");
    output_env_.emplace("TALVO_VOICE_OUTPUT", ("file:" + output_).c_str());
    ASSERT_TRUE(Audio::RegStartPlayCb([this](int code, const std::string& path, const std::string& call_id,
                                             const std::string&) {
      notices_.Add({"start_play", code, path, call_id});
    }));
    ASSERT_TRUE(Audio::RegStopPlayCb([this](int code, const std::string& path, const std::string& call_id,
                                            const std::string&) {
      notices_.Add({"stop_play", code, path, call_id});
    }));
    ASSERT_TRUE(Audio::RegStartCaptureCb([this](int code) { notices_.Add({"start_capture", code}); }));
    ASSERT_TRUE(Audio::RegStopCaptureCb([this](int code, const AudioClip& clip) {
      notices_.Add({"stop_capture", code, clip.file_path_, clip.call_id_, clip});
    }));
    ASSERT_TRUE(Audio::RegCancelAudioCb([this](int code) { notices_.Add({"cancel", code}); }));
    ASSERT_TRUE(Audio::RegEnumCaptureDeviceCb([this](int code, const std::vector<nim_audio::CaptureDevice>& devices) {
      notices_.Add({"devices", code, std::to_string(devices.size())});
    }));
    ASSERT_TRUE(Audio::Init(fs::path(dir_.path()).wstring()));
  }
  void TearDown() override {
    Audio::Cleanup();
    // The handlers go with this fixture.
    Audio::RegStartPlayCb(nullptr);
    Audio::RegStopPlayCb(nullptr);
    Audio::RegStartCaptureCb(nullptr);
    Audio::RegStopCaptureCb(nullptr);
    Audio::RegCancelAudioCb(nullptr);
    Audio::RegEnumCaptureDeviceCb(nullptr);
  }

  std::string ClipDir() const { return dir_.path() + "audio/"; }

  // The notice at `index`, which must be of `kind`.
  Notice Expect(std::size_t index, const std::string& kind) {
    auto notice = notices_.Wait(index);
    if (!notice) {
      ADD_FAILURE() << "no notice " << index << " (" << kind << ")";
      return {};
    }
    EXPECT_EQ(notice->kind, kind) << "notice " << index;
    EXPECT_TRUE(notice->on_ui_thread) << kind;
    return *notice;
  }

  // Records the input for at least `ms` and answers the stop notice.
  Notice Record(int ms, std::size_t first_index, std::chrono::milliseconds* elapsed) {
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(Audio::StartCapture("call-1", "res-1"));
    EXPECT_EQ(Expect(first_index, "start_capture").code, 200);
    // The clip's length is the input of this test: the capture runs for this long once it is
    // known to run (counted from the request, a slow start on a loaded machine would come out
    // of the clip).
    const auto started = std::chrono::steady_clock::now();
    WaitUntil([&] { return std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(ms); });
    EXPECT_TRUE(Audio::StopCapture());
    Notice stop = Expect(first_index + 1, "stop_capture");
    *elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
    return stop;
  }

  TestUiThread ui_;
  ScopedTempDir dir_;
  std::string output_;
  std::optional<ScopedEnv> input_env_;
  std::optional<ScopedEnv> output_env_;
  Notices notices_;
};

TEST_F(AudioModuleTest, RecordedToneIsAnOggOpusClipOfTheReportedLength) {
  std::chrono::milliseconds elapsed{};
  const Notice stop = Record(600, 0, &elapsed);
  ASSERT_EQ(stop.code, 200);
  EXPECT_EQ(stop.clip.call_id_, "call-1");
  EXPECT_EQ(stop.clip.res_id_, "res-1");
  EXPECT_EQ(stop.clip.file_ext_, "ogg");
  EXPECT_EQ(fs::path(stop.clip.file_path_).parent_path(), fs::path(ClipDir()).parent_path());
  EXPECT_EQ(fs::path(stop.clip.file_path_).extension(), ".ogg");
  ASSERT_TRUE(fs::exists(stop.clip.file_path_));
  EXPECT_EQ(stop.clip.file_size_, static_cast<std::int64_t>(fs::file_size(stop.clip.file_path_)));
  // Paced in real time: at most the time it really ran; a loaded machine may have starved the
  // input's 20 ms clock (it catches up at most 100 ms), so the floor has room.
  EXPECT_GE(stop.clip.duration_ms_, 300);
  EXPECT_LE(stop.clip.duration_ms_, elapsed.count() + 40);

  SF_INFO info{};
  const auto samples = DecodeClip(stop.clip.file_path_, &info);
  EXPECT_EQ(info.format, SF_FORMAT_OGG | SF_FORMAT_OPUS);
  EXPECT_EQ(info.samplerate, kRate);
  ASSERT_EQ(info.channels, 1);
  // The reported length is the decoded length in whole milliseconds.
  EXPECT_EQ(static_cast<int>(samples.size() * 1000 / kRate), stop.clip.duration_ms_);
  ASSERT_GT(samples.size(), 9600u);
  // The tone is there (at -6 dBFS, about 16384), and nothing at another frequency.
  const std::span<const std::int16_t> middle(samples.data() + 4800, samples.size() - 9600);
  EXPECT_GT(talvo_test::ToneAmplitude(middle, kInputHz), 12000);
  EXPECT_LT(talvo_test::ToneAmplitude(middle, 1000), 1000);
}

TEST_F(AudioModuleTest, ClipPlaysIntoTheOutputFileThenStopIsNoticedOnce) {
  const std::string clip = dir_.path() + "clip.ogg";
  WriteToneClip(clip, 1000, 500);
  ASSERT_TRUE(Audio::PlayAudio(clip, "call-p", "res-p"));
  const Notice start = Expect(0, "start_play");
  EXPECT_EQ(start.code, 200);
  EXPECT_EQ(start.path, clip);
  EXPECT_EQ(start.call_id, "call-p");
  const Notice stop = Expect(1, "stop_play");
  EXPECT_EQ(stop.code, 200);
  EXPECT_EQ(stop.path, clip);

  std::string error;
  const auto played = media::ReadWav(output_, &error);
  ASSERT_TRUE(played) << error;
  EXPECT_EQ(played->channels, 1);
  // Whole 20 ms frames: the clip, then silence until the module has heard of its end.
  ASSERT_GE(played->samples.size(), 24000u);
  EXPECT_TRUE(std::all_of(played->samples.begin() + 24000, played->samples.end(), [](std::int16_t s) { return s == 0; }));
  const std::span<const std::int16_t> middle(played->samples.data() + 4800, 14400);
  EXPECT_GT(talvo_test::ToneAmplitude(middle, 1000), 8000);
  EXPECT_LT(talvo_test::ToneAmplitude(middle, kInputHz), 800);

  // Nothing plays now: a stop is answered 404, and no second notice of the first play came.
  ASSERT_TRUE(Audio::StopPlayAudio());
  EXPECT_EQ(Expect(2, "stop_play").code, 404);
  EXPECT_EQ(notices_.Count(), 3u);
}

TEST_F(AudioModuleTest, RecordedClipPlaysBack) {
  std::chrono::milliseconds elapsed{};
  const Notice stop = Record(300, 0, &elapsed);
  ASSERT_EQ(stop.code, 200);
  ASSERT_TRUE(Audio::PlayAudio(stop.clip.file_path_, "", ""));
  EXPECT_EQ(Expect(2, "start_play").code, 200);
  EXPECT_EQ(Expect(3, "stop_play").code, 200);
  std::string error;
  const auto played = media::ReadWav(output_, &error);
  ASSERT_TRUE(played) << error;
  const std::size_t clip_samples = static_cast<std::size_t>(stop.clip.duration_ms_) * 48;
  ASSERT_GE(played->samples.size(), clip_samples);
  ASSERT_GT(clip_samples, 4 * 960u);
  // The clip without its first and last 20 ms.
  const std::span<const std::int16_t> middle(played->samples.data() + 960, clip_samples - 2 * 960);
  EXPECT_GT(talvo_test::ToneAmplitude(middle, kInputHz), 8000);
}

TEST_F(AudioModuleTest, StopAndReplaceEndAPlayOnceAndEarly) {
  const std::string clip = dir_.path() + "long.ogg";
  WriteToneClip(clip, 1000, 3000);
  ASSERT_TRUE(Audio::PlayAudio(clip, "first", ""));
  EXPECT_EQ(Expect(0, "start_play").code, 200);
  // A second play stops the first: its stop notice comes before the new start.
  ASSERT_TRUE(Audio::PlayAudio(clip, "second", ""));
  const Notice replaced = Expect(1, "stop_play");
  EXPECT_EQ(replaced.code, 200);
  EXPECT_EQ(replaced.call_id, "first");
  EXPECT_EQ(Expect(2, "start_play").call_id, "second");
  // Stopped once sound has reached the output.
  ASSERT_TRUE(WaitUntil([&] {
    std::string error;
    const auto played = media::ReadWav(output_, &error);
    return played && !played->samples.empty();
  }));
  ASSERT_TRUE(Audio::StopPlayAudio());
  const Notice stopped = Expect(3, "stop_play");
  EXPECT_EQ(stopped.code, 200);
  EXPECT_EQ(stopped.call_id, "second");
  // Well before the 3 s clip could have played out once.
  std::string error;
  const auto played = media::ReadWav(output_, &error);
  ASSERT_TRUE(played) << error;
  EXPECT_LT(played->samples.size(), 3u * kRate);
  ASSERT_TRUE(Audio::EnumCaptureDevice());
  EXPECT_EQ(Expect(4, "devices").code, 200);
  EXPECT_EQ(notices_.Count(), 5u);
}

TEST_F(AudioModuleTest, CancelDeletesTheClipAndOnlyOneCaptureRuns) {
  ASSERT_TRUE(Audio::StartCapture("c", "r"));
  EXPECT_EQ(Expect(0, "start_capture").code, 200);
  ASSERT_EQ(FilesIn(ClipDir()).size(), 1u);
  ASSERT_TRUE(Audio::StartCapture("c2", "r2"));
  EXPECT_EQ(Expect(1, "start_capture").code, 409);
  ASSERT_TRUE(Audio::CancelAudio());
  EXPECT_EQ(Expect(2, "cancel").code, 200);
  EXPECT_TRUE(FilesIn(ClipDir()).empty());
  // Nothing left to cancel or stop.
  ASSERT_TRUE(Audio::CancelAudio());
  EXPECT_EQ(Expect(3, "cancel").code, 404);
  ASSERT_TRUE(Audio::StopCapture());
  const Notice stop = Expect(4, "stop_capture");
  EXPECT_EQ(stop.code, 404);
  EXPECT_EQ(stop.clip.file_path_, "");
  EXPECT_EQ(stop.clip.duration_ms_, 0);
}

TEST_F(AudioModuleTest, ClipsThatCannotBePlayedAreRefusedWithTheirReason) {
  const std::string text = dir_.path() + "not-a-clip.ogg";
  talvo_test::WriteFile(text, "this is no Ogg file");
  const std::string wav = dir_.path() + "a.wav";
  {
    std::string error;
    auto writer = media::WavWriter::Create(wav, 1, &error);
    ASSERT_TRUE(writer) << error;
    std::vector<std::int16_t> silence(4800);
    writer->Write(silence);
  }
  const struct {
    std::string path;
    int code;
  } cases[] = {
      {dir_.path() + "missing.ogg", 404},
      {dir_.path(), 404},  // a folder is no clip file
      {"", 400},
      {text, 400},
      {wav, 400},  // sound, but not Ogg Opus
  };
  std::size_t index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(Audio::PlayAudio(c.path, "", ""));
    const Notice notice = Expect(index++, "start_play");
    EXPECT_EQ(notice.code, c.code);
    EXPECT_EQ(notice.path, c.path);
  }
  ASSERT_TRUE(Audio::StopPlayAudio());
  EXPECT_EQ(Expect(index, "stop_play").code, 404);
}

TEST_F(AudioModuleTest, CleanupDropsTheCaptureAndNoNoticeRunsAfterIt) {
  ASSERT_TRUE(Audio::StartCapture("c", "r"));
  EXPECT_EQ(Expect(0, "start_capture").code, 200);
  ASSERT_EQ(FilesIn(ClipDir()).size(), 1u);
  ASSERT_TRUE(Audio::EnumCaptureDevice());  // answered on the module's thread, maybe after Cleanup
  Audio::Cleanup();
  const std::size_t seen = notices_.Count();
  EXPECT_LE(seen, 2u);
  EXPECT_TRUE(FilesIn(ClipDir()).empty());
  // The operations are refused until the next Init.
  EXPECT_FALSE(Audio::StartCapture("c", "r"));
  EXPECT_FALSE(Audio::PlayAudio(dir_.path() + "x.ogg", "", ""));
  EXPECT_FALSE(Audio::CancelAudio());
  // A probe posted to the UI thread after Cleanup runs after anything Cleanup let through.
  std::mutex mutex;
  bool probed = false;
  nbase::ThreadManager::PostTask(talvo_test::kUiThreadId, [&] {
    std::lock_guard lock(mutex);
    probed = true;
  });
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mutex);
    return probed;
  }));
  EXPECT_EQ(notices_.Count(), seen);
}

TEST_F(AudioModuleTest, StartingForAnotherFolderDropsTheCaptureUnderWay) {
  ASSERT_TRUE(Audio::StartCapture("c", "r"));
  EXPECT_EQ(Expect(0, "start_capture").code, 200);
  ASSERT_EQ(FilesIn(ClipDir()).size(), 1u);
  ScopedTempDir other;
  ASSERT_TRUE(Audio::Init(fs::path(other.path()).wstring()));
  EXPECT_TRUE(FilesIn(ClipDir()).empty());
  // The new start has no capture under way; its clips go to the new folder.
  ASSERT_TRUE(Audio::StartCapture("c", "r"));
  EXPECT_EQ(Expect(1, "start_capture").code, 200);
  EXPECT_EQ(FilesIn(other.path() + "audio/").size(), 1u);
  ASSERT_TRUE(Audio::StopCapture());
  const Notice stop = Expect(2, "stop_capture");
  EXPECT_EQ(stop.code, 200);
  EXPECT_EQ(fs::path(stop.clip.file_path_).parent_path(), fs::path(other.path() + "audio"));
  EXPECT_EQ(notices_.Count(), 3u);
}

TEST(AudioModuleInit, RefusesFoldersItCannotUse) {
  ScopedTempDir dir;
  const std::string file = dir.path() + "plain-file";
  talvo_test::WriteFile(file, "x");
  EXPECT_FALSE(Audio::Init(L""));
  EXPECT_FALSE(Audio::Init(fs::path(file + "/below").wstring()));
  EXPECT_FALSE(Audio::StartCapture("c", "r"));
  // A folder without the trailing separator is fine, and the clip folder is made.
  EXPECT_TRUE(Audio::Init(fs::path(dir.path() + "user").wstring()));
  EXPECT_TRUE(fs::is_directory(dir.path() + "user/audio"));
  Audio::Cleanup();
}

TEST(AudioModuleDevices, DeviceListsAreReadLeniently) {
  EXPECT_EQ(Audio::ParseDevices(R"([{"id":"mic","name":"Mic"},{"id":"usb"}])"),
            (std::vector<nim_audio::CaptureDevice>{{"mic", "Mic"}, {"usb", ""}}));
  for (const char* bad : {"", "{}", "null", "[", R"([1,"x",{"id":3},{"name":"n"}])"}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(Audio::ParseDevices(bad).empty());
  }
}


// A sound of the program: a mono 48 kHz WAV whose every 20 ms frame starts with its own index,
// so the output tells where each play began.
std::vector<std::int16_t> WriteSound(const std::string& path, int frames) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * 960);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = i % 960 == 0 ? static_cast<std::int16_t>(1000 + i / 960)
                              : static_cast<std::int16_t>(9000 * std::sin(2 * std::numbers::pi * 1000 * i / kRate));
  }
  std::string error;
  auto writer = media::WavWriter::Create(path, 1, &error);
  EXPECT_NE(writer, nullptr) << error;
  if (writer) EXPECT_TRUE(writer->Write(samples));
  return samples;
}

// The output's frames (their first samples) once it holds at least `frames`; empty otherwise.
std::vector<std::int16_t> OutputFrameMarks(const std::string& output, std::size_t frames) {
  std::vector<std::int16_t> marks;
  WaitUntil([&] {
    std::string error;
    const auto played = media::ReadWav(output, &error);
    if (!played || played->samples.size() < frames * 960) return false;
    marks.clear();
    for (std::size_t i = 0; i + 960 <= played->samples.size(); i += 960) marks.push_back(played->samples[i]);
    return true;
  }, std::chrono::seconds(30));
  return marks;
}

TEST_F(AudioModuleTest, ASoundPlaysOnceWithoutANoticeAndIsNoClipToStop) {
  const std::string sound = dir_.path() + "ring.wav";
  const auto samples = WriteSound(sound, 10);
  EXPECT_EQ(Audio::PlaySound(sound), 0);
  const auto marks = OutputFrameMarks(output_, 10);
  ASSERT_GE(marks.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(marks[static_cast<std::size_t>(i)], 1000 + i);
  // The sound told nothing; asked to stop a clip, the module has none.
  ASSERT_TRUE(Audio::StopPlayAudio());
  const Notice stop = Expect(0, "stop_play");
  EXPECT_EQ(stop.code, 404);
  EXPECT_EQ(notices_.Count(), 1u);
}

TEST_F(AudioModuleTest, ANewSoundStartsAgainFromItsBeginning) {
  const std::string sound = dir_.path() + "ring.wav";
  WriteSound(sound, 50);  // 1 s
  EXPECT_EQ(Audio::PlaySound(sound), 0);
  ASSERT_FALSE(OutputFrameMarks(output_, 3).empty());
  EXPECT_EQ(Audio::PlaySound(sound), 0);
  // The first play was cut where the second began, and the second played whole.
  std::vector<std::int16_t> marks;
  ASSERT_TRUE(WaitUntil([&] {
    marks = OutputFrameMarks(output_, 0);
    const auto second = std::find(marks.begin() + 1, marks.end(), std::int16_t{1000});
    return second != marks.end() && marks.end() - second >= 50;
  }, std::chrono::seconds(30)));
  const auto second = std::find(marks.begin() + 1, marks.end(), std::int16_t{1000});
  for (auto it = marks.begin(); it != second; ++it) EXPECT_EQ(*it, 1000 + (it - marks.begin()));
  for (int i = 0; i < 50; ++i) EXPECT_EQ(second[i], 1000 + i);
  for (auto it = second + 50; it != marks.end(); ++it) EXPECT_EQ(*it, 0) << "nothing after the sound's end";
  EXPECT_EQ(notices_.Count(), 0u);
}

TEST_F(AudioModuleTest, ASoundThatCannotBePlayedIsRefusedWithItsReason) {
  const std::string text = dir_.path() + "not_a_sound.wav";
  talvo_test::WriteFile(text, "RIFF but not really");
  const std::string clip = dir_.path() + "clip.ogg";
  WriteToneClip(clip, 1000, 100);
  const std::string other_rate = dir_.path() + "8k.wav";
  {
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(other_rate.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<std::int16_t> samples(800, 100);
    sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
  }
  EXPECT_EQ(Audio::PlaySound(dir_.path() + "missing.wav"), 404);
  EXPECT_EQ(Audio::PlaySound(""), 400);
  EXPECT_EQ(Audio::PlaySound(text), 400);
  EXPECT_EQ(Audio::PlaySound(clip), 400) << "a voice clip is no sound";
  EXPECT_EQ(Audio::PlaySound(other_rate), 400);
  Audio::Cleanup();
  const std::string sound = dir_.path() + "ring.wav";
  WriteSound(sound, 2);
  EXPECT_EQ(Audio::PlaySound(sound), 503) << "the module stopped";
  EXPECT_FALSE(fs::exists(output_)) << "nothing was played";
}

}  // namespace
