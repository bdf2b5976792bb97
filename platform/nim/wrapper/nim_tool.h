// The program's view of libnim's tool calls.
#pragma once

#include <string>

namespace nim {

class Tool {
 public:
  // 32 lower-case hexadecimal digits.
  static std::string GetMd5(const std::string& input);
  // 36 lower-case characters, 8-4-4-4-12.
  static std::string GetUuid();
  // $XDG_DATA_HOME (absolute) or ~/.local/share, ending in "/".
  static std::string GetLocalAppdataDir();
  // GetLocalAppdataDir() + the app data folder given to Client::Init + account + "/".
  static std::string GetUserAppdataDir(const std::string& app_account);
};

}  // namespace nim
