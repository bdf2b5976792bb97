// The C entry points of libnim's tool calls.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/base/digest.h"
#include "platform/nim/c_api/nim_export.h"
#include "platform/nim/c_api/nim_tools_def.h"
#include "platform/nim/sdk/tools/app_data_dirs.h"

namespace {

// Text handed to the caller, who releases it with nim_global_free_buf (free).
char* Handout(const std::string& text) { return strdup(text.c_str()); }

// Gives two lowercase digits per byte, high half first: 0xa7 yields 10 and 7, so "a7".
std::string Hex(const unsigned char* bytes, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0f];
  }
  return text;
}

// Turns 16 random bytes into 32 hex digits, cut into groups of 8, 4, 4, 4 and 12. Without random
// bytes the result is "", not a weaker id.
std::string NewUuid() {
  std::array<unsigned char, 16> bytes{};
  if (!nbase::RandomBytes(bytes.data(), bytes.size())) return "";
  // Keeps the low half and sets the high one to 4: 0xff becomes 0x4f, so the third group starts
  // with "4".
  bytes[6] = (bytes[6] & 0x0f) | 0x40;  // version 4: random
  // Fixes the top two bits to 10: 0xff becomes 0xbf, so the fourth group starts with 8, 9, a or b.
  bytes[8] = (bytes[8] & 0x3f) | 0x80;  // RFC 4122 variant
  const std::string hex = Hex(bytes.data(), bytes.size());
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20);
}

}  // namespace

NIM_SDK_EXPORT char* nim_tool_get_md5(const char* input) {
  return Handout(nbase::MD5Hex(input ? input : ""));
}

NIM_SDK_EXPORT char* nim_tool_get_uuid() { return Handout(NewUuid()); }

NIM_SDK_EXPORT char* nim_tool_get_local_appdata_dir() {
  return Handout(nim_sdk::LocalAppDataDir());
}

// A null account is treated as "", which cannot name a folder, so the caller gets an empty text.
NIM_SDK_EXPORT char* nim_tool_get_user_appdata_dir(const char* app_account) {
  return Handout(nim_sdk::UserAppDataDir(app_account ? app_account : ""));
}

// Stops the build when a function and the pointer type declared for it no longer agree.
static_assert(std::is_same_v<decltype(&nim_tool_get_md5), nim_tool_get_md5_func>);
static_assert(std::is_same_v<decltype(&nim_tool_get_uuid), nim_tool_get_uuid_func>);
static_assert(std::is_same_v<decltype(&nim_tool_get_local_appdata_dir),
                             nim_tool_get_local_appdata_dir_func>);
static_assert(std::is_same_v<decltype(&nim_tool_get_user_appdata_dir),
                             nim_tool_get_user_appdata_dir_func>);
