#include "platform/nim/wrapper/nim_http.h"

#include "platform/base/framework_thread.h"
#include "platform/base/no_destructor.h"
#include "platform/nim/wrapper/sdk_loader.h"

namespace nim_http {

namespace {

template <typename F>
F Entry(const char* name) {
  return nim::SdkLoader::GetFunction<F>(nim::SdkLibrary::kNimToolsHttp, name);
}

// A request that no transport can take still completes once, with a connection failure, and
// like every other completion on a thread that is not the caller's: the caller may hold locks
// or be half-way through its own set-up when it asks.
void CompleteRefused(CompletedCallback callback, const void* user_data) {
  if (!callback) return;
  auto complete = [callback, user_data] {
    callback(user_data, false, NIM_HTTP_RES_CONNECTION_ERROR, "");
  };
  // Started on the first refusal and kept to the end of the process, like the transport's own.
  static nbase::NoDestructor<nbase::FrameworkThread> thread("nim_http refuse");
  static const bool started = thread->Start();
  nbase::MessageLoop* loop = started ? thread->message_loop() : nullptr;
  if (loop) {
    loop->PostTask(std::move(complete));
  } else {
    complete();  // not even a thread could be had: late and in the caller beats never
  }
}

}  // namespace

void Init() {
  if (!nim::SdkLoader::IsLoaded(nim::SdkLibrary::kNimToolsHttp)) return;
  if (auto init = Entry<nim_http_init_func>("nim_http_init")) init();
}

void Uninit() {
  if (!nim::SdkLoader::IsLoaded(nim::SdkLibrary::kNimToolsHttp)) return;
  if (auto uninit = Entry<nim_http_uninit_func>("nim_http_uninit")) uninit();
}

HttpRequestHandle CreateRequest(const std::string& url, const char* body, size_t body_size,
                                CompletedCallback callback, const void* user_data) {
  auto create = Entry<nim_http_create_request_func>("nim_http_create_request");
  // Only a transport that can also post makes requests: a handle it could not take back
  // would be lost.
  auto post = create ? Entry<nim_http_post_request_func>("nim_http_post_request") : nullptr;
  HttpRequestHandle request = post ? create(url.c_str(), body, body_size, callback, user_data)
                                   : nullptr;
  if (!request) CompleteRefused(callback, user_data);
  return request;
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
