// libnim's file download, carried by the HTTP transport of libnim_tools_http, which is loaded
// with the first download (see kTransportPostEntry).
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <type_traits>

#include "platform/nim/c_api/nim_export.h"
#include "platform/nim/c_api/nim_http_def.h"
#include "platform/nim/sdk/http/http_request.h"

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
  request->on_complete = [cb, user_data, file](const HttpResult& result) {
    const bool arrived = result.ok && result.response_code == NIM_HTTP_RES_SUCCESS;
    if (!arrived && !file.empty()) std::remove(file.c_str());
    const int code = arrived ? NIM_HTTP_RES_SUCCESS : result.response_code;
    if (cb) cb(code, arrived ? file.c_str() : "", user_data);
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

static_assert(std::is_same_v<decltype(&nim_nos_download), nim_nos_download_func>);
