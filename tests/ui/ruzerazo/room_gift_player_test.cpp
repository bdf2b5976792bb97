// The room window and its gift player: a gift whose animation the download cache holds is
// played by the real player the window started, and the player ends with the window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>

#include "app/threads.h"
#include "file_util.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "platform/os/folders.h"
#include "platform/os/gift_player_socket.h"
#include "platform/os/process.h"
#include "registered_test_thread.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/show_ruzerazo_form.h"
#include "scoped_env.h"
#include "scoped_service_env.h"
#include "scoped_temp_dir.h"
#include "test_audio_service.h"
#include "ui/http/http_cache_file.h"
#include "ui/http/http_service.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace {

using shell_ui_test::RunUntil;

// A 1x1 GIF of two frames shown 120 ms and 80 ms.
constexpr unsigned char kRoomGiftGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xff, 0x00,
    0x00, 0x00, 0x00, 0xff, 0x21, 0xf9, 0x04, 0x08, 0x0c, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x21, 0xf9, 0x04,
    0x08, 0x08, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,
    0x02, 0x02, 0x4c, 0x01, 0x00, 0x3b};

// Gives null once the window is gone, which is what the test polls for after Close.
RuzeRazoForm* GiftRoomWindow() {
  return dynamic_cast<RuzeRazoForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(RuzeRazoForm::kClassName, RuzeRazoForm::kClassName));
}

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(RoomGiftPlayerTest, ACachedAnimationIsPlayedByTheWindowsPlayerWhichEndsWithTheWindow) {
  ScopedTempDir temp;
  // The XDG base directory rules ask for a runtime directory that its owner alone can access, so
  // the mode is set before the variable points there.
  ASSERT_EQ(::chmod(temp.path().c_str(), 0700), 0);
  ScopedEnv runtime("XDG_RUNTIME_DIR", temp.path().c_str());
  const std::string player_log = temp.path() + "player.log";
  // Set before the window opens, as a player started later inherits the environment of that
  // moment. The test learns what the player did from this log.
  ScopedEnv log("TALVO_GIFTPLAYER_LOG", player_log.c_str());
  talvo_test::ScopedServiceEnv service_env{"127.0.0.1:1", "/nonexistent.pem"};
  talvo_test::TestAudioServiceMaker voice{talvo_test::VoiceAnswer::kSilent};
  RegisteredTestThread misc(kThreadGlobalMisc);
  ASSERT_TRUE(misc.Start());
  AccountInfo account;
  account.token = "my-token";
  AppContext::GetInstance()->SetAccountInfo(account);

  nim_comp::HttpService* cache = nim_comp::HttpService::GetInstance();
  // The account has to be set before the cache folder is asked for below. The service is a
  // singleton that outlives the test, so the guard object resets the source even when an assertion
  // returns early.
  cache->SetAccountSource([] { return std::string("giftplayer"); });
  struct ForgetAccount {
    ~ForgetAccount() { nim_comp::HttpService::GetInstance()->SetAccountSource(nullptr); }
  } forget_account;
  const std::string url = "http://img.talvo.example/gift/6_effect.gif";
  // Uses the cache's own mapping from URL to path, so the gift finds the file there and needs no
  // download, which could not succeed here.
  const std::wstring cached = nim_comp::HttpCacheFilePath(cache->GetCacheDir(), url);
  // The temporary stream is closed at the end of this statement, so the whole GIF is on disk
  // before the gift is queued.
  std::ofstream(nbase::WideToUTF8(cached), std::ios::binary)
      .write(reinterpret_cast<const char*>(kRoomGiftGif), sizeof(kRoomGiftGif));

  RoomInfo room;
  room.room_id = "100007";
  room.templet = 3;
  room.chat_room_id = 5000000007;
  RuzeRazoForm* form = ShowRuzeRazoForm(false, room);
  ASSERT_NE(form, nullptr);
  DaShangInfo gift;
  gift.gift_id = "6";
  gift.gift_name = "城堡";
  gift.count = "1";
  gift.animation_url = url;
  form->message_queue().Push(room_queue::Gift{gift});
  // Drains the queue by hand, so the gift is taken up now and not at some later turn of the
  // message loop.
  form->DrainMessageQueue();

  // The player starts a second after the window; the task waits for it.
  ASSERT_TRUE(RunUntil([&] { return Occurrences(talvo_test::ReadFile(player_log), "\"event\":\"played\"") == 1; },
                       std::chrono::seconds(15)))
      << talvo_test::ReadFile(player_log);
  std::string text = talvo_test::ReadFile(player_log);
  EXPECT_EQ(Occurrences(text, "\"name\":\"城堡\""), 3) << text;  // received, first frame, played
  // Matches the two frames of the GIF above, which shows that the cached file itself was decoded.
  EXPECT_EQ(Occurrences(text, "\"frames\":2"), 1) << text;

  // The path is derived from this process's id, because the window that starts the player lives in
  // the test process.
  const std::string socket = nos::GiftPlayerSocketPath(::getpid());
  form->Close(10);
  ASSERT_TRUE(RunUntil([] { return GiftRoomWindow() == nullptr; }));
  struct stat info {};
  // The player is a process of its own and may end after the window, so its socket gets up to five
  // seconds to vanish. lstat looks at the path itself and fails once it is gone.
  EXPECT_TRUE(RunUntil([&] { return ::lstat(socket.c_str(), &info) != 0; }, std::chrono::seconds(5)))
      << "the player outlived its window";
}

}  // namespace
