// The audio settings window of a Zego room, opened from the room menu, on a private PulseAudio
// server with two speakers and two microphones: it lists them as the server names them, a
// chosen microphone replaces the other in what B hears while the user publishes, a chosen
// speaker takes the play-out of B, the sliders and silence boxes set the devices' volumes (read
// back with pactl), the stereo box is locked while publishing, and the music volume slider
// takes the mixed player out (0) and up (2). Without a sound server the lists are empty and the
// device controls disabled.
#include "e2e/music/music_e2e_support.h"

namespace audio_settings_e2e_test {

using namespace music_e2e;

constexpr char kSettings[] = "AudioSettingForm";
constexpr double kMic2Hz = 1500;
constexpr double kPeerHz = 1100;

class AudioSettingsE2eTest : public MusicE2eTest {
 protected:
  AudioSettingsE2eTest() : MusicE2eTest(PulseDaemon::Layout::kTwoOfEach) {}
  void SetUp() override {
    MusicE2eTest::SetUp();
    if (IsSkipped()) return;
    talvo_.launcher().SetEnv("TALVO_VOICE_INPUT", "device");
    talvo_.launcher().SetEnv("TALVO_VOICE_OUTPUT", "device");
    daemon_.StartMicrophones({kMicHz, kMic2Hz});
  }
  ::testing::AssertionResult OpenSettings() {
    if (auto r = driver().Click({kRoom, "menu_button"}); !r) return r;
    if (auto r = driver().PickMenuItem("audio_setting"); !r) return r;
    return driver().WaitForWindow(kSettings);
  }
  // A device's volume in percent, as the server says (pactl get-sink-volume / get-source-volume).
  int Volume(const std::string& kind, const std::string& device) {
    ChildProcess pactl({FindProgram("pactl"), "get-" + kind + "-volume", device}, dir_.path() + "volume.out");
    WaitUntil([&] { return !pactl.Running(); }, 5s);
    const std::string text = talvo_test::ReadFile(dir_.path() + "volume.out");
    const std::size_t percent = text.find('%');
    if (percent == std::string::npos) return -1;
    std::size_t begin = percent;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(text[begin - 1]))) --begin;
    return std::atoi(text.substr(begin, percent - begin).c_str());
  }
  // Keys into a slider of the window (Home: its minimum, End: its maximum).
  ::testing::AssertionResult Slide(const std::string& slider, const std::string& key) {
    return driver().PressKeys({kSettings, slider}, {key});
  }
  std::vector<std::string> Items(const std::string& combo) {
    const auto control = driver().Control({kSettings, combo});
    return control ? control->items : std::vector<std::string>{};
  }
};

TEST_F(AudioSettingsE2eTest, TheWindowDrivesTheServersDevicesWhilePublishing) {
  ASSERT_NO_FATAL_FAILURE(OnTheHostSeat("tone:" + std::to_string(static_cast<int>(kPeerHz))));
  b_->Send("seat");  // B publishes its tone: A plays it
  ASSERT_TRUE(OpenSettings());

  // The server's devices, as it describes them; the defaults selected.
  EXPECT_EQ(Items("output_audio"), (std::vector<std::string>{PulseDaemon::kSpeaker.description,
                                                              PulseDaemon::kHeadset.description}));
  EXPECT_EQ(Items("input_audio"),
            (std::vector<std::string>{PulseDaemon::kMic.description, PulseDaemon::kMic2.description}));
  EXPECT_EQ(driver().Control({kSettings, "input_audio"})->current, 0);
  EXPECT_FALSE(driver().Control({kSettings, "enable_capture_stereo"})->enabled) << "locked while publishing";

  // The second microphone replaces the first in what B hears.
  ASSERT_TRUE(driver().SelectItem({kSettings, "input_audio"}, PulseDaemon::kMic2.description));
  EXPECT_TRUE(B(kMic2Hz, true)) << b_->ToneNow(kMic2Hz);
  EXPECT_TRUE(B(kMicHz, false)) << b_->ToneNow(kMicHz);

  // The headset takes A's play-out of B.
  const std::string headset = dir_.path() + "headset.raw";
  const auto parec = RecordOutput(headset, PulseDaemon::kHeadset.name);
  ASSERT_TRUE(driver().SelectItem({kSettings, "output_audio"}, PulseDaemon::kHeadset.description));
  EXPECT_TRUE(WaitUntil([&] { return talvo_test::HeardTone(talvo_test::RawSamples(headset), kPeerHz) > kHeard; },
                        kSoundChange))
      << talvo_test::HeardTone(talvo_test::RawSamples(headset), kPeerHz);

  // Sliders and silence boxes act on the chosen devices.
  const struct {
    const char* slider;
    const char* silent;
    const char* kind;
    const char* device;
  } sides[] = {{"input_volumn", "input_silent", "source", PulseDaemon::kMic2.name},
               {"output_volumn", "output_silent", "sink", PulseDaemon::kHeadset.name}};
  for (const auto& side : sides) {
    SCOPED_TRACE(side.slider);
    ASSERT_TRUE(Slide(side.slider, "End"));
    EXPECT_TRUE(WaitUntil([&] { return Volume(side.kind, side.device) == 100; }, 5s)) << Volume(side.kind, side.device);
    ASSERT_TRUE(Slide(side.slider, "Left"));
    EXPECT_TRUE(WaitUntil([&] { return Volume(side.kind, side.device) == 99; }, 5s)) << Volume(side.kind, side.device);
    ASSERT_TRUE(driver().Click({kSettings, side.silent}));
    EXPECT_TRUE(WaitUntil([&] { return Volume(side.kind, side.device) == 0; }, 5s)) << Volume(side.kind, side.device);
    // Moving the slider again unticks the box (the click into it moves it a step too).
    ASSERT_TRUE(Slide(side.slider, "Right"));
    EXPECT_TRUE(WaitUntil([&] { return Volume(side.kind, side.device) > 0; }, 5s)) << Volume(side.kind, side.device);
    EXPECT_TRUE(driver().WaitForControl({kSettings, side.silent}, [](const ControlInfo& c) { return !c.checked; },
                                        "unticked"))
        << Volume(side.kind, side.device) << " slider " << driver().Control({kSettings, side.slider})->text;
  }
}

TEST_F(AudioSettingsE2eTest, TheMusicVolumeTakesThePlayerOutAndUp) {
  ASSERT_NO_FATAL_FAILURE(OnTheHostSeat());
  ASSERT_TRUE(Choose(Player()));
  ASSERT_TRUE(driver().WaitForText({kRoom, "btn_enable_aux"}, kStop, 20s));
  ASSERT_TRUE(B(kMusicHz, true));
  const double at_half = b_->ToneNow(kMusicHz);
  ASSERT_TRUE(OpenSettings());
  ASSERT_TRUE(Slide("bgm_volumn", "Home"));
  EXPECT_TRUE(B(kMusicHz, false)) << "music at 0: " << b_->ToneNow(kMusicHz);
  EXPECT_TRUE(B(kMicHz, true)) << "the microphone stays";
  ASSERT_TRUE(Slide("bgm_volumn", "End"));
  EXPECT_TRUE(WaitUntil([&] { return b_->ToneNow(kMusicHz) > 1.5 * at_half; }, kSoundChange))
      << "music at 2: " << b_->ToneNow(kMusicHz) << " against " << at_half << " at 0.5";
  ASSERT_TRUE(driver().Click({kSettings, "bgm_silent"}));
  EXPECT_TRUE(B(kMusicHz, false)) << "silenced: " << b_->ToneNow(kMusicHz);
}

// The Agora radio room: its own settings window on the same devices (the system's default
// first), and the room closed with the window open (the window goes first, with the engine's
// device lists).
TEST_F(AudioSettingsE2eTest, AnAgoraRoomHasItsOwnWindowWhichGoesWithTheRoom) {
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(0, "晚安电台"));
  ASSERT_TRUE(driver().WaitForVisible({kRoom, "box_loading"}, false, 20s));

  constexpr char kAgoraSettings[] = "AgoraAudioSettingForm";
  ASSERT_TRUE(driver().Click({kRoom, "menu_button"}));
  ASSERT_TRUE(driver().PickMenuItem("audio_setting"));
  ASSERT_TRUE(driver().WaitForWindow(kAgoraSettings));
  const auto output = driver().Control({kAgoraSettings, "output_audio"});
  ASSERT_TRUE(output.has_value());
  EXPECT_EQ(output->items, (std::vector<std::string>{"Windows 默认设备", PulseDaemon::kSpeaker.description,
                                                     PulseDaemon::kHeadset.description}));
  EXPECT_EQ(output->current, 1) << "the device in use";
  const auto input = driver().Control({kAgoraSettings, "input_audio"});
  ASSERT_TRUE(input.has_value());
  EXPECT_EQ(input->items, (std::vector<std::string>{"Windows 默认设备", PulseDaemon::kMic.description,
                                                    PulseDaemon::kMic2.description}));
  // The recording volume (0..255) reaches the device.
  ASSERT_TRUE(driver().PressKeys({kAgoraSettings, "input_volumn"}, {"End"}));
  EXPECT_TRUE(WaitUntil([&] { return Volume("source", PulseDaemon::kMic.name) == 100; }, 5s))
      << Volume("source", PulseDaemon::kMic.name);

  // The room closes with the window open: the window goes with it, the program stays.
  ASSERT_TRUE(driver().CloseWindow(kRoom));
  ASSERT_TRUE(driver().WaitForWindow("QuitBox"));
  ASSERT_TRUE(driver().Click({"QuitBox", "leave"}));
  ASSERT_TRUE(driver().Click({"QuitBox", "btn_yes"}));
  EXPECT_TRUE(driver().WaitForWindowGone(kRoom, 20s));
  EXPECT_TRUE(driver().WaitForWindowGone(kAgoraSettings));
  EXPECT_TRUE(driver().Pid().has_value());
}

class AudioSettingsWithoutServerE2eTest : public RoomLobbyE2eTest {};

TEST_F(AudioSettingsWithoutServerE2eTest, WithoutASoundServerTheListsAreEmptyAndTheDeviceControlsDisabled) {
  talvo_.launcher().SetEnv("PULSE_SERVER", "unix:/nonexistent/talvo-test-no-server");
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle));
  ASSERT_TRUE(driver().WaitForVisible({kRoom, "box_loading"}, false, 20s));
  ASSERT_TRUE(driver().Click({kRoom, "menu_button"}));
  ASSERT_TRUE(driver().PickMenuItem("audio_setting"));
  ASSERT_TRUE(driver().WaitForWindow(kSettings));
  for (const char* list : {"output_audio", "input_audio"}) {
    EXPECT_TRUE(driver().Control({kSettings, list})->items.empty()) << list;
  }
  for (const char* control : {"output_silent", "output_volumn", "input_silent", "input_volumn"}) {
    EXPECT_FALSE(driver().Control({kSettings, control})->enabled) << control;
  }
  EXPECT_TRUE(driver().Control({kSettings, "bgm_volumn"})->enabled);
}

}  // namespace audio_settings_e2e_test
