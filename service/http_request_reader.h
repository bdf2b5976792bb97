// How the listener reads a request from the bytes of a connection: Beast's parser with the
// service's limits, the status that answers a request it refused, and the plain record the
// router gets. Shared by the listener and the request fuzz target, so both read alike.
#pragma once

#include <cstdint>
#include <optional>

#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>

#include "service/http_types.h"

namespace talvo::service {

// A larger body is refused with 413; headers keep the parser's own bound (8 KiB, else 431).
inline constexpr std::uint64_t kRequestBodyLimit = 8 * 1024 * 1024;

using RequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

// A fresh parser for the next request of a connection.
void ConfigureRequestParser(RequestParser& parser);

// The HTTP status that answers a request the parser refused, or nullopt for a connection that
// ended or failed (nothing to answer).
std::optional<boost::beast::http::status> StatusForParseError(const boost::beast::error_code& ec);

HttpRequest ToHttpRequest(const boost::beast::http::request<boost::beast::http::string_body>& req);

}  // namespace talvo::service
