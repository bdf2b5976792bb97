// The files of the download cache.
#pragma once

#include <string>

namespace nim_comp {

// The cache folder plus the hexadecimal MD5 of the URL's bytes, with no extension: one URL,
// one file, whatever id or type comes with it.
std::wstring HttpCacheFilePath(const std::wstring& cache_dir, const std::string& url);

// Puts a downloaded file in place at `cache_path` when it decodes as an image. The copy is
// written under a temporary name in the cache folder and renamed over the old file, so readers
// never see a partial file. The downloaded file is deleted in every case. True when the cache
// file is now the downloaded image.
bool StoreDownloadedImage(const std::string& download_path, const std::wstring& cache_path);

}  // namespace nim_comp
