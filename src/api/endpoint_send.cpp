/*
 * Fills in the session token and passes requests to the single ApiClient as POSTs; the token is
 * read when the request is built, so a request kept across a new login still holds the old one.
 */
#include "api/endpoint_send.h"

#include "api/api_client.h"
#include "api/api_constants.h"
#include "api/user_token.h"

namespace api_detail {

ApiRequest RequestWithOwnToken(const char* path) {
  ApiRequest request(path);
  request.AddParam(api_protocol::param::token, GetUserToken());
  return request;
}

void PostJson(const std::string& host, const ApiRequest& request, const ReplyCallback& callback,
              const char* tag) {
  ApiClient::GetInstance()->Send(host, true, request, callback, tag);
}

}  // namespace api_detail
