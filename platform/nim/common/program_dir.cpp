/*
 * Resolves Linux's /proc/self/exe link, so the result does not depend on the working directory.
 */
#include "platform/nim/common/program_dir.h"

#include <filesystem>
#include <system_error>

namespace nim_common {

std::string ProgramDir() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !exe.has_parent_path()) return "./";
  std::string dir = exe.parent_path().string();
  // The root folder already ends in a slash.
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace nim_common
