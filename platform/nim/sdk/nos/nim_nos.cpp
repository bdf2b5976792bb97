// libnim's file download, carried by the HTTP transport of libnim_tools_http, which is loaded
// with the first download (see kTransportPostEntry).
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <type_traits>

#include "platform/nim/c_api/nim_export.h"
#include "platform/nim/c_api/nim_http_def.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/sdk/client/client_core.h"
#include "platform/nim/sdk/client/current_account.h"
#include "platform/nim/sdk/http/http_request.h"
#include "platform/nim/sdk/link/sdk_log.h"
#include "platform/nim/sdk/nos/pending_downloads.h"
#include "platform/nim/sdk/tools/app_data_dirs.h"

namespace {

constexpr char kTempFilePattern[] = "talvo-nos-XXXXXX";

// A fresh, empty file in the temporary folder; "" when none can be made.
std::string MakeTempFile() {
  std::error_code error;
  std::filesystem::path dir = std::filesystem::temp_directory_path(error);
  if (error) dir = "/tmp";
  std::string path = (dir / kTempFilePattern).string();
  const int fd = mkstemp(path.data());
  if (fd < 0) return "";
  close(fd);
  return path;
}

// The transport's post entry, from the library beside this one; null when it cannot be had.
nim_sdk::http::TransportPostFunc TransportPost() {
  static const nim_sdk::http::TransportPostFunc post = []() -> nim_sdk::http::TransportPostFunc {
    Dl_info self{};
    if (!dladdr(reinterpret_cast<void*>(&TransportPost), &self) || !self.dli_fname) return nullptr;
    const std::filesystem::path library =
        std::filesystem::path(self.dli_fname).parent_path() / nim_sdk::http::kTransportLibraryFile;
    // Kept for the life of the process: the transport's thread runs its code until exit.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle ? reinterpret_cast<nim_sdk::http::TransportPostFunc>(
                        dlsym(handle, nim_sdk::http::kTransportPostEntry))
                  : nullptr;
  }();
  return post;
}

}  // namespace

NIM_SDK_EXPORT void nim_nos_download(const char* url, nim_nos_download_cb cb,
                                     const void* user_data) {
  using nim_sdk::http::HttpResult;
  auto request = std::make_unique<nim_sdk::http::HttpRequest>();
  request->url = url ? url : "";
  request->download_file = MakeTempFile();
  const std::string file = request->download_file;
  // Kept until it completes: the SDK's cleanup completes it when the transport has not.
  const std::uint64_t key = nim_sdk::nos::AddPendingDownload({cb, user_data, file});
  request->on_complete = [key, file](const HttpResult& result) {
    const bool arrived = result.ok && result.response_code == NIM_HTTP_RES_SUCCESS;
    auto download = nim_sdk::nos::TakePendingDownload(key);
    // Completed by the cleanup already: nobody takes the file over.
    if (!download || !arrived) {
      if (!file.empty()) std::remove(file.c_str());
      if (!download) return;
    }
    const int code = arrived ? NIM_HTTP_RES_SUCCESS : result.response_code;
    if (download->cb) download->cb(code, arrived ? file.c_str() : "", download->user_data);
  };
  if (file.empty()) {
    // Without a file to write to the download fails at once, still on the transport thread.
    request->url.clear();
  }
  if (auto post = TransportPost()) {
    post(request.release());
    return;
  }
  request->on_complete({false, NIM_HTTP_RES_CONNECTION_ERROR, ""});
}

namespace {

// True when `path` lies inside `folder` once both are resolved ("..", symbolic links).
bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code error;
  const auto inner = std::filesystem::weakly_canonical(path, error);
  if (error) return false;
  const auto outer = std::filesystem::weakly_canonical(folder, error);
  if (error) return false;
  auto [end, rest] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  // The folder's own trailing empty element (from its "/") does not count.
  const bool folder_done = end == outer.end() || (std::next(end) == outer.end() && end->empty());
  return folder_done && rest != inner.end() && inner != outer;
}

// Moves the downloaded file to its place; false when it cannot be put there.
bool MoveInto(const std::string& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::create_directories(to.parent_path(), error);
  std::filesystem::rename(from, to, error);
  if (!error) return true;
  // Another file system: copy, then drop the temporary file.
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  std::remove(from.c_str());
  return !error;
}

}  // namespace

NIM_SDK_EXPORT void nim_nos_download_ex(const char* url, const char* json_extension,
                                        nim_nos_download_cb cb, const void* user_data) {
  const Json::Value extension = nim_common::ParseJsonObject(json_extension ? json_extension : "");
  const Json::Value& saveas = extension[kNIMNosSaveAsFilePath];
  if (!saveas.isString() || saveas.asString().empty()) {
    nim_nos_download(url, cb, user_data);
    return;
  }
  const std::string account = nim_sdk::CurrentAccount();
  const std::string folder = account.empty() ? "" : nim_sdk::UserAppDataDir(account);
  const std::filesystem::path target = saveas.asString();
  if (folder.empty() || !target.is_absolute() || !IsInside(target, folder)) {
    nim_sdk::SdkLog("refused a download to " + target.string() + ": outside the account's folder");
    nim_sdk::ClientCore::Instance().WithSession([cb, user_data](nim_sdk::ClientSession&) {
      if (cb) cb(NIM_NOS_RES_REFUSED, "", user_data);
    });
    return;
  }
  struct Place {
    nim_nos_download_cb cb;
    const void* user_data;
    std::filesystem::path target;
  };
  auto place = std::make_unique<Place>(Place{cb, user_data, target});
  nim_nos_download(
      url,
      [](int code, const char* file, const void* data) {
        std::unique_ptr<Place> place(static_cast<Place*>(const_cast<void*>(data)));
        if (code != NIM_HTTP_RES_SUCCESS) {
          if (place->cb) place->cb(code, "", place->user_data);
          return;
        }
        const bool placed = MoveInto(file, place->target);
        if (place->cb)
          place->cb(placed ? code : NIM_HTTP_RES_CONNECTION_ERROR,
                    placed ? place->target.c_str() : "", place->user_data);
      },
      place.release());
}

static_assert(std::is_same_v<decltype(&nim_nos_download), nim_nos_download_func>);
static_assert(std::is_same_v<decltype(&nim_nos_download_ex), nim_nos_download_ex_func>);
