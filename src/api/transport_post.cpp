#include "api/transport_post.h"

#include <memory>

namespace {

// Owned by the completion from the moment the request is asked for.
struct ReplyContext {
  ReplyCallback callback;
};

void OnTransportReply(const void* user_data, bool result, int response_code,
                      const char* content) {
  std::unique_ptr<ReplyContext> context(
      static_cast<ReplyContext*>(const_cast<void*>(user_data)));
  if (context->callback) context->callback(result, response_code, content ? content : "");
}

}  // namespace

void PostToTransport(const std::string& url, const std::string* body,
                     const ReplyCallback& callback,
                     const std::function<void(nim_http::HttpRequestHandle)>& configure) {
  // From here the completion owns the context: it runs once whether the transport takes the
  // request or refuses it.
  auto* context = std::make_unique<ReplyContext>(ReplyContext{callback}).release();
  nim_http::HttpRequestHandle request =
      nim_http::CreateRequest(url, body ? body->data() : nullptr, body ? body->size() : 0,
                              &OnTransportReply, context);
  if (!request) return;
  configure(request);
  nim_http::PostRequest(request);
}
