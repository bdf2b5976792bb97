// Finding the SDK's entry points by name.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/nim/c_api/nim_tools_def.h"
#include "platform/nim/wrapper/sdk_loader.h"

namespace {

using nim::SdkLibrary;
using nim::SdkLoader;

// Resolves libraries and functions at run time, so a renamed or unexported function shows up here
// and not when the program is built. The checks go from the library files on disk, through lookup
// of each listed name in its library, to the answer for a name that does not exist. SdkLibrary
// picks the library in each call, and SdkLoader is used through static calls, with no loader
// object to set up first.
TEST(SdkLoaderTest, LibrariesLieInTheProgramFolder) {
  for (SdkLibrary library :
       {SdkLibrary::kNim, SdkLibrary::kNimRuzerazo, SdkLibrary::kNimToolsHttp, SdkLibrary::kNimAudio}) {
    EXPECT_TRUE(std::filesystem::exists(SdkLoader::LibraryPath(library)))
        << SdkLoader::LibraryPath(library);
  }
}

// Each name is paired with the library that must export it; a function moved to another library
// needs its row changed as well. The lookup only proves that the name resolves: nothing is called,
// so no module needs its init function run first.
TEST(SdkLoaderTest, EntryPointsAreFoundByTheirNames) {
  const struct {
    SdkLibrary library;
    const char* name;
  } entries[] = {
      {SdkLibrary::kNim, "nim_client_init"},
      {SdkLibrary::kNim, "nim_client_cleanup"},
      {SdkLibrary::kNim, "nim_tool_get_md5"},
      {SdkLibrary::kNim, "nim_tool_get_uuid"},
      {SdkLibrary::kNim, "nim_tool_get_local_appdata_dir"},
      {SdkLibrary::kNim, "nim_tool_get_user_appdata_dir"},
      {SdkLibrary::kNim, "nim_nos_download"},
      {SdkLibrary::kNimRuzerazo, "nim_ruzerazo_init"},
      {SdkLibrary::kNimRuzerazo, "nim_ruzerazo_cleanup"},
      {SdkLibrary::kNimToolsHttp, "nim_http_init"},
      {SdkLibrary::kNimToolsHttp, "nim_http_uninit"},
      {SdkLibrary::kNimToolsHttp, "nim_http_create_request"},
      {SdkLibrary::kNimToolsHttp, "nim_http_add_request_header"},
      {SdkLibrary::kNimToolsHttp, "nim_http_set_request_method_as_post"},
      {SdkLibrary::kNimToolsHttp, "nim_http_set_timeout"},
      {SdkLibrary::kNimToolsHttp, "nim_http_post_request"},
      {SdkLibrary::kNimAudio, "nim_audio_init_module"},
      {SdkLibrary::kNimAudio, "nim_audio_uninit_module"},
      {SdkLibrary::kNimAudio, "nim_audio_reg_start_play_cb"},
      {SdkLibrary::kNimAudio, "nim_audio_reg_stop_play_cb"},
      {SdkLibrary::kNimAudio, "nim_audio_reg_start_capture_cb"},
      {SdkLibrary::kNimAudio, "nim_audio_reg_stop_capture_cb"},
      {SdkLibrary::kNimAudio, "nim_audio_reg_cancel_audio_cb"},
      {SdkLibrary::kNimAudio, "nim_audio_reg_enum_capture_device_cb"},
      {SdkLibrary::kNimAudio, "nim_audio_start_play"},
      {SdkLibrary::kNimAudio, "nim_audio_stop_play"},
      {SdkLibrary::kNimAudio, "nim_audio_start_capture"},
      {SdkLibrary::kNimAudio, "nim_audio_stop_capture"},
      {SdkLibrary::kNimAudio, "nim_audio_cancel_audio"},
      {SdkLibrary::kNimAudio, "nim_audio_enum_capture_device"},
  };
  for (const auto& entry : entries) {
    // EXPECT lets the loop go on after a failure, so one run lists every name that is missing.
    EXPECT_NE(SdkLoader::GetFunction(entry.library, entry.name), nullptr) << entry.name;
  }
}

TEST(SdkLoaderTest, MissingEntryPointIsReportedByNameAndComesBackNull) {
  // Capture must start before the lookup, because the message is printed during the call. It is
  // ended before the expectations, so their own failure output is not swallowed.
  testing::internal::CaptureStdout();
  // The template argument only sets the type of the pointer that comes back. The lookup goes by
  // the text, so a real function type with an unknown name still gives null.
  auto missing = SdkLoader::GetFunction<nim_tool_get_md5_func>(SdkLibrary::kNim, "nim_no_such_call");
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(missing, nullptr);
  // The text is compared exactly, including the spaces inside the brackets and the one before the
  // line break.
  EXPECT_EQ(printed, "function [ nim_no_such_call ] not found \n");
}

}  // namespace
