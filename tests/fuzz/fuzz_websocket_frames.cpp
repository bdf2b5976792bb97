// WebSocket frames as the service's links read them: Beast's WebSocket server side with the
// links' read options (the route's message bound, text), over the bytes a client sends after
// the upgrade (masked frames, fragments, control frames, a close), each whole message then read
// as an IM link frame as the gateway does. The first byte picks the route's message bound:
// the links' own 64 KiB or a small one, so messages past it come within the input's length.
#include <cstdint>
#include <optional>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "fuzz/fuzz_target.h"
#include "platform/nim/protocol/im_link_frame.h"
#include "service/websocket.h"
#include "service/websocket_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace beast = boost::beast;
  namespace http = beast::http;
  namespace websocket = beast::websocket;
  if (size == 0) return 0;
  talvo::service::WebSocketRoute route;
  if (data[0] & 1) route.max_message_bytes = 1 + data[0] * 8;

  boost::asio::io_context io;
  beast::test::stream server(io);
  beast::test::stream client(io);
  server.connect(client);
  websocket::stream<beast::test::stream&> ws(server);
  talvo::service::ApplyReadOptions(ws, route);

  // The upgrade the listener has read already; the answer goes to the client side unread.
  http::request<http::string_body> upgrade{http::verb::get, "/im/v1/link", 11};
  upgrade.set(http::field::host, "im.talvo.example");
  upgrade.set(http::field::upgrade, "websocket");
  upgrade.set(http::field::connection, "upgrade");
  upgrade.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
  upgrade.set(http::field::sec_websocket_version, "13");
  beast::error_code ec;
  ws.accept(upgrade, ec);
  if (ec) std::abort();  // the upgrade is a valid one

  server.append(std::string(talvo_fuzz::Text(data + 1, size - 1)));
  client.close();  // the client's bytes end there
  beast::flat_buffer inbox;
  for (int messages = 0; messages < 1000; ++messages) {
    ws.read(inbox, ec);
    if (ec) break;
    const std::string message = beast::buffers_to_string(inbox.data());
    inbox.consume(inbox.size());
    if (message.size() > route.max_message_bytes) std::abort();  // past the bound, never handed on
    std::string error;
    im_link::ParseFrame(message, &error);
  }
  return 0;
}
