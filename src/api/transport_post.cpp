#include "api/transport_post.h"

#include <memory>

namespace {

// Owned by the transport from the post until the completion has run.
struct ReplyContext {
  ReplyCallback callback;
};

void OnTransportReply(const void* user_data, bool result, int response_code,
                      const char* content) {
  std::unique_ptr<ReplyContext> context(
      static_cast<ReplyContext*>(const_cast<void*>(user_data)));
  if (context->callback) context->callback(result, response_code, content ? content : "");
}

void ReportNotSent(const ReplyCallback& callback) {
  if (callback) callback(false, NIM_HTTP_RES_CONNECTION_ERROR, "");
}

}  // namespace

void PostToTransport(const std::string& url, const std::string* body,
                     const ReplyCallback& callback,
                     const std::function<void(nim_http::HttpRequestHandle)>& configure) {
  auto context = std::make_unique<ReplyContext>(ReplyContext{callback});
  nim_http::HttpRequestHandle request =
      nim_http::CreateRequest(url, body ? body->data() : nullptr, body ? body->size() : 0,
                              &OnTransportReply, context.get());
  if (!request) {
    ReportNotSent(callback);
    return;
  }
  configure(request);
  if (nim_http::PostRequest(request) == 0) {
    ReportNotSent(callback);
    return;
  }
  context.release();  // the completion frees it
}
