// Names the download cache puts on disk and the URLs it fetches.
#pragma once

#include <string_view>

namespace nim_comp {

// Below the logged-in account's data folder.
inline constexpr std::wstring_view kHttpCacheFolder = L"demo_res/";
// The SDK's download result of a file that arrived whole.
inline constexpr int kHttpDownloadOk = 200;
// "http" and "https" URLs; anything else is never fetched.
inline constexpr std::string_view kHttpUrlPrefix = "http";
// A file being stored is written under this suffix (plus a unique tail) next to its final name.
inline constexpr std::string_view kHttpCachePartSuffix = ".part-XXXXXX";

}  // namespace nim_comp
