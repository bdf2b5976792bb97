#include "ui/http/image_file_check.h"

#include "platform/base/path_util.h"
#include "platform/ui/core/image.h"

namespace nim_comp {

bool IsValidImageFile(const std::wstring& path) {
  if (path.empty() || !nbase::FilePathIsExist(path, false)) return false;
  ui::Image image;  // decoded and dropped at once
  return image.Load(path);
}

}  // namespace nim_comp
