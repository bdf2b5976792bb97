#include "api/api_client.h"

#include "api/api_constants.h"
#include "api/request_headers.h"
#include "api/transport_post.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"

ApiClient* ApiClient::GetInstance() {
  static ApiClient client;
  return &client;
}

void ApiClient::Send(const std::string& base_url, bool is_post, const ApiRequest& request,
                     const ReplyCallback& callback, const char* tag) {
  const std::string url = base_url + request.path;
  const std::string body = request.GetBody();
  QLOG_APP(api_protocol::kRequestLogFormat) << (tag ? tag : "") << MaskSecretsInUrl(url)
                                           << request.GetLogBody();
  PostToTransport(url, is_post ? &body : nullptr, callback,
                  [is_post](nim_http::HttpRequestHandle handle) {
                    AddRequestHeaders(handle);
                    if (is_post) nim_http::SetRequestMethodAsPost(handle);
                    nim_http::SetTimeout(handle, api_protocol::kRequestTimeoutMs);
                  });
}
