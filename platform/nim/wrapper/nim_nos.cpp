/*
 * Starts SDK file downloads and brings each completion over to the UI thread. Both calls look up
 * their entry point first, then pass the SDK a heap copy of the caller's callback as user data.
 * OnDownloaded takes that copy back on completion and posts the result with PostToUi.
 */
#include "platform/nim/wrapper/nim_nos.h"

#include <cstdio>
#include <memory>

#include "platform/nim/c_api/nim_http_def.h"
#include "platform/nim/wrapper/post_to_ui.h"
#include "platform/nim/wrapper/sdk_loader.h"

namespace nim {

namespace {

void OnDownloaded(int res_code, const char* file_path, const void* user_data) {
  std::unique_ptr<NOS::DownloadCallback> callback(
      static_cast<NOS::DownloadCallback*>(const_cast<void*>(user_data)));
  // Copied into a string because the posted task runs after this function has returned. A null
  // path becomes an empty one.
  std::string path = file_path ? file_path : "";
  const bool posted = PostToUi([callback = std::move(*callback), res_code, path] {
    if (callback) callback(res_code, path);
  });
  // Nobody will take the file over once the UI thread is gone.
  if (!posted && !path.empty()) std::remove(path.c_str());
}

}  // namespace

bool NOS::Download(const std::string& url, const DownloadCallback& callback) {
  auto download = SdkLoader::GetFunction<nim_nos_download_func>(SdkLibrary::kNim, "nim_nos_download");
  if (!download) return false;
  // Made only after the lookup has succeeded, so a false return leaves nothing allocated. From
  // release() on, OnDownloaded is what frees it.
  auto context = std::make_unique<DownloadCallback>(callback);
  download(url.c_str(), OnDownloaded, context.release());
  return true;
}

bool NOS::DownloadEx(const std::string& url, const std::string& json_extension,
                     const DownloadCallback& callback) {
  auto download =
      SdkLoader::GetFunction<nim_nos_download_ex_func>(SdkLibrary::kNim, "nim_nos_download_ex");
  if (!download) return false;
  auto context = std::make_unique<DownloadCallback>(callback);
  download(url.c_str(), json_extension.c_str(), OnDownloaded, context.release());
  return true;
}

}  // namespace nim
