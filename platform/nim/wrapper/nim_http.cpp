#include "platform/nim/wrapper/nim_http.h"

#include "platform/nim/wrapper/sdk_loader.h"

namespace nim_http {

namespace {
template <typename F>
F Entry(const char* name) {
  return nim::SdkLoader::GetFunction<F>(nim::SdkLibrary::kNimToolsHttp, name);
}
}  // namespace

void Init() {
  if (auto init = Entry<nim_http_init_func>("nim_http_init")) init();
}

void Uninit() {
  if (auto uninit = Entry<nim_http_uninit_func>("nim_http_uninit")) uninit();
}

HttpRequestHandle CreateRequest(const std::string& url, const char* body, size_t body_size,
                                CompletedCallback callback, const void* user_data) {
  auto create = Entry<nim_http_create_request_func>("nim_http_create_request");
  return create ? create(url.c_str(), body, body_size, callback, user_data) : nullptr;
}

void AddRequestHeader(HttpRequestHandle request, const std::string& name,
                      const std::string& value) {
  if (!request) return;
  if (auto add = Entry<nim_http_add_request_header_func>("nim_http_add_request_header")) {
    add(request, name.c_str(), value.c_str());
  }
}

void SetRequestMethodAsPost(HttpRequestHandle request) {
  if (!request) return;
  if (auto set_post =
          Entry<nim_http_set_request_method_as_post_func>("nim_http_set_request_method_as_post")) {
    set_post(request);
  }
}

void SetTimeout(HttpRequestHandle request, int timeout_ms) {
  if (!request) return;
  if (auto set_timeout = Entry<nim_http_set_timeout_func>("nim_http_set_timeout")) {
    set_timeout(request, timeout_ms);
  }
}

int PostRequest(HttpRequestHandle request) {
  if (!request) return 0;
  auto post = Entry<nim_http_post_request_func>("nim_http_post_request");
  return post ? post(request) : 0;
}

}  // namespace nim_http
