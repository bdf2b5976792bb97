// Music mixing from the room window: the program's user on the host seat of his Zego room
// (his microphone a 1 kHz tone), a test player playing 660 Hz on a private PulseAudio server,
// and B (a voice_peer, no seat) listening. The chosen player's sound reaches B beside the
// microphone while the user's own output keeps playing it; a second click, leaving the seat
// and leaving the room end it and put the player's stream back. Refused paths end nothing.
// The "KwMusic.exe" road: the player restarted, its service waited for and captured, and a
// service that never comes given up without a hang. A desktop player (paplay, of the
// PulseAudio utilities, playing a WAV file) is mixed as the test player is.
#include "e2e/music/music_e2e_support.h"

namespace music_mixing_e2e_test {

using namespace music_e2e;

using MusicMixingE2eTest = MusicE2eTest;

TEST_F(MusicMixingE2eTest, ThePlayerIsMixedIntoTheVoiceStillHeardLocallyAndEndsWithTheButtonTheSeatAndTheRoom) {
  ASSERT_NO_FATAL_FAILURE(OnTheHostSeat());
  EXPECT_TRUE(B(kMusicHz, false, 1s)) << "music before mixing: " << b_->ToneNow(kMusicHz);
  const std::string monitor = dir_.path() + "monitor.raw";
  const auto parec = RecordOutput(monitor);

  // Chosen: the kit starts the player (none runs), takes its stream, and B hears both tones.
  ASSERT_TRUE(Choose(Player()));
  ASSERT_TRUE(driver().WaitForText({kRoom, "btn_enable_aux"}, kStop, 20s)) << talvo_.launcher().Output();
  EXPECT_TRUE(B(kMusicHz, true)) << b_->ToneNow(kMusicHz);
  EXPECT_GT(b_->ToneNow(kMicHz), kHeard) << "the microphone beside the music";
  EXPECT_TRUE(KitSinkExists());
  EXPECT_TRUE(WaitUntil([&] {
    const std::string sink = PlayerStreamSink();
    return !sink.empty() && sink != OutputSinkNumber();
  }, kSoundChange)) << "the player's stream in the kit's sink: " << PlayerStreamSink();
  // The user still hears his player: the loopback plays it on his output.
  EXPECT_TRUE(WaitUntil([&] { return talvo_test::HeardTone(talvo_test::RawSamples(monitor), kMusicHz) > kHeard; },
                        kSoundChange));

  // A second click stops at once: no music at B, the stream back on the output, no kit sink.
  ASSERT_TRUE(driver().Click({kRoom, "btn_enable_aux"}));
  EXPECT_TRUE(driver().WaitForText({kRoom, "btn_enable_aux"}, kStart));
  EXPECT_TRUE(B(kMusicHz, false)) << b_->ToneNow(kMusicHz);
  EXPECT_TRUE(WaitUntil([&] { return PlayerStreamSink() == OutputSinkNumber(); }, kSoundChange))
      << PlayerStreamSink() << " vs " << OutputSinkNumber();
  EXPECT_FALSE(KitSinkExists());
  EXPECT_FALSE(driver().Window(kSelect).has_value()) << "the stop opens no selection";

  // Again (the player runs: taken as it is; the window offers the path that started), then the
  // seat is left: mixing ends with it.
  ASSERT_TRUE(Choose(Player()));
  EXPECT_EQ(prefilled_, Player());
  ASSERT_TRUE(driver().WaitForText({kRoom, "btn_enable_aux"}, kStop, 20s));
  EXPECT_TRUE(B(kMusicHz, true));
  ASSERT_TRUE(driver().Click({kRoom, "speak_request"}));
  EXPECT_TRUE(driver().WaitForText({kRoom, "btn_enable_aux"}, kStart));
  EXPECT_TRUE(WaitUntil([&] { return !KitSinkExists(); }, kSoundChange));
  EXPECT_TRUE(WaitUntil([&] { return PlayerStreamSink() == OutputSinkNumber(); }, kSoundChange));

  // Back on the seat and mixing, then the room is left: the kit's sink goes with it.
  ASSERT_TRUE(driver().Click({kRoom, "speak_request"}));
  ASSERT_TRUE(driver().WaitForText({kRoom, "speak_request"}, kSeated));
  ASSERT_TRUE(Choose(Player()));
  ASSERT_TRUE(driver().WaitForText({kRoom, "btn_enable_aux"}, kStop, 20s));
  EXPECT_TRUE(KitSinkExists());
  ASSERT_TRUE(driver().CloseWindow(kRoom));
  ASSERT_TRUE(driver().WaitForWindow("QuitBox"));
  ASSERT_TRUE(driver().Click({"QuitBox", "leave"}));
  ASSERT_TRUE(driver().Click({"QuitBox", "btn_yes"}));
  EXPECT_TRUE(driver().WaitForWindowGone(kRoom, 20s));
  EXPECT_TRUE(WaitUntil([&] { return !KitSinkExists(); }, kSoundChange)) << Short("sinks");
  EXPECT_TRUE(WaitUntil([&] { return PlayerStreamSink() == OutputSinkNumber(); }, kSoundChange));
}

// Paths that name no other program: nothing is ended (a decoy running from the path lives),
// nothing is captured, the button keeps its text.
TEST_F(MusicMixingE2eTest, RefusedPathsEndNothingAndCaptureNothing) {
  const std::string folder = dir_.path() + "players/";
  std::filesystem::create_directories(folder);
  // A file that ran as a player and is no longer executable.
  const std::string was_executable = folder + "player";
  std::filesystem::copy_file(Player(), was_executable);
  ChildProcess decoy({was_executable}, dir_.path() + "decoy.out");
  ChildProcess bin_decoy({Player()}, dir_.path() + "bin_decoy.out");
  ASSERT_TRUE(WaitUntil([&] { return !PlayerStreamSink().empty(); }, kSoundChange));
  ::chmod(was_executable.c_str(), 0644);
  ASSERT_NO_FATAL_FAILURE(OnTheHostSeat());

  const std::string program = std::string(TALVO_BIN_DIR) + "/talvo";
  const struct {
    std::string path;
    const char* why;
  } cases[] = {
      {program, "the program's own file"},
      {folder, "a folder"},
      {folder + "missing", "a missing file"},
      {was_executable, "a file that is not executable"},
      {"music_test_player", "a relative path"},
      {"", "an empty path"},
      // An over-long path is refused by the same check (its unit table): typed here key by key
      // it took minutes on a loaded machine under the sanitizers.
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(Choose(c.path));
    // The choice is handled on the UI thread before the driver's next request is answered.
    EXPECT_TRUE(driver().WaitForText({kRoom, "btn_enable_aux"}, kStart));
    EXPECT_TRUE(decoy.Running());
    EXPECT_TRUE(bin_decoy.Running());
    EXPECT_FALSE(KitSinkExists());
  }
  EXPECT_TRUE(driver().Pid().has_value()) << "the program still runs";
  ASSERT_TRUE(Choose(""));
  EXPECT_EQ(prefilled_, "") << "no refused path is remembered";
  EXPECT_TRUE(B(kMusicHz, false, 1s));
}

// The KwMusic player: restarted, its service waited for, then captured; without its service
// the start is given up after its bound while the window stays responsive.
TEST_F(MusicMixingE2eTest, KwMusicIsRestartedItsServiceCapturedAndAMissingServiceIsGivenUp) {
  const std::string folder = dir_.path() + "kuwo/";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(Player(), folder + "KwMusic.exe");
  ChildProcess old({folder + "KwMusic.exe"}, dir_.path() + "old.out");  // runs, without its service yet
  ASSERT_NO_FATAL_FAILURE(OnTheHostSeat());

  // No service: the wait ends after its bound, the button unchanged; the window answers meanwhile.
  const auto chosen_at = std::chrono::steady_clock::now();
  ASSERT_TRUE(Choose(folder + "KwMusic.exe"));
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(driver().Control({kRoom, "btn_enable_aux"}).has_value()) << "the window answers while it waits";
  }
  // Were the wait a block of the UI thread, those answers would come only after it gave up.
  EXPECT_EQ(talvo_.launcher().Output().find("did not appear within"), std::string::npos)
      << "the wait blocks the window";
  EXPECT_TRUE(WaitUntil([&] { return !old.Running(); }, 5s)) << "the running KwMusic.exe is ended";
  EXPECT_TRUE(WaitUntil([&] { return talvo_.launcher().Output().find("did not appear within") != std::string::npos; },
                        20s));
  EXPECT_GE(std::chrono::steady_clock::now() - chosen_at, 10s) << "given up before its bound";
  EXPECT_TRUE(driver().WaitForText({kRoom, "btn_enable_aux"}, kStart));
  EXPECT_FALSE(KitSinkExists());

  // With its service: the restarted KwMusic.exe starts it, and the service's sound is captured.
  std::filesystem::copy_file(Player(), folder + "KwService.exe");
  ASSERT_TRUE(Choose(folder + "KwMusic.exe"));
  EXPECT_TRUE(driver().WaitForText({kRoom, "btn_enable_aux"}, kStop, 20s)) << talvo_.launcher().Output();
  EXPECT_TRUE(B(kMusicHz, true)) << b_->ToneNow(kMusicHz);
}

// The Agora radio room 晚安电台, its admin (the program's user) on its host seat: its engine
// captures no music, so a chosen player is neither ended (a copy of it running lives) nor
// captured, and the button stays "开启混音".
TEST_F(MusicMixingE2eTest, InAnAgoraRoomAChosenPlayerIsNeitherEndedNorMixed) {
  ChildProcess running({Player()}, dir_.path() + "running.out");
  ASSERT_TRUE(WaitUntil([&] { return !PlayerStreamSink().empty(); }, kSoundChange));
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(0, "晚安电台"));
  ASSERT_TRUE(driver().WaitForVisible({kRoom, "box_loading"}, false, 20s));
  // A radio room's request button asks an admin for a guard seat: the free host seat is taken
  // by clicking it.
  ASSERT_TRUE(driver().Click(ControlRef{kRoom, "seat", -1, "seat_view_master"}));
  ASSERT_TRUE(driver().WaitForText({kRoom, "speak_request"}, kSeated)) << talvo_.launcher().Output();
  ASSERT_TRUE(driver().WaitForText({kRoom, "btn_enable_aux"}, kStart));

  ASSERT_TRUE(Choose(Player()));
  EXPECT_TRUE(WaitUntil([&] {
    return talvo_.launcher().Output().find("refused (no music capture in this room)") != std::string::npos;
  })) << talvo_.launcher().Output();
  EXPECT_TRUE(running.Running()) << "the running player was ended";
  EXPECT_EQ(driver().Control({kRoom, "btn_enable_aux"})->text, kStart);
  EXPECT_FALSE(KitSinkExists());
  EXPECT_EQ(PlayerStreamSink(), OutputSinkNumber()) << "the player's stream stays on the output";
}

// What a desktop user plays with a player of his system: paplay playing a WAV file, again and
// again, started (as the kit starts a player that is not running) from a launcher file the user
// names. Its stream is the player's by descent; B hears it beside the microphone, and the
// stream goes back to the output with the second click.
TEST_F(MusicMixingE2eTest, ADesktopPlayerPlayingAFileIsMixedAndPutBack) {
  const std::string launcher = DesktopPlayer();
  if (launcher.empty()) GTEST_SKIP() << "paplay (pulseaudio-utils) is not installed";
  ASSERT_NO_FATAL_FAILURE(OnTheHostSeat());
  EXPECT_TRUE(B(kMusicHz, false, 1s)) << "music before mixing: " << b_->ToneNow(kMusicHz);

  ASSERT_TRUE(Choose(launcher));
  ASSERT_TRUE(driver().WaitForText({kRoom, "btn_enable_aux"}, kStop, 20s)) << talvo_.launcher().Output();
  EXPECT_TRUE(WaitUntil([&] {
    const std::string sink = StreamSink("desktop_music");
    return !sink.empty() && sink != OutputSinkNumber();
  }, kSoundChange)) << "paplay's stream in the kit's sink: " << talvo_test::PactlList("sink-inputs", dir_.path());
  EXPECT_TRUE(B(kMusicHz, true)) << b_->ToneNow(kMusicHz);
  EXPECT_GT(b_->ToneNow(kMicHz), kHeard) << "the microphone beside the music";

  ASSERT_TRUE(driver().Click({kRoom, "btn_enable_aux"}));
  EXPECT_TRUE(driver().WaitForText({kRoom, "btn_enable_aux"}, kStart));
  EXPECT_TRUE(B(kMusicHz, false)) << b_->ToneNow(kMusicHz);
  // The file replays as a new stream now and then: whichever plays is on the output.
  EXPECT_TRUE(WaitUntil([&] { return StreamSink("desktop_music") == OutputSinkNumber(); }, kSoundChange))
      << StreamSink("desktop_music") << " vs " << OutputSinkNumber();
  EXPECT_FALSE(KitSinkExists());
}

}  // namespace music_mixing_e2e_test
