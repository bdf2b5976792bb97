// A client's WebSocket link against a small TLS server of the test's own: a link let go while
// one of its frames is being written finishes that write on the frame's own text (the outbox
// keeps it), then closes. Under AddressSanitizer a write reading a freed frame is a failure.
#include "platform/wslink/websocket_link.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <string>

#include "unit/platform/nim/local_tls_server.h"
#include "wait_until.h"

namespace {

using namespace std::chrono_literals;
using talvo_test::LocalTlsServer;

// The link's events, on the test's own thread (it runs the io_context).
class LinkLog final : public wslink::LinkEvents {
 public:
  void OnLinkOpen() override { open = true; }
  void OnLinkMessage(const std::string&) override {}
  void OnLinkClosed(int code) override { closed_code = code; }
  bool open = false;
  int closed_code = 0;
};

TEST(WebSocketLinkTest, ALinkLetGoWhileAFrameIsWrittenFinishesThatFrameAndCloses) {
  LocalTlsServer server([](const auto&) { return LocalTlsServer::Response::WebSocket(); });
  boost::asio::io_context io;
  LinkLog log;
  const wslink::LinkTarget target{"127.0.0.1", std::to_string(server.port()), "localhost", "/",
                                  server.ca_file(), 64 * 1024};
  std::unique_ptr<wslink::LinkTransport> link = wslink::ConnectWebSocket(io, target, log);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!log.open && log.closed_code == 0 && std::chrono::steady_clock::now() < deadline)
    io.run_one_for(100ms);
  ASSERT_TRUE(log.open) << "closed " << log.closed_code;

  // Many writes of the stream long: the write reads the text again after the link is let go.
  const std::string frame(4 << 20, 'x');
  link->Send(frame);
  link.reset();
  // Ends once the link has closed (the server never answers the close: its time-out).
  io.run_for(60s);
  EXPECT_TRUE(io.stopped()) << "the link is still doing something";
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return server.websocket_bytes() >= frame.size(); }, 30s))
      << "the frame went out whole: " << server.websocket_bytes();
  EXPECT_EQ(log.closed_code, 0) << "nothing is told after the link was let go";
}

}  // namespace
