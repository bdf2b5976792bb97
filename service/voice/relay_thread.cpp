#include "service/voice/relay_thread.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <optional>
#include <thread>

#include "service/voice/relay_socket.h"

namespace talvo::service::voice {

namespace asio = boost::asio;

struct RelayThread::Impl {
  Impl(const std::string& host, std::uint16_t port, RelayCore& core,
       std::function<void(const EndedSession&)> on_ended)
      : socket(io, host, port, core, std::move(on_ended)), thread([this] { io.run(); }) {}

  asio::io_context io{1};
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work{io.get_executor()};
  RelaySocket socket;
  std::thread thread;
};

RelayThread::RelayThread(const std::string& host, std::uint16_t port, RelayCore& core,
                         std::function<void(const EndedSession&)> on_ended)
    : impl_(std::make_unique<Impl>(host, port, core, std::move(on_ended))) {}

RelayThread::~RelayThread() { Stop(); }

std::uint16_t RelayThread::port() const { return impl_->socket.port(); }

void RelayThread::Stop() {
  if (!impl_->thread.joinable()) return;
  asio::post(impl_->io, [this] { impl_->socket.Close(); });
  impl_->work.reset();
  impl_->thread.join();
}

}  // namespace talvo::service::voice
