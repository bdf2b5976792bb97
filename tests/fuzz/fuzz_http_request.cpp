// The service's reading of HTTP requests from the raw bytes of a connection: Beast's parser as
// the listener sets it up (its body and header bounds), one request after the other while the
// connection lasts, the status a refused one gets, and the plain record the router sees. The
// first byte sets how many bytes each read brings, as a connection splits them.
#include <algorithm>
#include <cstdint>
#include <string>

#include <boost/beast/http/error.hpp>

#include "fuzz/fuzz_target.h"
#include "service/http_request_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace http = boost::beast::http;
  using talvo::service::RequestParser;
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] * 37;
  const std::string_view bytes = talvo_fuzz::Text(data + 1, size - 1);
  std::size_t read = 0;     // bytes the "connection" has delivered
  std::size_t offset = 0;   // bytes the parsers have consumed
  // Until the connection's bytes end between two requests (the listener's read reports the end
  // of the stream then), or a request is refused.
  while (offset < bytes.size()) {
    RequestParser parser;
    talvo::service::ConfigureRequestParser(parser);
    parser.eager(true);
    boost::beast::error_code ec;
    while (!parser.is_done()) {
      const std::size_t available = read - offset;
      if (available == 0 || ec == http::error::need_more) {
        if (read == bytes.size()) {
          parser.put_eof(ec);
          break;
        }
        read = std::min(bytes.size(), read + step);
        ec = {};
        continue;
      }
      const std::size_t used =
          parser.put(boost::asio::buffer(bytes.data() + offset, available), ec);
      offset += used;
      if (ec && ec != http::error::need_more) break;
      if (used == 0) ec = http::error::need_more;  // as the read loop does: wait for bytes
    }
    if (!parser.is_done() || ec) {
      talvo::service::StatusForParseError(ec);
      return 0;  // refused, or the connection ended: nothing more is read on it
    }
    const talvo::service::HttpRequest request = talvo::service::ToHttpRequest(parser.get());
    request.Path();
    request.Header("Host");
    request.Header("Content-Type");
    if (!parser.get().keep_alive()) return 0;
  }
  return 0;
}
