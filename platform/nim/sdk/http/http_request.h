// One request of the HTTP transport, from creation to its completion.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace nim_sdk::http {

struct HttpResult {
  bool ok = false;         // a whole HTTP response arrived
  int response_code = 0;   // its status, or a failure code of nim_http_def.h
  std::string content;     // the body (empty when it went to a file)
};

using HttpCompletion = std::function<void(const HttpResult&)>;

// When no time-out is set: long enough for a slow service, short enough never to hang.
inline constexpr long kDefaultTimeoutMs = 30000;

struct HttpRequest {
  std::string url;
  std::string body;
  bool post = false;
  std::vector<std::string> headers;  // "Name: value"
  long timeout_ms = kDefaultTimeoutMs;
  std::string download_file;         // when set, the body is written to this file
  HttpCompletion on_complete;        // run once, on the transport's thread
};

// libnim reaches the transport through this entry of libnim_tools_http, which it loads from
// its own folder with the first download: the transport brings libcurl and its TLS stack,
// which a run needs only once it goes to the network. The entry takes the request over as
// HttpTransport::Post does and returns its id. It is the SDK's own, not the program's.
inline constexpr char kTransportLibraryFile[] = "libnim_tools_http.so";
inline constexpr char kTransportPostEntry[] = "nim_sdk_http_post";
using TransportPostFunc = int (*)(HttpRequest* request);

}  // namespace nim_sdk::http
