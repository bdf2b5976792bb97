// libzegoliveroom.so as the program links it: the front carries none of the engine's media
// stack until the first SDK call, then loads the engine and hands every call to it.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "platform/zego/zego_liveroom.h"
#include "scoped_temp_dir.h"

namespace zego_front_test {
namespace {

using namespace ZEGO;

// The file names of every object loaded in this process.
std::vector<std::string> LoadedObjects() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name && *info->dlpi_name) {
          static_cast<std::vector<std::string>*>(out)->push_back(
              std::filesystem::path(info->dlpi_name).filename().string());
        }
        return 0;
      },
      &names);
  return names;
}

bool IsLoaded(const std::string& prefix) {
  for (const std::string& name : LoadedObjects()) {
    if (name.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// The engine and what only it needs: the sound server's client and the codecs.
const char* const kEngineOnly[] = {"libzegoliveroom_engine.so", "libpulse.so", "libopus.so", "libspeexdsp.so"};

// Runs first in this process (the tests share it): nothing of the engine before the first call.
TEST(ZegoFrontTest, TheEngineAndItsMediaLibrariesLoadAtTheFirstCallOnly) {
  ASSERT_TRUE(IsLoaded("libzegoliveroom.so"));
  for (const char* name : kEngineOnly) EXPECT_FALSE(IsLoaded(name)) << name << " loaded before any SDK call";

  EXPECT_EQ(LIVEROOM::GetCaptureSoundLevel(), 0.0f);

  for (const char* name : kEngineOnly) EXPECT_TRUE(IsLoaded(name)) << name << " not loaded by the first SDK call";
}

// Each call reaches the engine: its answers before InitSDK, which the front alone would not
// give for a set-up call (it answers false without an engine).
TEST(ZegoFrontTest, CallsReachTheEngine) {
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  EXPECT_TRUE(LIVEROOM::SetLogDir(dir.path().c_str()));
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "zegoliveroom.log"));
  EXPECT_TRUE(LIVEROOM::SetUser("user-1", "name"));
  EXPECT_FALSE(LIVEROOM::SetUser("", "name"));
  EXPECT_TRUE(LIVEROOM::SetRoomCallback(nullptr));

  struct Case {
    const char* call;
    std::function<bool()> as_documented;
  };
  unsigned char short_sign[4] = {};
  const Case cases[] = {
      {"InitSDK with a short sign", [&] { return !LIVEROOM::InitSDK(1, short_sign, sizeof short_sign); }},
      {"UnInitSDK before InitSDK", [] { return !LIVEROOM::UnInitSDK(); }},
      {"LoginRoom before InitSDK", [] { return !LIVEROOM::LoginRoom("r1", LIVEROOM::Anchor, ""); }},
      {"GetMicDeviceVolume before InitSDK", [] { return LIVEROOM::GetMicDeviceVolume("mic") == -1; }},
      {"GetAudioDeviceList before InitSDK",
       [] {
         int count = 5;
         return LIVEROOM::GetAudioDeviceList(AV::AudioDevice_Input, count) == nullptr && count == 0;
       }},
      {"GetDefaultAudioDeviceId before InitSDK",
       [] {
         char id[8] = "x";
         unsigned int length = sizeof id;
         LIVEROOM::GetDefaultAudioDeviceId(AV::AudioDevice_Output, id, &length);
         return id[0] == '\0' && length == 0;
       }},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.as_documented()) << c.call;

  // The engine logged the refusals into the folder the front passed on.
  std::ifstream log(dir.path() + "zegoliveroom.log");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("InitSDK refused"), std::string::npos) << text;
}

// A front whose folder holds no engine (a damaged install): every call answers as before
// InitSDK, and nothing crashes. A copy of the front is loaded anew from a folder of its own.
TEST(ZegoFrontTest, WithoutItsEngineTheFrontAnswersAsBeforeInitSdk) {
  Dl_info linked{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&LIVEROOM::SetLogDir), &linked), 0);
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "libzegoliveroom.so";
  ASSERT_TRUE(std::filesystem::copy_file(linked.dli_fname, copy));
  void* front = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(front, nullptr) << dlerror();

  // The copy's own functions, by the names of the linked ones.
  const auto in_copy = [front]<typename F>(F* linked) -> F* {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(linked), &info) == 0 || !info.dli_sname) return nullptr;
    return reinterpret_cast<F*>(dlsym(front, info.dli_sname));
  };
  const auto set_log_dir = in_copy(&LIVEROOM::SetLogDir);
  const auto device_list = in_copy(&LIVEROOM::GetAudioDeviceList);
  const auto sound_level = in_copy(&LIVEROOM::GetCaptureSoundLevel);
  ASSERT_TRUE(set_log_dir && device_list && sound_level);
  ASSERT_NE(reinterpret_cast<void*>(set_log_dir), reinterpret_cast<void*>(&LIVEROOM::SetLogDir));

  EXPECT_FALSE(set_log_dir(dir.path().c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "zegoliveroom.log"));
  int count = 5;
  EXPECT_EQ(device_list(AV::AudioDevice_Input, count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(sound_level(), 0.0f);
  dlclose(front);
}

}  // namespace
}  // namespace zego_front_test
