#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "api/transport_post.h"
#include "app/run_time_args.h"
#include "app/app_icon.h"
#include "app/cef/cef_manager.h"
#include "app/shell/im_sdk.h"
#include "app/shell/main_thread.h"
#include "app/shell/relaunch_on_exit.h"
#include "app/shell/voice_engines.h"
#include "app/shell/worker_threads.h"
#include "app/threads.h"
#include "im/audio_manager.h"
#include "json_test_util.h"
#include "platform/nim/c_api/nim_http_def.h"
#include "platform/nim/wrapper/nim_audio.h"
#include "platform/nim/wrapper/nim_http.h"
#include "platform/nim/wrapper/sdk_loader.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "source_dir.h"
#include "voice/agora/agora_audio_support.h"
#include "voice/audio_service_factory.h"
#include "voice/zego/zego_audio_support.h"
#include "wait_until.h"

namespace fs = std::filesystem;

namespace {

TEST(VoiceEnginesTest, TheRoomsMixingKindMakesTheEngineOfItsSdk) {
  SetAudioServiceMaker(nullptr);
  EXPECT_EQ(MakeAudioService(VoiceEngineKind::kZego), nullptr);
  RegisterVoiceEngines();
  const std::unique_ptr<IAudioService> zego = MakeAudioService(VoiceEngineKind::kZego);
  const std::unique_ptr<IAudioService> agora = MakeAudioService(VoiceEngineKind::kAgora);
  EXPECT_NE(dynamic_cast<ZegoAudioSupport*>(zego.get()), nullptr);
  EXPECT_NE(dynamic_cast<AgoraAudioSupport*>(agora.get()), nullptr);
  EXPECT_EQ(MakeAudioService(static_cast<VoiceEngineKind>(3)), nullptr);
  SetAudioServiceMaker(nullptr);
}

TEST(RestartParamsTest, CarryTheAccountAndTheReasonThatHaveValues) {
  struct Case {
    const wchar_t* account;
    const wchar_t* exit_why;
    const wchar_t* params;
  } cases[] = {
      {L"13800000000", L"417", L" /Account:13800000000  /ExitWhy:417 "},
      {L"13800000000", L"", L" /Account:13800000000 "},
      {L"", L"2", L" /ExitWhy:2 "},
      {L"", L"", L""},
  };
  for (const Case& c : cases) {
    RunTimeArgs().clear();
    if (*c.account) RunTimeArgs()[L"Account"] = c.account;
    if (*c.exit_why) RunTimeArgs()[L"ExitWhy"] = c.exit_why;
    EXPECT_EQ(BuildRestartParams(), c.params);
  }
  // The new process reads back what the old one passed.
  RunTimeArgs().clear();
  RunTimeArgs()[L"Account"] = L"a/b";
  const std::wstring params = BuildRestartParams();
  RunTimeArgs().clear();
  ParseCommandLine(params);
  EXPECT_EQ(GetRunTimeArg(L"Account"), L"a/b ");
  RunTimeArgs().clear();
}

// What start-up hands to the IM SDK's client initialisation, key by key; nothing else is sent.
TEST(SdkConfigTest, StartUpPassesTheProgramsClientSettings) {
  const Json::Value root = ParseFixture(nim::Client::BuildInitExtension("app-key", MakeSdkConfig()));
  EXPECT_EQ(root["app_key"].asString(), "app-key");
  const Json::Value& global = root["global_config"];
  const Json::Value expected[][2] = {
      {"preload_attach", true},
      {"preload_image_quality", -1},
      {"preload_image_resize", ""},
      {"sdk_log_level", 5},
      {"sync_session_ack", false},
      {"login_retry_max_times", 5},
      {"https_enabled", false},
      {"team_notification_unread_count", false},
      {"animated_image_thumbnail_enabled", false},
      {"client_antispam", false},
      {"team_msg_ack", false},
      {"is_upload_statistics_data", true},
  };
  for (const auto& [key, value] : expected) {
    EXPECT_EQ(global[key.asString()], value) << key.asString();
  }
  const std::string db_key = global["db_encrypt_key"].asString();
  EXPECT_EQ(db_key.size(), 32u);
  EXPECT_EQ(db_key.find_first_not_of("0123456789abcdefABCDEF"), std::string::npos) << db_key;
  EXPECT_EQ(global.size(), std::size(expected) + 1) << "no other setting is sent";
}

// Starting the SDK loads no HTTP transport (libnim_tools_http, which brings libcurl and its TLS
// stack): the first request does. In a fresh process, where nothing has loaded it yet.
TEST(SdkStartUpTest, TheHttpTransportIsLoadedByTheFirstRequestNotByStartUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ScopedTempDir data;
        ScopedEnv data_home("XDG_DATA_HOME", data.path().c_str());
        const auto loaded = [](nim::SdkLibrary library) { return nim::SdkLoader::IsLoaded(library); };
        InitSdk();
        if (!loaded(nim::SdkLibrary::kNim)) std::exit(1);  // the SDK itself did start
        if (loaded(nim::SdkLibrary::kNimToolsHttp)) std::exit(2);
        auto request = nim_http::CreateRequest("https://127.0.0.1:1/", nullptr, 0, nullptr, nullptr);
        if (!request || !loaded(nim::SdkLibrary::kNimToolsHttp)) std::exit(3);
        std::exit(nim_http::PostRequest(request) > 0 ? 0 : 4);
      },
      testing::ExitedWithCode(0), "");
}

// The audio module is started by a login, not by the start-up; the SDK's clean-up at exit stops
// the one a login started (its capture dropped), and loads none when no login did.
TEST(SdkStartUpTest, CleanupStopsTheAudioModuleThatALoginStarted) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto loaded = [] { return nim::SdkLoader::IsLoaded(nim::SdkLibrary::kNimAudio); };
  EXPECT_EXIT(
      {
        ScopedTempDir data;
        ScopedEnv data_home("XDG_DATA_HOME", data.path().c_str());
        InitSdk();
        if (loaded()) std::exit(1);
        CleanupSdk();
        std::exit(loaded() ? 2 : 0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        ScopedTempDir data;
        ScopedEnv data_home("XDG_DATA_HOME", data.path().c_str());
        ScopedEnv input("TALVO_VOICE_INPUT", "silence");
        ScopedEnv output("TALVO_VOICE_OUTPUT", "null");
        InitSdk();
        if (!nim_comp::AudioManager::GetInstance()->InitAudio(fs::path(data.path() + "account/").wstring())) std::exit(1);
        if (!nim_audio::Audio::StartCapture("c", "r")) std::exit(2);
        // The capture has begun once its clip is in the folder.
        if (!talvo_test::WaitUntil([&] { return !fs::is_empty(data.path() + "account/audio"); })) std::exit(3);
        CleanupSdk();
        if (nim_audio::Audio::StartCapture("c", "r")) std::exit(4);
        std::exit(fs::is_empty(data.path() + "account/audio") ? 0 : 5);
      },
      testing::ExitedWithCode(0), "");
}

// A request still under way when the program stops (the lobby's lists, asked for just before a
// quit) ends with the SDK's clean-up: its completion runs once, with a transport failure, before
// the clean-up returns, and frees what the request holds. Left to the transport's stop at
// process exit it would never run, and the request's reply context would leak.
TEST(SdkStartUpTest, CleanupEndsTheRequestsStillUnderWayOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ScopedTempDir data;
        ScopedEnv data_home("XDG_DATA_HOME", data.path().c_str());
        // A listener that takes the connection and never answers.
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener, 4) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
          std::exit(1);
        }
        InitSdk();
        std::atomic<int> calls{0};
        std::atomic<bool> failed{false};
        PostToTransport("https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/",
                        nullptr,
                        [&](bool ok, int code, const std::string&) {
                          failed = !ok && code == NIM_HTTP_RES_CONNECTION_ERROR;
                          ++calls;
                        },
                        [](nim_http::HttpRequestHandle handle) { nim_http::SetTimeout(handle, 60000); });
        const int connection = accept(listener, nullptr, nullptr);
        if (connection < 0) std::exit(2);
        if (calls != 0) std::exit(3);  // still under way
        CleanupSdk();
        if (calls != 1 || !failed) std::exit(4);
        close(connection);
        close(listener);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(CrashReportTextTest, NamesTheVersionAndTheDump) {
  EXPECT_EQ(BuildCrashReportText(L"/home/u/.local/share/ZiDedaVevu/20261210_140309.dmp"),
            L"程序崩溃了，崩溃日志(v4.1.7.0):/home/u/.local/share/ZiDedaVevu/20261210_140309.dmp");
}

TEST(AppIconTest, TheProgramsIconIdHasAnImageInTheTheme) {
  const std::string theme = talvo_test::ThemeDir() + "/";
  const std::wstring image = AppIconImage(101);
  ASSERT_FALSE(image.empty());
  EXPECT_TRUE(fs::is_regular_file(theme + std::string(image.begin(), image.end())));
  EXPECT_EQ(AppIconImage(102), L"");
}

TEST(CefFolderTest, OnlyAFolderNamedCefGoesOnThePath) {
  ScopedTempDir temp_dir;
  const std::string& dir = temp_dir.path();
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ScopedEnv restore_path("PATH", std::getenv("PATH"));  // undoes what the test adds
  const std::wstring wdir(dir.begin(), dir.end());

  EXPECT_FALSE(nim_cef::CefManager::AddCefFolderToPath(wdir));
  std::ofstream(dir + "cef") << "a file";
  EXPECT_FALSE(nim_cef::CefManager::AddCefFolderToPath(wdir));
  EXPECT_EQ(std::getenv("PATH"), old_path);

  fs::remove(dir + "cef");
  fs::create_directory(dir + "cef");
  EXPECT_TRUE(nim_cef::CefManager::AddCefFolderToPath(wdir));
  EXPECT_EQ(std::string(std::getenv("PATH")), old_path + ":" + dir + "cef");
  // A program folder named without its trailing separator finds the same folder.
  EXPECT_TRUE(nim_cef::CefManager::AddCefFolderToPath(wdir.substr(0, wdir.size() - 1)));
  EXPECT_EQ(std::string(std::getenv("PATH")), old_path + ":" + dir + "cef:" + dir + "cef");
}

TEST(WorkerThreadsTest, RegisterUnderTheirIdsWhileRunningAndLeaveWhenStopped) {
  MiscThread misc;
  DBThread db;
  ASSERT_TRUE(misc.Start());
  ASSERT_TRUE(db.Start());
  EXPECT_EQ(misc.thread_name(), "Global Misc Thread");
  EXPECT_EQ(db.thread_name(), "Database Thread");
  EXPECT_TRUE(talvo_test::WaitUntil([] {
    return nbase::ThreadManager::IsThreadRegistered(kThreadGlobalMisc) &&
           nbase::ThreadManager::IsThreadRegistered(kThreadDatabase);
  }));
  std::thread::id ran_on;
  // Written on the worker, read here: the atomic also makes ran_on safe to read once set.
  std::atomic<bool> ran{false};
  PostTask(kThreadGlobalMisc, [&] {
    ran_on = std::this_thread::get_id();
    ran = true;
  });
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return ran.load(); }));
  EXPECT_NE(ran_on, std::this_thread::get_id());

  misc.Stop();
  EXPECT_FALSE(nbase::ThreadManager::IsThreadRegistered(kThreadGlobalMisc));
  EXPECT_FALSE(PostTask(kThreadGlobalMisc, [] {}));
  db.Stop();
  EXPECT_FALSE(nbase::ThreadManager::IsThreadRegistered(kThreadDatabase));
}

}  // namespace
