/*
 * Prepares a parser, maps a failed read to an HTTP status, and copies a parsed message into the
 * router's record. The parser has to be configured before it reads; afterwards the caller either
 * asks for an error's status or converts the request.
 */
#include "service/http_request_reader.h"

#include <string>

#include <boost/beast/http/field.hpp>

namespace talvo::service {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

std::string HostWithoutPort(beast::string_view host) {
  std::string text(host);
  // An IPv6 literal has colons of its own, so "[::1]:8443" is cut after the bracket and gives
  // "[::1]"; with no closing bracket, npos + 1 wraps to 0 and the result is empty.
  if (!text.empty() && text.front() == '[') return text.substr(0, text.find(']') + 1);
  return text.substr(0, text.find(':'));
}

}  // namespace

void ConfigureRequestParser(RequestParser& parser) { parser.body_limit(kRequestBodyLimit); }

std::optional<http::status> StatusForParseError(const beast::error_code& ec) {
  // Socket and TLS errors belong to other categories, and their numbers could coincide with parser
  // codes in the switch below.
  if (ec.category() != http::make_error_code(http::error::end_of_stream).category()) {
    return std::nullopt;
  }
  switch (static_cast<http::error>(ec.value())) {
    case http::error::header_limit:
      return http::status::request_header_fields_too_large;
    case http::error::body_limit:
      return http::status::payload_too_large;
    case http::error::end_of_stream:
    case http::error::partial_message:
    case http::error::need_more:
    case http::error::need_buffer:
    case http::error::buffer_overflow:
      return std::nullopt;
    default:  // a junk request line, a bad header, broken chunking ...
      return http::status::bad_request;
  }
}

HttpRequest ToHttpRequest(const http::request<http::string_body>& req) {
  HttpRequest out;
  out.method = std::string(req.method_string());
  out.target = std::string(req.target());
  out.host = HostWithoutPort(req[http::field::host]);
  for (const auto& field : req) {
    out.headers[std::string(field.name_string())] = std::string(field.value());
  }
  out.body = req.body();
  return out;
}

}  // namespace talvo::service
