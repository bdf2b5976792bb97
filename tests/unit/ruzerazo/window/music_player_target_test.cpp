/*
 * Checks that a path whose file name is exactly KwMusic.exe, case included, maps to KwService.exe
 * in the same folder, and that other paths yield no value.
 */
#include <gtest/gtest.h>

#include "ruzerazo/window/music_player_target.h"

namespace {

TEST(MusicPlayerTargetTest, TheKwMusicPlayerIsCapturedThroughTheServiceOfItsFolder) {
  const struct {
    const wchar_t* chosen;
    const wchar_t* service;  // null: the chosen path itself is the target
  } cases[] = {
      {L"/opt/kuwo/KwMusic.exe", L"/opt/kuwo/KwService.exe"},
      {L"/opt/my player/KwMusic.exe", L"/opt/my player/KwService.exe"},
      {L"/a/KwMusic.exe/b/KwMusic.exe", L"/a/KwMusic.exe/b/KwService.exe"},
      {L"KwMusic.exe", L"KwService.exe"},
      {L"/opt/kuwo/kwmusic.exe", nullptr},
      {L"/opt/kuwo/KWMUSIC.EXE", nullptr},
      {L"/usr/bin/player", nullptr},
      {L"", nullptr},
  };
  for (const auto& c : cases) {
    const auto service = music_target::KwServicePathFor(c.chosen);
    // Stops on a mismatch, so the comparison below never meets a null c.service.
    ASSERT_EQ(service.has_value(), c.service != nullptr);
    if (service) EXPECT_EQ(*service, c.service);
  }
}

}  // namespace
