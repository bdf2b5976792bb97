/*
 * Calls libnim's helper functions by name and returns their text as std::string, or an empty
 * string when a function is missing or returns null.
 */
#include "platform/nim/wrapper/nim_tool.h"

#include "platform/nim/c_api/nim_client_def.h"
#include "platform/nim/c_api/nim_tools_def.h"
#include "platform/nim/wrapper/sdk_loader.h"

namespace nim {

namespace {

// Copies text the SDK allocated and gives it back to the SDK.
std::string TakeSdkText(char* text) {
  if (!text) return "";
  std::string result(text);
  auto free_buf =
      SdkLoader::GetFunction<nim_global_free_buf_func>(SdkLibrary::kNim, "nim_global_free_buf");
  // The copy must be made before this call, since text is no longer valid afterwards.
  if (free_buf) free_buf(text);
  return result;
}

// F must be the exact type of the function called name: the lookup goes by the string, so the
// compiler cannot notice a mismatch.
template <typename F, typename... Args>
std::string CallTool(const char* name, Args... args) {
  auto tool = SdkLoader::GetFunction<F>(SdkLibrary::kNim, name);
  return tool ? TakeSdkText(tool(args...)) : "";
}

}  // namespace

std::string Tool::GetMd5(const std::string& input) {
  return CallTool<nim_tool_get_md5_func>("nim_tool_get_md5", input.c_str());
}

std::string Tool::GetUuid() { return CallTool<nim_tool_get_uuid_func>("nim_tool_get_uuid"); }

std::string Tool::GetLocalAppdataDir() {
  return CallTool<nim_tool_get_local_appdata_dir_func>("nim_tool_get_local_appdata_dir");
}

std::string Tool::GetUserAppdataDir(const std::string& app_account) {
  return CallTool<nim_tool_get_user_appdata_dir_func>("nim_tool_get_user_appdata_dir",
                                                      app_account.c_str());
}

}  // namespace nim
