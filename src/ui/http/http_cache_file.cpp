#include "ui/http/http_cache_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/text_util.h"
#include "platform/base/path_util.h"
#include "platform/base/string_util.h"
#include "ui/http/http_cache_constants.h"
#include "ui/http/image_file_check.h"

namespace nim_comp {

namespace {

// Copies `from` to a fresh file beside `to` and renames it over `to`.
bool CopyIntoPlace(const std::string& from, const std::string& to) {
  std::string part = to + std::string(kHttpCachePartSuffix);
  const int fd = ::mkstemp(part.data());
  if (fd < 0) return false;
  ::close(fd);
  std::error_code error;
  std::filesystem::copy_file(from, part, std::filesystem::copy_options::overwrite_existing, error);
  if (!error) std::filesystem::rename(part, to, error);
  if (error) std::remove(part.c_str());
  return !error;
}

}  // namespace

std::wstring HttpCacheFilePath(const std::wstring& cache_dir, const std::string& url) {
  return cache_dir + nbase::UTF8ToWide(GetMd5(url));
}

bool StoreDownloadedImage(const std::string& download_path, const std::wstring& cache_path) {
  const bool stored = DecodesAsImage(nbase::UTF8ToWide(download_path)) &&
                      CopyIntoPlace(download_path, nbase::WideToUTF8(cache_path));
  nbase::DeleteFilePath(download_path);
  // The copy holds the bytes that just decoded: the next lookup need not decode them again.
  if (stored) RememberValidImageFile(cache_path);
  return stored;
}

}  // namespace nim_comp
