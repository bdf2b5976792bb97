// The program's view of libnim_ruzerazo's start and stop.
#pragma once

#include <string>

namespace nim_ruzerazo {

class RuzeRazo {
 public:
  // app_install_dir: where the SDK lies, empty for the program folder.
  static bool Init(const std::string& app_install_dir, const std::string& json_extension = "");
  static void Cleanup(const std::string& json_extension = "");
};

}  // namespace nim_ruzerazo
