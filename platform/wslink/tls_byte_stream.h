// A TLS stream over TCP (Beast's ssl_stream) behind one fixed type of completion handler.
// Beast's WebSocket and HTTP operations are templates on the handler they were given, and they
// pass their own operation down as the handler of each read and write; so every call site of
// every operation compiled its own copy of the TLS and socket layers beneath, which made the
// files that use Beast the slowest of the build. Through this stream those layers are compiled
// once, in tls_byte_stream.cpp; the bytes on the wire are the same.
// What a handler carries besides its call (an executor, allocator or cancellation slot bound to
// it) does not pass through: completions run on the stream's executor. Every user runs its
// io_context on one thread and binds nothing, so that is where they ran before too.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/system/system_error.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

namespace wslink {

// A move-only completion handler of signature void(Args...), whatever its type.
template <typename... Args>
class ErasedHandler {
 public:
  template <typename Handler>
    requires(!std::is_same_v<std::decay_t<Handler>, ErasedHandler>)
  explicit ErasedHandler(Handler&& handler)
      : impl_(std::make_unique<Impl<std::decay_t<Handler>>>(std::forward<Handler>(handler))) {}

  // The handler leaves its storage before it runs, as Asio asks of a completion.
  void operator()(Args... args) {
    Base* impl = impl_.get();
    impl->Call(std::move(impl_), std::move(args)...);
  }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual void Call(std::unique_ptr<Base> self, Args... args) = 0;
  };
  template <typename Handler>
  struct Impl final : Base {
    explicit Impl(Handler&& h) : handler(std::move(h)) {}
    explicit Impl(const Handler& h) : handler(h) {}
    void Call(std::unique_ptr<Base> self, Args... args) override {
      Handler local(std::move(handler));
      self.reset();
      std::move(local)(std::move(args)...);
    }
    Handler handler;
  };
  std::unique_ptr<Base> impl_;
};

class TlsByteStream {
 public:
  using next_layer_type = boost::beast::ssl_stream<boost::beast::tcp_stream>;
  using executor_type = next_layer_type::executor_type;
  using native_handle_type = next_layer_type::native_handle_type;
  using Handler = ErasedHandler<boost::system::error_code>;
  using ByteHandler = ErasedHandler<boost::system::error_code, std::size_t>;

  TlsByteStream(boost::asio::io_context& io, boost::asio::ssl::context& tls);
  TlsByteStream(boost::asio::ip::tcp::socket&& socket, boost::asio::ssl::context& tls);

  executor_type get_executor() { return stream_.get_executor(); }
  next_layer_type& next_layer() { return stream_; }
  native_handle_type native_handle() { return stream_.native_handle(); }

  template <typename MutableBuffers, typename Token>
  auto async_read_some(const MutableBuffers& buffers, Token&& token) {
    return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
        [this](auto&& handler, const MutableBuffers& b) {
          ReadSome({boost::asio::buffer_sequence_begin(b), boost::asio::buffer_sequence_end(b)},
                   ByteHandler(std::forward<decltype(handler)>(handler)));
        },
        token, buffers);
  }

  template <typename ConstBuffers, typename Token>
  auto async_write_some(const ConstBuffers& buffers, Token&& token) {
    return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
        [this](auto&& handler, const ConstBuffers& b) {
          WriteSome({boost::asio::buffer_sequence_begin(b), boost::asio::buffer_sequence_end(b)},
                    ByteHandler(std::forward<decltype(handler)>(handler)));
        },
        token, buffers);
  }

  // Blocking reads and writes, for a client that makes its link before it starts its loop.
  template <typename MutableBuffers>
  std::size_t read_some(const MutableBuffers& buffers, boost::system::error_code& error) {
    return ReadSome({boost::asio::buffer_sequence_begin(buffers),
                     boost::asio::buffer_sequence_end(buffers)},
                    error);
  }
  template <typename MutableBuffers>
  std::size_t read_some(const MutableBuffers& buffers) {
    boost::system::error_code error;
    const std::size_t n = read_some(buffers, error);
    if (error) throw boost::system::system_error(error);
    return n;
  }
  template <typename ConstBuffers>
  std::size_t write_some(const ConstBuffers& buffers, boost::system::error_code& error) {
    return WriteSome({boost::asio::buffer_sequence_begin(buffers),
                      boost::asio::buffer_sequence_end(buffers)},
                     error);
  }
  template <typename ConstBuffers>
  std::size_t write_some(const ConstBuffers& buffers) {
    boost::system::error_code error;
    const std::size_t n = write_some(buffers, error);
    if (error) throw boost::system::system_error(error);
    return n;
  }

  template <typename Token>
  auto async_handshake(boost::asio::ssl::stream_base::handshake_type type, Token&& token) {
    return boost::asio::async_initiate<Token, void(boost::system::error_code)>(
        [this, type](auto&& handler) {
          Handshake(type, Handler(std::forward<decltype(handler)>(handler)));
        },
        token);
  }

  template <typename Token>
  auto async_shutdown(Token&& token) {
    return boost::asio::async_initiate<Token, void(boost::system::error_code)>(
        [this](auto&& handler) { Shutdown(Handler(std::forward<decltype(handler)>(handler))); },
        token);
  }

  // The WebSocket closing handshake's end of the TLS session (found by Beast through ADL).
  template <typename Token>
  friend void async_teardown(boost::beast::role_type role, TlsByteStream& stream, Token&& token) {
    stream.Teardown(role, Handler(std::forward<Token>(token)));
  }

 private:
  void ReadSome(std::vector<boost::asio::mutable_buffer> buffers, ByteHandler handler);
  void WriteSome(std::vector<boost::asio::const_buffer> buffers, ByteHandler handler);
  std::size_t ReadSome(const std::vector<boost::asio::mutable_buffer>& buffers,
                       boost::system::error_code& error);
  std::size_t WriteSome(const std::vector<boost::asio::const_buffer>& buffers,
                        boost::system::error_code& error);
  void Handshake(boost::asio::ssl::stream_base::handshake_type type, Handler handler);
  void Shutdown(Handler handler);
  void Teardown(boost::beast::role_type role, Handler handler);

  next_layer_type stream_;
};

}  // namespace wslink
