/*
 * The one place where Beast's TLS stream operations are compiled for the erased handler types. The
 * templates in the header turn buffers into vectors and handlers into erased ones, then call these
 * functions, which hand them on to the stream.
 */
#include "platform/wslink/tls_byte_stream.h"

#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace wslink {

TlsByteStream::TlsByteStream(boost::asio::io_context& io, boost::asio::ssl::context& tls)
    : stream_(io, tls) {}

TlsByteStream::TlsByteStream(boost::asio::ip::tcp::socket&& socket,
                             boost::asio::ssl::context& tls)
    : stream_(std::move(socket), tls) {}

// The vector holds only buffer descriptions; the memory they point to must stay valid until the
// handler runs.
void TlsByteStream::ReadSome(std::vector<boost::asio::mutable_buffer> buffers,
                             ByteHandler handler) {
  stream_.async_read_some(buffers, std::move(handler));
}

void TlsByteStream::WriteSome(std::vector<boost::asio::const_buffer> buffers,
                              ByteHandler handler) {
  stream_.async_write_some(buffers, std::move(handler));
}

std::size_t TlsByteStream::ReadSome(const std::vector<boost::asio::mutable_buffer>& buffers,
                                    boost::system::error_code& error) {
  return stream_.read_some(buffers, error);
}

std::size_t TlsByteStream::WriteSome(const std::vector<boost::asio::const_buffer>& buffers,
                                     boost::system::error_code& error) {
  return stream_.write_some(buffers, error);
}

void TlsByteStream::Handshake(boost::asio::ssl::stream_base::handshake_type type,
                              Handler handler) {
  stream_.async_handshake(type, std::move(handler));
}

// This ends the TLS session only; the TCP socket beneath is not closed by it.
void TlsByteStream::Shutdown(Handler handler) { stream_.async_shutdown(std::move(handler)); }

void TlsByteStream::Teardown(boost::beast::role_type role, Handler handler) {
  using boost::beast::websocket::async_teardown;
  // Passing the inner stream picks Beast's own teardown for TLS; passing this object would pick
  // the header's friend function, which calls back here.
  async_teardown(role, stream_, std::move(handler));
}

}  // namespace wslink
