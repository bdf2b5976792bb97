// Plain request and response records handed between the HTTPS listener and the router, so
// that only the listener sees the networking library.
#pragma once

#include <chrono>
#include <map>
#include <string>

namespace talvo::service {

// Header names compare without regard to ASCII case, as HTTP says.
struct HeaderNameLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using HeaderMap = std::map<std::string, std::string, HeaderNameLess>;

struct HttpRequest {
  std::string method;  // "GET", "POST", ...
  std::string target;  // path with the query, as sent
  std::string host;    // the Host header without a port
  HeaderMap headers;
  std::string body;

  // The target without its query string.
  std::string Path() const;
  // The value of a header, or the empty text when it is absent.
  std::string Header(const std::string& name) const;
};

struct HttpResponse {
  int status = 200;
  std::string content_type = "application/json; charset=utf-8";
  std::string body;
  // How long the listener holds the answer back (an operator's delay of its path); other
  // requests are served meanwhile.
  std::chrono::milliseconds delay{0};
};

// HTTP 404: the host does not serve the path, or a file is missing.
HttpResponse NotFoundResponse();

}  // namespace talvo::service
