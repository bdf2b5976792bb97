#include "api/api_client.h"

#include "api/api_constants.h"
#include "api/request_headers.h"
#include "api/transport_post.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"

ApiClient* ApiClient::GetInstance() {
  static ApiClient client;
  return &client;
}

void ApiClient::Send(const std::string& base_url, bool is_post, const ApiRequest& request,
                     const ReplyCallback& callback, const char* tag) {
  const std::string url = base_url + request.path;
  const std::string body = request.GetBody();
  auto log_request = [tag = std::string(tag ? tag : ""), url, log_body = request.GetLogBody()] {
    QLOG_APP(api_protocol::kRequestLogFormat) << tag << MaskSecretsInUrl(url) << log_body;
  };
  // Masking and writing the line is no work of the window's: from the UI thread it goes to the
  // misc thread, whose order of lines is the order of the posts (written here when it is gone).
  if (nbase::ThreadManager::QueryThreadId() != kThreadUI || !PostTask(kThreadGlobalMisc, log_request)) {
    log_request();
  }
  PostToTransport(url, is_post ? &body : nullptr, callback,
                  [is_post](nim_http::HttpRequestHandle handle) {
                    AddRequestHeaders(handle);
                    if (is_post) nim_http::SetRequestMethodAsPost(handle);
                    nim_http::SetTimeout(handle, api_protocol::kRequestTimeoutMs);
                  });
}
